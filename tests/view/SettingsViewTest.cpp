// The player's graphics and accessibility settings on the drawn screen of a real match: the world
// drawn at a lower render scale under an interface at full resolution, and the colour-blind mode's
// palette and shapes, checked on the drawn pixels through simulations of the three common
// colour-vision deficiencies.

#include "ViewFixture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/glm.hpp>

#include "core/ColourVision.h"
#include "core/DisasterManager.h"
#include "economy/PlayerSettings.h"
#include "platform/engine/Camera.h"
#include "platform/net/Network.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"
#include "player/HitMarker.h"
#include "player/PlayerStatus.h"

namespace {

// 2 x 2 squares (on the even grid) inside [lo, hi) whose four pixels are not all the same.
int UnevenSquares(const bs::Texture& t, glm::ivec2 lo, glm::ivec2 hi) {
    int n = 0;
    for (int y = lo.y & ~1; y + 1 < hi.y; y += 2)
        for (int x = lo.x & ~1; x + 1 < hi.x; x += 2) {
            const glm::vec4 c = t.Pixel(x, y);
            n += c != t.Pixel(x + 1, y) || c != t.Pixel(x, y + 1) || c != t.Pixel(x + 1, y + 1);
        }
    return n;
}

void SetRenderScale(bs::Context& ctx, int percent) {
    PlayerSettings::Of(ctx).renderScale = percent;
    PlayerSettings::Apply(ctx);
}

void SetColourBlindMode(bs::Context& ctx, bool on) {
    PlayerSettings::Of(ctx).colourVision = on;
    PlayerSettings::Apply(ctx);
}

// How an sRGB colour looks to an eye without one kind of cone: the linear-light matrices of
// Machado, Oliveira and Fernandes (2009) at full severity.
enum class Eye { Usual, Protanopia, Deuteranopia, Tritanopia };
constexpr Eye kEyes[] = {Eye::Usual, Eye::Protanopia, Eye::Deuteranopia, Eye::Tritanopia};
const char* Name(Eye e) {
    const char* names[] = {"usual vision", "protanopia", "deuteranopia", "tritanopia"};
    return names[static_cast<int>(e)];
}

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

glm::vec3 Seen(Eye eye, glm::vec3 srgb) {
    // Rows of each matrix, as written in the paper.
    static const glm::mat3 kMatrices[] = {
        glm::mat3(1.0f),
        glm::transpose(glm::mat3(0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f, -0.003882f,
                                 -0.048116f, 1.051998f)),
        glm::transpose(glm::mat3(0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f, -0.011820f,
                                 0.042940f, 0.968881f)),
        glm::transpose(glm::mat3(1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f, 0.147602f, 0.004733f,
                                 0.691367f, 0.303900f))};
    const glm::vec3 linear(ToLinear(srgb.r), ToLinear(srgb.g), ToLinear(srgb.b));
    return glm::clamp(kMatrices[static_cast<int>(eye)] * linear, 0.0f, 1.0f);
}

// CIE L*a*b* of a linear-light colour (D65).
glm::vec3 Lab(glm::vec3 rgb) {
    const glm::vec3 xyz = glm::transpose(glm::mat3(0.4124f, 0.3576f, 0.1805f, 0.2126f, 0.7152f, 0.0722f, 0.0193f,
                                                   0.1192f, 0.9505f)) *
                          rgb / glm::vec3(0.95047f, 1.0f, 1.08883f);
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116 * f(xyz.y) - 16, 500 * (f(xyz.x) - f(xyz.y)), 200 * (f(xyz.y) - f(xyz.z))};
}

// How far apart two drawn colours look to that eye (CIE76; about 2 is just noticeable, and
// colours that signal apart on a game screen want 20 or more).
float Apart(Eye eye, glm::vec3 a, glm::vec3 b) {
    return glm::distance(Lab(Seen(eye, a)), Lab(Seen(eye, b)));
}

// The mean colour and the spread of lightness of the pixels inside [lo, hi).
struct Patch {
    glm::vec3 mean{0.0f};
    float lightnessSpread = 0;
};
Patch Sample(const bs::Texture& t, glm::ivec2 lo, glm::ivec2 hi) {
    Patch p;
    float sum = 0, squares = 0;
    int n = 0;
    for (int y = lo.y; y < hi.y; ++y)
        for (int x = lo.x; x < hi.x; ++x) {
            const glm::vec3 c(t.Pixel(x, y));
            const float l = Lab(Seen(Eye::Usual, c)).x;
            p.mean += c;
            sum += l;
            squares += l * l;
            ++n;
        }
    p.mean /= static_cast<float>(n);
    const float m = sum / static_cast<float>(n);
    p.lightnessSpread = std::sqrt(std::max(0.0f, squares / static_cast<float>(n) - m * m));
    return p;
}

glm::ivec2 ImagePoint(glm::vec3 screen, int height) {
    return {static_cast<int>(screen.x), height - static_cast<int>(screen.y)};
}

}  // namespace

VIEW_TEST(AtHalfRenderScaleTheWorldIsDrawnInBlocksUnderAnInterfaceAtFullResolution) {
    LookDown(10);
    const bs::Texture full = Shot("render-scale-100");
    SetRenderScale(*ctx, 50);
    const bs::Texture half = Shot("render-scale-50");
    SetRenderScale(*ctx, 100);
    EXPECT_EQ(Differing(Shot("render-scale-100-again"), full, {0, 0}, {kW, kH}), 0) << "back to full";

    // The middle of the view: the world only (the aim mark at the very centre left out).
    for (const auto& [lo, hi] : {std::pair{glm::ivec2{300, 190}, glm::ivec2{460, 250}},
                                 std::pair{glm::ivec2{100, 280}, glm::ivec2{400, 330}}}) {
        EXPECT_GT(UnevenSquares(full, lo, hi), 20) << "the world has detail there at full scale";
        EXPECT_EQ(UnevenSquares(half, lo, hi), 0) << "two by two blocks at half scale";
    }
    // The interface on top keeps every pixel of its own: its texts' edges fall between blocks.
    for (const char* element : {"PlayerHUD/HealthBar", "Canvas/MenuButton", "PlayerHUD/JumpButton"}) {
        bs::UIRect* rect = ctx->Find(element)->GetComponent<bs::UIRect>();
        const bs::Rect r = rect->ScreenRect();
        const glm::ivec2 lo{static_cast<int>(r.min.x), kH - static_cast<int>(r.Max().y)};
        const glm::ivec2 hi{static_cast<int>(r.Max().x), kH - static_cast<int>(r.min.y)};
        EXPECT_GT(UnevenSquares(half, lo, hi), 20) << element;
        EXPECT_LT(DifferingUnder(half, full, element), (hi.x - lo.x) * (hi.y - lo.y) / 4) << element;
    }
}

VIEW_TEST(TheColourBlindModeSetsAcidApartFromTheSandForEveryEyeAndStripesIt) {
    // A puddle of acid on the sand in front of the player, looked down at.
    LookDown(35);
    bs::Camera& cam = *PlayerCamera();
    glm::vec3 forward = cam.transform().Forward();
    forward.y = 0;
    const glm::vec3 at = Body()->transform().Position() + glm::normalize(forward) * 5.0f;
    ASSERT_NE(bs::net::Network::Of(*ctx)->Instantiate("AcidPuddle", glm::vec3(at.x, 0.0f, at.z),
                                                      glm::quat(1, 0, 0, 0)),
              nullptr);
    Run(1.5);
    // Beside the aimed cell's mark, which stands on the middle of the puddle.
    const glm::vec3 right = glm::normalize(glm::cross(forward, glm::vec3(0, 1, 0)));
    const glm::ivec2 centre = ImagePoint(cam.WorldToScreenPoint(glm::vec3(at.x, 0.15f, at.z) + right * 1.6f), kH);
    const glm::ivec2 sand = ImagePoint(cam.WorldToScreenPoint(at - glm::normalize(forward) * 3.2f), kH);
    const glm::ivec2 half{24, 8};
    auto look = [&](const char* name) {
        const bs::Texture shot = Shot(name);
        return std::pair{Sample(shot, centre - half, centre + half), Sample(shot, sand - half, sand + half)};
    };

    const auto [usualAcid, usualSand] = look("colour-blind-off");
    EXPECT_LT(Apart(Eye::Protanopia, usualAcid.mean, usualSand.mean), 20.0f)
        << "the usual green acid is hard to tell from the sand without red cones";
    SetColourBlindMode(*ctx, true);
    Run(0.1);
    const auto [acid, sandAround] = look("colour-blind-on");
    for (const Eye eye : kEyes) EXPECT_GE(Apart(eye, acid.mean, sandAround.mean), 40.0f) << Name(eye);
    EXPECT_GT(acid.lightnessSpread, 3 * usualAcid.lightnessSpread + 5.0f) << "striped light and dark";

    SetColourBlindMode(*ctx, false);
    Run(0.1);
    const auto [again, sandAgain] = look("colour-blind-off-again");
    EXPECT_LT(glm::distance(again.mean, usualAcid.mean), 0.02f) << "the usual acid at once";
}

VIEW_TEST(TheColourBlindModeDrawsTheHealthBarTheHitAndTheAcidRainTintFromItsPalette) {
    SetColourBlindMode(*ctx, true);
    Run(0.1);
    // The health bar's fill against its dark track, for every eye.
    const bs::Rect bar = ctx->Find("PlayerHUD/HealthBar/Bar")->GetComponent<bs::UIRect>()->ScreenRect();
    const bs::Texture shot = Shot("colour-blind-health");
    const glm::ivec2 fill{static_cast<int>(bar.min.x) + 20, kH - static_cast<int>(bar.Center().y)};
    const glm::ivec2 track{static_cast<int>(bar.min.x) - 2, fill.y};
    Status()->SetHealth(50);
    Run(0.1);
    const bs::Texture halfHealth = Shot("colour-blind-health-50");
    const glm::ivec2 emptied{static_cast<int>(bar.Max().x) - 20, fill.y};
    for (const Eye eye : kEyes) {
        EXPECT_GE(Apart(eye, glm::vec3(shot.Pixel(fill.x, fill.y)), glm::vec3(shot.Pixel(track.x, track.y))), 40.0f)
            << Name(eye);
        EXPECT_GE(Apart(eye, glm::vec3(halfHealth.Pixel(fill.x, fill.y)),
                        glm::vec3(halfHealth.Pixel(emptied.x, emptied.y))),
                  40.0f)
            << Name(eye) << ": the health left against the health lost";
    }
    EXPECT_LT(glm::distance(glm::vec3(shot.Pixel(fill.x, fill.y)), glm::vec3(ColourVision::kHealth)), 0.05f);

    // A hit: the aim mark turns orange and into a cross, so its arms leave the upright.
    const glm::ivec2 middle{kW / 2, kH / 2};
    const bs::Texture aiming = Shot("colour-blind-aim");
    HitMarker::ShowHit(*ctx);
    Run(0.05);
    const bs::Texture hit = Shot("colour-blind-hit");
    auto orange = [&](const bs::Texture& t, glm::ivec2 lo, glm::ivec2 hi) {
        int n = 0;
        for (int y = lo.y; y < hi.y; ++y)
            for (int x = lo.x; x < hi.x; ++x)
                n += glm::distance(glm::vec3(t.Pixel(x, y)), glm::vec3(ColourVision::kHit)) < 0.15f;
        return n;
    };
    // The upright arm above the middle, and a diagonal one up and to the right.
    const glm::ivec2 uprightLo = middle + glm::ivec2{-2, -24}, uprightHi = middle + glm::ivec2{3, -8};
    const glm::ivec2 diagonalLo = middle + glm::ivec2{6, -18}, diagonalHi = middle + glm::ivec2{18, -6};
    EXPECT_EQ(orange(aiming, middle - 30, middle + 30), 0);
    EXPECT_GT(orange(hit, diagonalLo, diagonalHi), 10) << "an orange arm on the diagonal";
    EXPECT_EQ(orange(hit, uprightLo, uprightHi), 0) << "none upright";
    Run(HitMarker::kShowSeconds + 0.1);
    EXPECT_EQ(Differing(Shot("colour-blind-aim-after"), aiming, middle - 30, middle + 30), 0)
        << "the usual mark again";

    // The acid rain's tint, as the match driver sends it to every client: the palette's violet.
    auto* manager = ctx->FindObjectOfType<DisasterManager>();
    ASSERT_NE(manager, nullptr);
    manager->SetScreenColor({0, 255, 23, 45});
    Run(0.1);
    const glm::vec4 tint = manager->screenColorRawImage.Get()->color;
    EXPECT_LT(glm::distance(glm::vec3(tint), glm::vec3(ColourVision::kAcid)), 0.01f);
    EXPECT_NEAR(tint.a, 45.0f / 255.0f, 1e-3f);
    SetColourBlindMode(*ctx, false);
    Run(0.1);
    EXPECT_LT(glm::distance(glm::vec3(manager->screenColorRawImage.Get()->color), glm::vec3(0, 1, 23.0f / 255)),
              0.01f)
        << "the tint as sent once the mode is off";
}
