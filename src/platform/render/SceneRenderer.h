#pragma once
// Draws the 3D part of a view: the sky, instanced meshes lit by the sun (with
// its shadow map), sky and ground light, per-face shading, distance fog and
// surface textures made by code, and particles. Needs a current GL context.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Gl.h"
#include "platform/render/MeshRenderer.h"

namespace bs::render {

struct RenderStats;

struct DrawItem {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    bool lit = true;
    Material material = Material::None;
    bool castShadows = true;
};

struct ParticleInstance {
    glm::vec4 positionSize;  // xyz, size
    glm::vec4 color;
};

struct ParticleBatch {
    std::vector<ParticleInstance> particles;
    bool additive = false;
    float distance = 0;  // from the eye, for back-to-front order
};

struct ViewSetup {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
};

struct Lighting {
    glm::vec3 direction = glm::vec3(-0.35f, -0.85f, 0.4f);  // the way the light travels
    glm::vec3 color{1.0f, 0.97f, 0.9f};
    glm::vec3 ambient{0.42f, 0.45f, 0.52f};
    // Fog towards the horizon's colour; 0 is none. Distances in world units.
    glm::vec3 fogColor{0.72f, 0.84f, 0.95f};
    float fogDensity = 0;
    // Whether lit meshes take the shadow map made this frame (RenderShadowMap).
    bool shadows = false;
    // The game's clock in seconds: water's waves move with it.
    double time = 0;
    // How far the sky towards and below the horizon fades into the fog's colour (0: not at all).
    float skyFog = 0;
    // The fog fills the world up to this height: what lies higher is fogged for the part of the way
    // below it only (seen from under water, what is above the surface).
    float fogTop = 1e9f;
};

// The sun's shadow map: a square around the part of the world in view.
struct ShadowSettings {
    int size = 1024;    // texels per side
    float radius = 36;  // half the side of the covered square, in world units
    float ahead = 16;   // how far before the eye the square's centre lies
    // How far (world units, across the sun's way) the wanted centre may wander before the square
    // follows it. While the square and the sun hold still, the map is drawn again only where a
    // caster moved, came or went.
    float slack = 4;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string& error);
    // Places the sun's shadow map for this frame's view (keeping last frame's square while the view
    // stays within its slack) and returns the square's centre in the world: casters are collected
    // around it.
    glm::vec3 PlaceShadowMap(const ViewSetup& view, const Lighting& light);
    // Brings the shadow map up to date with the casters (opaque, lit items; others are skipped),
    // drawing again only the part where they differ from what it holds; DrawItems with
    // light.shadows then darkens what they hide from the sun. Leaves the framebuffer unbound: the
    // caller binds its own target afterwards.
    void RenderShadowMap(std::vector<DrawItem>& casters, RenderStats& stats);
    // A new frame: no shadows until RenderShadowMap runs again (the map itself is kept).
    void ClearShadowMap() { shadowReady_ = false; }
    // Where the shadow map would centre for a view, and its radius.
    glm::vec3 ShadowCentre(const ViewSetup& view) const;
    const ShadowSettings& Shadows() const { return shadowSettings_; }
    // Opaque items grouped by mesh, then the sky where they left the view empty (so its
    // pixels are shaded once), then see-through ones back to front. items is reordered.
    void DrawItems(std::vector<DrawItem>& items, const ViewSetup& view, const Lighting& light, bool sky,
                   RenderStats& stats);
    void DrawParticles(std::vector<ParticleBatch>& batches, const ViewSetup& view, RenderStats& stats);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 params;  // lit, material, 0, 0
    };
    void DrawSky(const ViewSetup& view, const Lighting& light, RenderStats& stats);
    void PointInstances(size_t first) const;
    // Draws items[begin, end) in runs of one mesh; surfaces: each run with its surface's program
    // (else the bound one, as the shadow pass's).
    void DrawRuns(const std::vector<DrawItem>& items, size_t begin, size_t end, size_t instanceBase,
                  RenderStats& stats, bool surfaces = false);
    void UploadInstances(const std::vector<DrawItem>& items);
    bool InitTextures(std::string& error);
    // What the shadow map holds of a caster: its mesh and place, and the texels it may cover.
    struct ShadowCaster {
        uint64_t key;
        glm::vec4 texels;  // x0, y0, x1, y1
    };
    glm::vec4 CasterTexels(const DrawItem& caster) const;

    GpuMesh meshes_[kPrimitiveMeshCount];
    GLuint meshProgram_ = 0, waterProgram_ = 0, skyProgram_ = 0, particleProgram_ = 0, depthProgram_ = 0;
    GLuint materialTextures_ = 0;
    GLuint shadowTexture_ = 0, shadowFbo_ = 0;
    ShadowSettings shadowSettings_;
    glm::mat4 lightViewProj_{1.0f};
    bool shadowReady_ = false;
    bool shadowValid_ = false;  // the map holds shadowCasters_ as lightViewProj_ sees them
    glm::vec3 shadowDir_{0.0f};
    glm::vec3 shadowSquare_{0.0f};  // the square's centre, in the light's view
    glm::vec3 shadowWorldCentre_{0.0f};
    std::vector<ShadowCaster> shadowCasters_;  // by key
    std::vector<ShadowCaster> nextCasters_;
    std::vector<DrawItem> shadowDraws_;
    GLuint instanceVbo_ = 0;
    GLuint skyVao_ = 0;
    GLuint particleVao_ = 0, particleQuad_ = 0, particleVbo_ = 0;
    std::vector<Instance> instances_;
};

}  // namespace bs::render
