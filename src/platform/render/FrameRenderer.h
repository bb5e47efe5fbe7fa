#pragma once
// One client's frame: every camera in depth order (each with its clear, sky,
// meshes and particles of the layers it draws), then the interface on top.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/render/Gl.h"
#include "platform/render/GlUtil.h"
#include "platform/render/RenderStats.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiRenderer.h"

namespace bs {
class Context;
class Camera;
struct Texture;
}  // namespace bs

namespace bs::render {

class FrameRenderer {
public:
    // False with error set when the shaders cannot be built.
    bool Init(Context& ctx, std::string& error);
    // Draws into framebuffer (0: the window) of the given size.
    void Render(Context& ctx, GLuint framebuffer, int width, int height);
    // Draws items alone on a background, as a camera at view sees them.
    void RenderItems(std::vector<DrawItem>& items, const ViewSetup& view, glm::vec4 background,
                     GLuint framebuffer, int width, int height);
    const RenderStats& Stats() const { return stats_; }
    // What a camera sees: its layers' meshes inside its view, and its layers' particles.
    static void Collect(Context& ctx, const Camera& camera, const ViewSetup& view,
                        std::vector<DrawItem>& items, std::vector<ParticleBatch>& particles);

    // What throws a shadow into the square around centre, for the layers a camera draws.
    static void CollectCasters(Context& ctx, const Camera& camera, glm::vec3 centre, float radius,
                               std::vector<DrawItem>& casters);

private:
    void DrawShadowMap(Context& ctx, const std::vector<Camera*>& cameras, const Lighting& light);
    void DrawCamera(Context& ctx, Camera& camera, int width, int height, const Lighting& light);
    // Cameras with a target image draw into it before the frame itself is drawn.
    void DrawCameraImages(Context& ctx, const std::vector<Camera*>& cameras, const Lighting& light);

    SceneRenderer scene_;
    UiRenderer ui_;
    RenderStats stats_;
    std::vector<DrawItem> items_;
    std::vector<DrawItem> casters_;
    std::vector<ParticleBatch> particles_;
    Framebuffer imageTarget_;
};

// The rendering result in memory: pixels of the bound framebuffer, row 0 on top.
void ReadPixels(int width, int height, Texture& out);

}  // namespace bs::render
