#pragma once
// The gameplay scene as a player sees it: one client alone in its offline
// room, drawn offscreen (EGL without a display) at 960 x 540, with helpers to
// turn the view and to compare what the screen shows. Set
// BRICKSTORM_VIEW_SHOTS to a folder to keep every drawn frame as a PNG.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/engine/Context.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Texture.h"

class PlayerStatus;
class CameraController;

namespace bs {
class Camera;
class GameObject;
}  // namespace bs

// A client alone in its offline room (the host), with the screen at width x height; no scene yet.
std::unique_ptr<bs::Context> OfflineClient(int width, int height);
// Whether two screen rectangles overlap or touch at an edge.
bool Touch(const bs::Rect& a, const bs::Rect& b);

class GameplayView : public ::testing::TestWithParam<bs::render::GlApi> {
protected:
    static constexpr int kW = 960, kH = 540;
    static constexpr float kDt = 1.0f / 60.0f;

    GameplayView();
    void SetUp() override;

    // Plays the scene for a while at the fixed frame step.
    void Run(double seconds);
    // Tilts the first-person view (degrees, positive looks down) and lets the camera settle.
    void LookDown(float degrees);
    bs::Texture Shot(const std::string& name);
    bs::Texture Shot(const std::string& name, int width, int height);

    bs::GameObject* Body() const;
    bs::Camera* PlayerCamera() const;
    PlayerStatus* Status() const;
    CameraController& Look() const;

    // Pixels that differ clearly between two images inside a screen rectangle (origin top-left).
    static int Differing(const bs::Texture& a, const bs::Texture& b, glm::ivec2 lo, glm::ivec2 hi);
    // The same inside the screen rectangle of an interface element (its path from the scene's root).
    int DifferingUnder(const bs::Texture& a, const bs::Texture& b, const std::string& element) const;
    // Relative luminance of a pixel.
    static float Luminance(glm::vec4 c);

    std::unique_ptr<bs::Context> ctx;
    bs::render::RenderSystem* system = nullptr;
};

// Each view test runs on the desktop GL context and on a GLES 3.0 one.
#define VIEW_TEST(name) TEST_P(GameplayView, name)
