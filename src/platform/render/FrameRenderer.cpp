/*
 * Draws a frame of a context: the cameras' views, the pictures some cameras make for RawImages,
 * and the interface on top. Render first collects what each active camera sees and fingerprints
 * it, then refreshes the camera pictures, builds the interface, and draws to the framebuffer only
 * if the combined fingerprint changed or skipping is off. The camera pictures and the screen share
 * one shadow map, made at most once per Render call and only when something needs drawing.
 * RenderItems stands apart from this path and draws a given list without a context.
 */
#include "platform/render/FrameRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/render/FrameHash.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Texture.h"

namespace bs::render {

namespace {

// Without an active DirectionalLight the defaults of Lighting stay, apart from the time. Shadows
// need both the light's own switch and the one in the settings.
Lighting SceneLight(Context& ctx) {
    Lighting light;
    light.time = ctx.time().Now();
    if (auto* sun = ctx.FindObjectOfType<DirectionalLight>(); sun && sun->IsActiveAndEnabled()) {
        light.direction = sun->transform().Forward();
        light.color = glm::vec3(sun->color) * sun->intensity;
        light.ambient = glm::vec3(sun->ambient);
        light.fogDensity = sun->fogDensity;
        light.shadows = sun->shadows && Settings(ctx).shadows;
    }
    return light;
}

// Whether a sphere lies at least partly inside the view volume of viewProj.
bool InFrustum(const glm::mat4& vp, glm::vec3 center, float radius) {
    // glm stores matrices by column, so vp[c][r] is gathered across the columns to get the rows.
    const glm::vec4 row[4] = {
        glm::vec4(vp[0][0], vp[1][0], vp[2][0], vp[3][0]), glm::vec4(vp[0][1], vp[1][1], vp[2][1], vp[3][1]),
        glm::vec4(vp[0][2], vp[1][2], vp[2][2], vp[3][2]), glm::vec4(vp[0][3], vp[1][3], vp[2][3], vp[3][3])};
    for (int i = 0; i < 3; ++i) {
        for (float s : {1.0f, -1.0f}) {
            // A point is inside when -w <= x, y, z <= w in clip space, so adding or subtracting
            // each row from the last gives the six planes, with their normals pointing inwards.
            glm::vec4 plane = row[3] + row[i] * s;
            float len = glm::length(glm::vec3(plane));
            // Dividing by the normal's length gives a distance in world units. At distance -3 a
            // sphere of radius 2 is outside, while one of radius 4 still reaches in. Near a corner
            // a sphere may pass though it is out of view, which costs a draw but loses nothing.
            if (len > 0 && (glm::dot(glm::vec3(plane), center) + plane.w) / len < -radius) return false;
        }
    }
    return true;
}

// The centre of a mesh in the world and the radius of a sphere around it.
glm::vec3 BoundingSphere(const MeshRenderer& r, const glm::mat4& model, float& radius) {
    glm::vec3 lo, hi;
    PrimitiveBounds(r.mesh, lo, hi);
    // The lengths of the first three columns are the scales along the mesh's axes, and the largest
    // one is used for the whole sphere. Bounds of 1 by 1 by 1 scaled by (1, 3, 1) give a radius of
    // about 0.87 * 3 = 2.6.
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    radius = glm::length(hi - lo) * 0.5f * scale;
    return glm::vec3(model * glm::vec4((lo + hi) * 0.5f, 1.0f));
}

// The count goes in first, so the end of one list cannot be mistaken for the start of the next.
// water is only ever raised here; the caller sets it to false beforehand.
void AddItems(FrameHash& hash, const std::vector<DrawItem>& items, bool& water) {
    hash.Add(static_cast<uint64_t>(items.size()));
    for (const DrawItem& i : items) {
        hash.Add(static_cast<int>(i.mesh));
        hash.Add(i.model);
        hash.Add(i.color);
        hash.Add(i.lit);
        hash.Add(static_cast<int>(i.material));
        hash.Add(i.castShadows);
        water = water || i.material == Material::Water;
    }
}

// Both the number of batches and the size of each are hashed, so the same particles grouped
// differently give another value.
void AddParticles(FrameHash& hash, const std::vector<ParticleBatch>& batches) {
    hash.Add(static_cast<uint64_t>(batches.size()));
    for (const ParticleBatch& b : batches) {
        hash.Add(b.additive);
        hash.Add(static_cast<uint64_t>(b.particles.size()));
        for (const ParticleInstance& p : b.particles) {
            hash.Add(p.positionSize);
            hash.Add(p.color);
        }
    }
}

// The camera's own settings, what it sees and the light it sees it in. Water moves with the clock,
// so the moment counts only where water is in view.
uint64_t CameraFingerprint(const Camera& c, const ViewSetup& setup, const std::vector<DrawItem>& items,
                           const std::vector<ParticleBatch>& particles, const Lighting& light) {
    // A setting that changes the picture has to be added here, or a change to it alone leaves the
    // old picture standing.
    FrameHash hash;
    hash.Add(setup.view);
    hash.Add(setup.projection);
    hash.Add(setup.eye);
    hash.Add(c.viewport);
    hash.Add(static_cast<int>(c.clearFlags));
    hash.Add(c.backgroundColor);
    hash.Add(c.overrideFog);
    hash.Add(c.fogColor);
    hash.Add(c.fogDensity);
    hash.Add(c.fogTop);
    hash.Add(c.targetSize);
    bool water = false;
    AddItems(hash, items, water);
    AddParticles(hash, particles);
    hash.Add(light.direction);
    hash.Add(light.color);
    hash.Add(light.ambient);
    hash.Add(light.fogColor);
    hash.Add(light.fogDensity);
    hash.Add(light.shadows);
    hash.Add(light.skyFog);
    hash.Add(light.fogTop);
    if (water) hash.Add(light.time);
    return hash.Value();
}

}  // namespace

// Only a failure of the scene or interface renderer stops the start. A font problem is logged, and
// the program runs on without texts.
bool FrameRenderer::Init(Context& ctx, std::string& error) {
    std::string fontWarning;
    if (!scene_.Init(error) || !ui_.Init(error, fontWarning)) return false;
    if (!fontWarning.empty()) ctx.log().Error("interface texts will not be drawn: " + fontWarning);
    return true;
}

// Fills the lists that are both hashed and drawn, so what is left out here affects neither. The
// vectors are cleared rather than replaced, which keeps their storage from frame to frame.
void FrameRenderer::Collect(Context& ctx, const Camera& camera, const ViewSetup& view,
                            std::vector<DrawItem>& items, std::vector<ParticleBatch>& particles) {
    const glm::mat4 vp = view.projection * view.view;
    items.clear();
    for (MeshRenderer* r : ctx.FindObjectsOfType<MeshRenderer>()) {
        if (!r->IsActiveAndEnabled() || !camera.DrawsLayer(r->object().Layer())) continue;
        const glm::mat4 model = r->transform().LocalToWorld();
        float radius = 0;
        const glm::vec3 center = BoundingSphere(*r, model, radius);
        if (!InFrustum(vp, center, radius)) continue;
        items.push_back({r->mesh, model, r->color, r->lit, r->material, r->castShadows});
    }
    particles.clear();
    // Emitters are filtered by layer but not by the view volume, so particles out of sight count
    // towards the fingerprint too.
    for (ParticleEmitter* e : ctx.FindObjectsOfType<ParticleEmitter>()) {
        if (!e->IsActiveAndEnabled() || e->Particles().empty() || !camera.DrawsLayer(e->object().Layer()))
            continue;
        ParticleBatch batch;
        batch.additive = e->additive;
        // Measured from the emitter's own position, not from its particles.
        batch.distance = glm::distance(e->transform().Position(), view.eye);
        for (const Particle& p : e->Particles())
            batch.particles.push_back({glm::vec4(p.position, e->SizeOf(p)), e->ColorOf(p)});
        particles.push_back(std::move(batch));
    }
}

void FrameRenderer::DrawCamera(CameraView& cv, int width, int height, const Lighting& light) {
    const Camera& camera = *cv.camera;
    const glm::vec4 v = camera.viewport;
    // The viewport is given in fractions of the target: (0.5, 0, 0.5, 1) on 800 by 600 covers x
    // from 400 to 800 at full height.
    const int x = static_cast<int>(v.x * width), y = static_cast<int>(v.y * height);
    const int w = static_cast<int>(v.z * width), h = static_cast<int>(v.w * height);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor box; without it a camera would clear the
    // whole target, other cameras' views included.
    glEnable(GL_SCISSOR_TEST);
    const ViewSetup& view = cv.setup;
    switch (camera.clearFlags) {
        case CameraClear::Sky:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::SolidColor: {
            const glm::vec4& c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClear::DepthOnly:
            // Colour stays, so this camera draws over the earlier ones, and nothing they drew can
            // hide its objects.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            // Depth stays too, so objects of earlier cameras can still cover this one's.
            break;
    }

    // Shadows and fog belong to the world's views; an overlay camera (the hands) draws without them.
    const bool world = camera.clearFlags == CameraClear::Sky;
    // A copy, because the changes below hold for this camera only and light is shared by all of
    // them.
    Lighting cameraLight = light;
    cameraLight.shadows = light.shadows && world;
    if (!world) cameraLight.fogDensity = 0;
    if (world && camera.overrideFog) {
        cameraLight.fogColor = glm::vec3(camera.fogColor);
        cameraLight.fogDensity = camera.fogDensity;
        cameraLight.skyFog = 1;
        cameraLight.fogTop = camera.fogTop;
    }
    scene_.DrawItems(cv.items, view, cameraLight, world, stats_);
    scene_.DrawParticles(cv.particles, view, stats_);
    // Left on, it would also clip later clears and the interface to this camera's rectangle.
    glDisable(GL_SCISSOR_TEST);
}

// Does not test the view volume as Collect does, since an object out of sight can still throw its
// shadow into view.
void FrameRenderer::CollectCasters(Context& ctx, const Camera& camera, glm::vec3 centre, float radius,
                                   std::vector<DrawItem>& casters) {
    casters.clear();
    for (MeshRenderer* r : ctx.FindObjectsOfType<MeshRenderer>()) {
        if (!r->IsActiveAndEnabled() || !r->lit || !r->castShadows || r->Transparent() ||
            !camera.DrawsLayer(r->object().Layer()))
            continue;
        const glm::mat4 model = r->transform().LocalToWorld();
        float size = 0;
        const glm::vec3 c = BoundingSphere(*r, model, size);
        // Within reach of the covered square, sideways; anything above may still throw a shadow on it.
        if (glm::length(glm::vec2(c.x - centre.x, c.z - centre.z)) > radius * 1.5f + size) continue;
        casters.push_back({r->mesh, model, r->color, r->lit, r->material, r->castShadows});
    }
}

void FrameRenderer::DrawShadowMap(Context& ctx, const std::vector<Camera*>& cameras, const Lighting& light) {
    // The first world view on screen decides where the shadow map lies.
    for (Camera* c : cameras) {
        // The list comes sorted by depth, so this picks the lowest sky camera that draws to the
        // screen rather than into an image. Without one the map stays as PrepareShadows cleared
        // it.
        if (c->clearFlags != CameraClear::Sky || !c->targetImage.Missing()) continue;
        ViewSetup view{c->ViewMatrix(), c->ProjectionMatrix(), c->transform().Position()};
        CollectCasters(ctx, *c, scene_.PlaceShadowMap(view, light), scene_.Shadows().radius, casters_);
        scene_.RenderShadowMap(casters_, stats_);
        return;
    }
}

// Returns false when nothing was drawn to the framebuffer because its picture would be the same.
// The framebuffer is not part of the fingerprint, so skipUnchanged suits only a caller whose
// target still shows the last frame.
bool FrameRenderer::Render(Context& ctx, GLuint framebuffer, int width, int height, bool skipUnchanged) {
    auto start = std::chrono::steady_clock::now();
    // Kept so that a skipped frame goes on reporting the numbers of the last one drawn.
    const RenderStats last = stats_;
    stats_ = RenderStats{};
    std::vector<Camera*> cameras;
    for (Camera* c : ctx.FindObjectsOfType<Camera>())
        if (c->IsActiveAndEnabled()) cameras.push_back(c);
    // Stable, so cameras of equal depth keep the order they were found in.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const Lighting light = SceneLight(ctx);

    // The world's own picture: the screen's size, or less at a lower render scale.
    const float scale = std::clamp(Settings(ctx).renderScale, 0.25f, 1.0f);
    // 1280 by 720 at a scale of 0.5 gives 640 by 360; the lower bound keeps a tiny window from
    // rounding to zero.
    const int sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    const bool scaled = sceneWidth != width || sceneHeight != height;

    FrameHash frame;
    frame.Add(width);
    frame.Add(height);
    frame.Add(sceneWidth);
    frame.Add(sceneHeight);
    // Resized rather than cleared, so the lists inside the remaining views keep their storage.
    views_.resize(cameras.size());
    for (size_t i = 0; i < cameras.size(); ++i) {
        CameraView& v = views_[i];
        Camera& c = *cameras[i];
        v.camera = &c;
        v.setup = ViewSetup{c.ViewMatrix(), c.ProjectionMatrix(), c.transform().Position()};
        Collect(ctx, c, v.setup, v.items, v.particles);
        v.fingerprint = CameraFingerprint(c, v.setup, v.items, v.particles, light);
        frame.Add(v.fingerprint);
        // Moving a camera between the screen and an image changes the frame even when it sees the
        // same things.
        frame.Add(!c.targetImage.Missing());
    }
    shadowsReady_ = false;
    // Has to run before the interface is built, because it replaces the textures of RawImages.
    DrawCameraImages(ctx, cameras, light);
    ui_.Build(ctx, width, height);
    ui_.AddFingerprint(frame);

    if (skipUnchanged && lastFrame_ == frame.Value()) {
        ui_.ReleaseUnused();
        stats_ = last;
        return false;
    }
    // Stored even when skipping is off, so the next call has something to compare with.
    lastFrame_ = frame.Value();

    // Comes before the framebuffer is bound, as drawing the shadow map may leave another target
    // and viewport set.
    PrepareShadows(ctx, cameras, light);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // If the smaller target cannot be made, the world is drawn at full size in the other branch.
    if (scaled && sceneTarget_.Resize(sceneWidth, sceneHeight)) {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_.fbo);
        glViewport(0, 0, sceneWidth, sceneHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (CameraView& v : views_)
            if (v.camera->targetImage.Missing()) DrawCamera(v, sceneWidth, sceneHeight, light);
        // Stretched over the screen: where each of its pixels covers a whole square of the screen's
        // (half the size: two by two) as sharp blocks; in between, where a pixel-for-pixel stretch
        // would double every few rows unevenly, smoothed.
        const bool whole = width % sceneWidth == 0 && height % sceneHeight == 0;
        // At a scale of 0.75, 1280 pixels come from 960, which does not divide evenly, so the
        // stretch is smoothed. Only colour is copied.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          whole ? GL_NEAREST : GL_LINEAR);
        // Binds the screen for reading and drawing again, so the interface is drawn at full
        // resolution whatever the render scale.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    } else {
        // Frees the smaller target once the scale is back to full, but not when Resize has just
        // failed.
        if (!scaled) sceneTarget_.Release();
        for (CameraView& v : views_)
            if (v.camera->targetImage.Missing()) DrawCamera(v, width, height, light);
    }

    // DrawCamera leaves the viewport at its own camera's rectangle.
    glViewport(0, 0, width, height);
    ui_.Flush(width, height, stats_);
    ui_.ReleaseUnused();
    // Covers the time spent in this call; the GPU may still be working on the frame afterwards.
    stats_.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return true;
}

// Called from both places that draw cameras; the flag, reset at each Render, makes the first call
// do the work. The map is cleared even with shadows off, so none from an earlier frame remain.
void FrameRenderer::PrepareShadows(Context& ctx, const std::vector<Camera*>& cameras, const Lighting& light) {
    if (shadowsReady_) return;
    shadowsReady_ = true;
    scene_.ClearShadowMap();
    if (light.shadows) DrawShadowMap(ctx, cameras, light);
}

void FrameRenderer::DrawCameraImages(Context& ctx, const std::vector<Camera*>& cameras, const Lighting& light) {
    // Built afresh on each call. The keys of images_ are only compared and never followed, so an
    // entry may outlast its RawImage.
    std::map<const RawImage*, MadeImage> made;
    for (CameraView& v : views_) {
        GameObject* target = v.camera->targetImage.Get();
        auto* raw = target && target->ActiveInHierarchy() ? target->GetComponent<RawImage>() : nullptr;
        if (!raw) continue;
        // The picture it made last is still up, and the camera would see the same: nothing to do.
        if (auto it = images_.find(raw); it != images_.end() && it->second.fingerprint == v.fingerprint &&
                                          it->second.texture == raw->texture.get() && raw->texture) {
            // The texture's address is checked as well, so an image whose texture was replaced
            // elsewhere is drawn again.
            made[raw] = it->second;
            continue;
        }
        const int size = std::clamp(v.camera->targetSize, 16, 2048);
        // The image keeps its old texture but gets no entry in made, so the next call tries again.
        if (!imageTarget_.Resize(size, size)) continue;
        PrepareShadows(ctx, cameras, light);
        glBindFramebuffer(GL_FRAMEBUFFER, imageTarget_.fbo);
        glViewport(0, 0, size, size);
        // Fully transparent, so parts the camera does not draw stay see-through in the image.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawCamera(v, size, size, light);
        auto image = std::make_shared<Texture>();
        // Reads from imageTarget_, which must still be bound. glReadPixels waits for the GPU, a
        // cost that reusing an unchanged picture avoids.
        ReadPixels(size, size, *image);
        // The address is taken before the move below, which leaves image empty.
        made[raw] = MadeImage{v.fingerprint, image.get()};
        raw->texture = std::move(image);
    }
    images_ = std::move(made);  // images no camera draws into any more are forgotten
}

// Passes false for the world flag, as DrawCamera does for overlay cameras, and clears to the given
// background. It replaces stats_ with the numbers of this drawing.
void FrameRenderer::RenderItems(std::vector<DrawItem>& items, const ViewSetup& view, glm::vec4 background,
                                GLuint framebuffer, int width, int height) {
    stats_ = RenderStats{};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(background.r, background.g, background.b, background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Lighting light;
    light.direction = glm::normalize(glm::vec3(-0.4f, -0.7f, -0.6f));  // from the front, above the viewer
    scene_.DrawItems(items, view, light, false, stats_);
}

// Reads the framebuffer currently bound for reading and replaces whatever out held.
void ReadPixels(int width, int height, Texture& out) {
    out = Texture(width, height);
    std::vector<uint8_t> rows(out.pixels.size());
    // Rows are packed without filler bytes, as the row size below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t row = static_cast<size_t>(width) * 4;
    // OpenGL delivers the bottom row first and the texture holds the top row first: at height 4,
    // row 0 is copied from row 3.
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[static_cast<size_t>(height - 1 - y) * row], row,
                    &out.pixels[static_cast<size_t>(y) * row]);
}

}  // namespace bs::render
