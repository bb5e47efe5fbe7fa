#pragma once
// One client's frame: every camera in depth order (each with its clear, sky,
// meshes and particles of the layers it draws), then the interface on top.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
class RawImage;
struct Texture;
}  // namespace bs

namespace bs::render {

class FrameRenderer {
public:
    // False with error set when the shaders cannot be built.
    bool Init(Context& ctx, std::string& error);
    // Draws into framebuffer (0: the window) of the given size. With skipUnchanged, a frame that
    // would look exactly like the last one drawn is not drawn at all (false): a window keeps
    // showing the last picture and the GPU, or the software renderer's cores, rest.
    bool Render(Context& ctx, GLuint framebuffer, int width, int height, bool skipUnchanged = false);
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
    // What one camera sees this frame, collected once for the fingerprint and the drawing.
    struct CameraView {
        Camera* camera = nullptr;
        ViewSetup setup;
        std::vector<DrawItem> items;
        std::vector<ParticleBatch> particles;
        uint64_t fingerprint = 0;  // the camera, what it sees and the light it sees it in
    };
    struct MadeImage {
        uint64_t fingerprint = 0;
        const Texture* texture = nullptr;
    };

    void DrawShadowMap(Context& ctx, const std::vector<Camera*>& cameras, const Lighting& light);
    void DrawCamera(CameraView& view, int width, int height, const Lighting& light);
    // Cameras with a target image draw into it before the frame itself is drawn, again only
    // when what they see has changed.
    void DrawCameraImages(Context& ctx, const std::vector<Camera*>& cameras, const Lighting& light);
    // The sun's shadow map for this frame, made once before the first drawing that needs it.
    void PrepareShadows(Context& ctx, const std::vector<Camera*>& cameras, const Lighting& light);

    std::vector<CameraView> views_;
    std::map<const RawImage*, MadeImage> images_;
    std::optional<uint64_t> lastFrame_;  // the fingerprint of the last frame drawn, once there is one
    bool shadowsReady_ = false;

    SceneRenderer scene_;
    UiRenderer ui_;
    RenderStats stats_;
    std::vector<DrawItem> casters_;
    Framebuffer imageTarget_;
    Framebuffer sceneTarget_;  // the world's picture below full render scale
};

// The rendering result in memory: pixels of the bound framebuffer, row 0 on top.
void ReadPixels(int width, int height, Texture& out);

}  // namespace bs::render
