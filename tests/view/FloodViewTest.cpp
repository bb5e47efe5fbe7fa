#include "ViewFixture.h"

#include <algorithm>

#include "disasters/Water.h"
#include "disasters/WaterInside.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"

namespace {

// The flood's water of the gameplay scene, harmless: these tests look at it, alive.
bs::GameObject* HarmlessFlood(bs::Context& ctx) {
    auto* water = ctx.FindObjectOfType<Water>();
    if (!water) return nullptr;
    for (auto* c : water->object().GetComponents<bs::Collider>()) c->SetEnabled(false);
    return &water->object();
}

void SetSurfaceHeight(bs::GameObject& water, float y) {
    glm::vec3 p = water.transform().Position();
    p.y = y;
    water.transform().SetPosition(p);
}

glm::vec3 Rgb(const bs::Texture& image, int x, int y) {
    return glm::vec3(image.Pixel(x, y));
}

}  // namespace

VIEW_TEST(FromUnderTheFloodTheSkyAndARoofShowThroughTintedWater) {
    bs::GameObject* water = HarmlessFlood(*ctx);
    ASSERT_NE(water, nullptr);
    const bs::Texture dryLevel = Shot("flood-level-dry");
    LookDown(-60);
    bs::Camera& cam = *PlayerCamera();
    const glm::vec3 eye = cam.transform().Position();
    // A red roof high up in the middle of the view, open sky around it.
    bs::GameObject* roof = ctx->CreateObject("Roof");
    roof->transform().SetPosition(eye + cam.transform().Forward() * 9.0f);
    roof->transform().SetLocalScale({3, 0.5f, 3});
    auto* red = roof->AddComponent<bs::render::MeshRenderer>();
    red->color = {0.85f, 0.12f, 0.1f, 1};
    red->lit = false;  // its underside as bright as the sky around it
    const glm::ivec2 roofAt(kW / 2, kH / 2 - 30), skyAt(kW / 8, kH / 6 + 40);
    const bs::Texture dry = Shot("flood-below-dry");

    // The surface between the eyes and the roof.
    SetSurfaceHeight(*water, eye.y + 3.0f);
    Run(0.1);
    const bs::Texture wet = Shot("flood-below");
    const glm::vec3 sky0 = Rgb(dry, skyAt.x, skyAt.y), sky1 = Rgb(wet, skyAt.x, skyAt.y);
    const glm::vec3 roof0 = Rgb(dry, roofAt.x, roofAt.y), roof1 = Rgb(wet, roofAt.x, roofAt.y);
    EXPECT_GT(glm::length(sky1 - sky0), 0.15f) << "the sky is seen through water";
    EXPECT_GT(sky1.b, sky1.r * 1.5f) << "tinted blue";
    EXPECT_GT(glm::length(roof1 - sky1), 0.3f * glm::length(roof0 - sky0)) << "the roof still shows through";
    EXPECT_GT(roof1.r, roof1.g) << "and is still red";

    // Not the screen's underwater tint alone: the surface itself is drawn from below.
    auto* inside = ctx->FindObjectOfType<WaterInside>();
    ASSERT_NE(inside, nullptr);
    bs::Image* tint = inside->waterDensityImage.Get();
    ASSERT_NE(tint, nullptr);
    ASSERT_TRUE(tint->IsActiveAndEnabled()) << "the eyes are under water";
    const glm::vec4 murk = tint->color;
    tint->color.a = 0;
    const bs::Texture surfaceOnly = Shot("flood-below-no-tint");
    const glm::ivec2 lo = skyAt - 40, hi = skyAt + 40;
    EXPECT_GT(Differing(surfaceOnly, dry, lo, hi), (hi - lo).x * (hi - lo).y / 2);

    // Looking level under water, the distance fades into the water's colour.
    tint->color = murk;
    LookDown(0);
    const bs::Texture level = Shot("flood-level");
    const glm::ivec2 far(kW / 8, kH / 2 - 20);
    EXPECT_LT(glm::length(Rgb(level, far.x, far.y) - glm::vec3(murk)), 0.1f);
    EXPECT_GT(glm::length(Rgb(dryLevel, far.x, far.y) - glm::vec3(murk)), 0.3f);
}

VIEW_TEST(TheFloodSurfaceRisesAndFallsInWavesThatMove) {
    bs::GameObject* water = HarmlessFlood(*ctx);
    ASSERT_NE(water, nullptr);
    const glm::vec3 eye = PlayerCamera()->transform().Position();
    SetSurfaceHeight(*water, eye.y - 0.15f);
    Run(0.1);
    auto* surface = water->GetComponentInChildren<bs::render::MeshRenderer>();
    ASSERT_NE(surface, nullptr);
    surface->SetEnabled(false);
    const bs::Texture none = Shot("waves-none");
    surface->SetEnabled(true);
    // Per column of the left part of the view (clear of the interface), the highest row the water
    // covers, rows counted from the top: a flat surface would give the horizon's row everywhere.
    auto skyline = [&](const bs::Texture& shot) {
        std::vector<int> rows;
        for (int x = 20; x < kW * 2 / 5; x += 4) {
            int y = kH / 2 - 60;
            while (y < kH / 2 + 60 && glm::length(shot.Pixel(x, y) - none.Pixel(x, y)) < 0.08f) ++y;
            rows.push_back(y);
        }
        return rows;
    };
    const std::vector<int> a = skyline(Shot("waves-1"));
    Run(0.7);
    const std::vector<int> b = skyline(Shot("waves-2"));
    const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
    EXPECT_GE(*hi - *lo, 4) << "crests and troughs along the view";
    int moved = 0;
    for (size_t i = 0; i < a.size(); ++i) moved += std::abs(a[i] - b[i]) >= 2 ? 1 : 0;
    EXPECT_GT(moved, static_cast<int>(a.size()) / 4) << "and they travel";
}
