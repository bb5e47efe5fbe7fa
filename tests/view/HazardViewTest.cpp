#include "ViewFixture.h"

#include <glm/gtc/quaternion.hpp>

#include "core/DisasterManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/ui/Bar.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"
#include "player/PlayerStatus.h"

#include <algorithm>

namespace {

// Pixels much brighter than the same pixel of another image.

// Near-white pixels (the colour of lightning) in a screen band, rows counted from the top.
int WhitePixels(const bs::Texture& image, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
            const glm::vec4 c = image.Pixel(x, y);
            if (std::min({c.r, c.g, c.b}) > 0.72f) ++n;
        }
    return n;
}

}  // namespace

VIEW_TEST(ABoltIsPlainlyVisibleATenthOfASecondAfterItStrikes) {
    bs::Camera& cam = *PlayerCamera();
    glm::vec3 forward = cam.transform().Forward();
    forward.y = 0;
    const glm::vec3 at =
        cam.transform().Position() + glm::normalize(forward) * 5.0f;  // inside the waiting room
    // The line stands over its strike point; it is looked for between the compass and the ground.
    const glm::vec3 foot = cam.WorldToScreenPoint(at);
    const int x = static_cast<int>(foot.x), y = kH - static_cast<int>(foot.y);
    const int still = WhitePixels(Shot("bolt-before"), x - 60, x + 60, 130, y + 10);  // the aiming mark
    auto bolt = [&](const char* name) {
        return WhitePixels(Shot(name), x - 60, x + 60, 130, y + 10) - still;
    };
    ASSERT_NE(bs::net::Network::Of(*ctx)->Instantiate("Thunderbolt", glm::vec3(at.x, 0, at.z),
                                                      glm::quat(1, 0, 0, 0)),
              nullptr);
    Run(0.1);
    EXPECT_GT(bolt("bolt-0.1s"), 600) << "a bright line and flash 0.1 s after the strike";
    Run(0.1);
    EXPECT_GT(bolt("bolt-0.2s"), 300) << "still there at 0.2 s";
    Run(0.5);
    EXPECT_LE(bolt("bolt-gone"), 0) << "and gone soon after";
    EXPECT_NE(ctx->Find("StrikeMark"), nullptr) << "the strike point stays marked a while";
}

VIEW_TEST(TheHealthBarStaysReadableInTheWhiteOut) {
    // The blizzard's tint, as the match driver sets it on every client.
    auto* tint = DisasterManager::GetDisasterManager(*ctx)->screenColorRawImage.Get();
    ASSERT_NE(tint, nullptr);
    tint->color = glm::vec4(0.93f, 0.95f, 1.0f, 0.85f);
    Status()->DecreaseHealth(30);
    Run(0.1);
    const bs::Texture image = Shot("white-out");
    bs::GameObject* bar = ctx->Find("PlayerHUD/HealthBar/Bar");
    ASSERT_NE(bar, nullptr);
    const bs::Rect r = bar->GetComponent<bs::UIRect>()->ScreenRect();
    // The filled part, the empty part and the frame around them against the white screen.
    auto lum = [&](float fx, float fy) {
        const int x = static_cast<int>(r.min.x + r.size.x * fx),
                  y = static_cast<int>(r.min.y + r.size.y * fy);
        return Luminance(image.Pixel(x, image.height - 1 - y));
    };
    const float white = Luminance(image.Pixel(kW / 2, kH / 2 + 60));
    EXPECT_GT(white, 0.8f) << "the screen is white";
    const float filled = lum(0.1f, 0.5f), empty = lum(0.92f, 0.5f);
    EXPECT_LT(filled, white * 0.6f) << "the red fill stands out";
    EXPECT_LT(empty, white * 0.5f) << "so does the empty part";
    // The text over the bar (white) is brighter than the fill around it somewhere in the middle.
    float brightest = 0;
    for (float fx = 0.35f; fx < 0.65f; fx += 0.01f) brightest = std::max(brightest, lum(fx, 0.5f));
    EXPECT_GT(brightest, filled + 0.3f) << "the numbers are readable";
}

VIEW_TEST(RainFallsAroundThePlayerAndStopsOnTheRoofOverHim) {
    auto* driver = DisasterManager::GetDisasterManager(*ctx);
    const glm::vec3 eye = PlayerCamera()->transform().Position();
    // A roof over the player: a wide block 3 units above the eyes.
    bs::GameObject* roof = bs::net::Network::Of(*ctx)->Instantiate("prop_steel1", eye + glm::vec3(0, 3, 0),
                                                                   glm::quat(1, 0, 0, 0));
    ASSERT_NE(roof, nullptr);
    roof->transform().SetLocalScale({14, 0.5f, 14});
    driver->currentDisasters = {"DAcidRain"};
    driver->canBuild = false;
    Run(2.0);
    bs::GameObject* rain = ctx->Find("Rain");
    ASSERT_NE(rain, nullptr) << "rain falls during the acid rain";
    int under = 0, outside = 0;
    for (const auto& p : rain->GetComponent<bs::render::ParticleEmitter>()->Particles()) {
        const bool belowRoof = p.position.y < eye.y + 2.7f;
        const bool overRoof = std::abs(p.position.x - eye.x) < 6.0f && std::abs(p.position.z - eye.z) < 6.0f;
        if (belowRoof && overRoof) ++under;
        if (belowRoof && !overRoof) ++outside;
    }
    EXPECT_GT(outside, 50) << "the rain comes down to the ground in the open";
    EXPECT_EQ(under, 0) << "and none of it under the roof";
    Shot("rain");

    driver->currentDisasters.clear();
    Run(0.1);
    EXPECT_EQ(ctx->Find("Rain"), nullptr) << "it stops with the disaster";
}
