#pragma once
// Draws every interface widget of a client over the 3D view, in the order of
// the interface tree. Needs a current GL context.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Font.h"
#include "platform/render/Gl.h"

namespace bs {
class Context;
class GameObject;
class Dropdown;
struct Texture;
}  // namespace bs

namespace bs::render {

struct RenderStats;

// The rim around a text's letters: its colour (transparent: none) and the atlas distance where it ends.
struct Outline {
    glm::vec4 color{0.0f};
    float edge = 0.5f;
};

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // A missing font only leaves texts undrawn (logged by the caller).
    bool Init(std::string& error, std::string& fontWarning);
    void Draw(Context& ctx, int width, int height, RenderStats& stats);

    // Draw in two halves: Build lays the interface out into vertices (uploading the textures it
    // meets), Flush draws them. Between the two, Fingerprint tells what the vertices would show.
    void Build(Context& ctx, int width, int height);
    void Flush(int width, int height, RenderStats& stats);
    void AddFingerprint(class FrameHash& hash) const;
    // Textures nobody holds any more leave the GPU (after the frame that last drew them).
    void ReleaseUnused();

private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        glm::vec4 color;
        float sdf;          // 1: the atlas holds distances (text and plain rectangles)
        glm::vec4 outline;  // the rim around a letter; transparent: none
        float edge;         // the atlas distance where the rim ends
    };

    struct Batch {
        GLuint texture;
        size_t first, count;
    };
    struct Cached {
        std::weak_ptr<const Texture> owner;
        GLuint id;
    };

    void DrawObject(GameObject& o);
    void DrawList(Dropdown& d);
    // A quad from local rectangle corners mapped through m.
    void Quad(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, glm::vec4 color,
              GLuint texture, bool sdf, const Outline& outline = {});
    void Solid(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi, glm::vec4 color);
    void Sprite(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi, const std::shared_ptr<const Texture>& tex,
                glm::vec4 color, float fill = 1.0f);
    // Text laid out in lo..hi; with clipX set, only what lies between those two x (local units) shows.
    void Label(const glm::mat4& m, const std::string& text, const TextStyle& style, glm::vec2 lo,
               glm::vec2 hi, glm::vec4 color, const Outline& outline = {},
               std::optional<glm::vec2> clipX = std::nullopt);
    GLuint TextureId(const std::shared_ptr<const Texture>& tex);

    FontAtlas font_;
    bool fontLoaded_ = false;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::map<const Texture*, Cached> textures_;
    std::shared_ptr<const Texture> circle_;
    double now_ = 0;
    glm::vec2 screen_{0.0f};
};

}  // namespace bs::render
