/*
 * Draws the gameplay scene with one block in front of the player and judges the light by the
 * brightness of single pixels. World points are projected through the player's camera onto the
 * picture, then compared as luminance. Order matters: the view is turned first, because the block
 * is placed along the camera's heading, and the picture is taken last, with the camera left still
 * while its pixels are looked up.
 */
#include "ViewFixture.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/render/MeshRenderer.h"
#include "player/CameraController.h"

namespace {

// Screen y grows upwards while image rows run downwards, hence the flip: in a picture 540 high, y
// 0 is row 539. The point must be in view and the picture as large as the camera's screen.
glm::vec4 PixelAt(const bs::Texture& image, const bs::Camera& camera, glm::vec3 world) {
    const glm::vec3 p = camera.WorldToScreenPoint(world);
    return image.Pixel(static_cast<int>(p.x), image.height - 1 - static_cast<int>(p.y));
}

}  // namespace

class LightView : public GameplayView {
protected:
    // A block on the ground straight ahead of the player, seen from a little above.
    bs::GameObject* BlockAhead(const char* kind, float distance) {
        bs::Camera& cam = *PlayerCamera();
        glm::vec3 forward = cam.transform().Forward();
        // Flattened so that the tilt does not shorten the distance: looking down 28 degrees, 6
        // units would otherwise reach only about 5.3 along the ground.
        forward.y = 0;
        const glm::vec3 at = cam.transform().Position() + glm::normalize(forward) * distance;
        bs::GameObject* block =
            bs::net::Network::Of(*ctx)->Instantiate(kind, glm::vec3(at.x, 1.0f, at.z), glm::quat(1, 0, 0, 0));
        Run(0.1);
        return block;
    }
    glm::vec3 SunTravel() {
        auto* sun = ctx->FindObjectOfType<bs::render::DirectionalLight>();
        glm::vec3 d = sun->transform().Forward();
        return glm::normalize(glm::vec3(d.x, 0, d.z));
    }
};

// A derived fixture is a suite of its own, so GameplayView's instantiation does not cover it.
INSTANTIATE_TEST_SUITE_P(Contexts, LightView,
                         ::testing::Values(bs::render::GlApi::Desktop, bs::render::GlApi::Gles),
                         [](const auto& info) {
                             return info.param == bs::render::GlApi::Gles ? std::string("Gles30")
                                                                          : std::string("Gl33");
                         });

TEST_P(LightView, ABlocksShadowFallsAwayFromTheSunAndItsTopIsLighterThanItsSides) {
    // Facing across the sun's way, so the shadow falls to one side of the block.
    const glm::vec3 away = SunTravel();
    // atan2(x, z) gives the heading of the light; for away = (1, 0, 0) that is 90, and the view
    // turns to 180.
    Look().currentRotation.y = glm::degrees(std::atan2(away.x, away.z)) + 90;
    LookDown(28);
    bs::GameObject* block = BlockAhead("prop_stone1", 6);
    ASSERT_NE(block, nullptr);
    const glm::vec3 c = block->transform().Position();
    const bs::Texture image = Shot("block-light");
    const bs::Camera& cam = *PlayerCamera();
    const float shade = Luminance(PixelAt(image, cam, glm::vec3(c.x, 0.05f, c.z) + away * 1.6f));
    const float sunny = Luminance(PixelAt(image, cam, glm::vec3(c.x, 0.05f, c.z) - away * 1.6f));
    // The shaded ground must be over a fifth darker: with 0.5 in the sun, below 0.4.
    EXPECT_LT(shade, sunny * 0.8f) << "the ground behind the block, seen from the sun, lies in its shadow";

    glm::vec3 toEye = cam.transform().Position() - c;
    toEye.y = 0;
    toEye = glm::normalize(toEye);
    const float top = Luminance(PixelAt(image, cam, c + glm::vec3(0, 1.0f, 0) + toEye * 0.3f));
    const float side = Luminance(PixelAt(image, cam, c + toEye * 1.0f + glm::vec3(0, -0.3f, 0)));
    EXPECT_GT(top, side + 0.03f) << "the top face is lighter than the side facing the player";
}
