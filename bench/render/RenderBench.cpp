// Cost of drawing a match: 300 blocks, 4 characters walking about, the ground, particles
// and a heads-up display, under the sun with its shadow map, offscreen under whatever GL the machine has
// (Mesa's software renderer in CI). The software renderer shades vertices on
// the calling thread, inside the draw calls; run with GALLIUM_NOOP=1 to see
// what the renderer itself costs with a driver that draws nothing. LP_NUM_THREADS sets the software
// renderer's threads (all cores by default); on a busy machine a few threads give steadier figures.
//
// Before the frame's cost was worked on, the software renderer took 11.5 ms a frame without shadows
// and 17 to 23 ms with them (15 draw calls, 0.17 to 0.21 ms of renderer CPU on the no-op driver).

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Context.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace {

using bs::render::PrimitiveMesh;

void Mesh(bs::Context& ctx, bs::GameObject* parent, PrimitiveMesh mesh, glm::vec3 at, glm::vec3 scale,
          glm::vec4 color, bs::render::Material material = bs::render::Material::None) {
    bs::GameObject* o = ctx.CreateObject("Mesh", parent);
    o->transform().SetLocalPosition(at);
    o->transform().SetLocalScale(scale);
    auto* r = o->AddComponent<bs::render::MeshRenderer>();
    r->mesh = mesh;
    r->color = color;
    r->material = material;
}

void Hud(bs::Context& ctx) {
    bs::GameObject* canvas = ctx.CreateObject("Canvas");
    canvas->AddComponent<bs::Canvas>();
    auto element = [&](glm::vec2 at, glm::vec2 size) {
        bs::GameObject* o = ctx.CreateObject("E", canvas);
        auto* r = o->AddComponent<bs::UIRect>();
        r->anchorMin = r->anchorMax = glm::vec2(0.0f);
        r->anchoredPosition = at;
        r->sizeDelta = size;
        return o;
    };
    float y = 700;
    for (const char* line : {"00:42", "Stage: 7", "Players: 4 / Props: 300 / Disasters: DFlood"}) {
        auto* t = element({640, y -= 40}, {900, 40})->AddComponent<bs::Text>();
        t->text = line;
        t->alignment = bs::TextAnchor::MiddleCenter;
    }
    element({80, 640}, {96, 96})->AddComponent<bs::Image>()->SetSprite("DFlood/icon");
    element({1200, 660}, {48, 48})->AddComponent<bs::Image>()->SetSprite("Icons/coin");
    element({200, 40}, {300, 24})->AddComponent<bs::Bar>()->SetValue(70, 100);
}

// Puts the characters where they walk to at frame `frame`: each to and fro along its own line.
void Walk(bs::Context& ctx, int frame) {
    int p = 0;
    for (bs::GameObject* body : ctx.Roots()) {
        if (body->Name() != "Character") continue;
        const float t = static_cast<float>(frame) / 60.0f + static_cast<float>(p);
        body->transform().SetPosition(
            {-9.0f + 6 * static_cast<float>(p) + 2 * std::sin(t), 0, -6 + std::cos(t)});
        ++p;
    }
}

// A match scene at 1280 x 720 drawn offscreen, or nullptr without GL.
std::unique_ptr<bs::Context> MatchScene(bool shadows = true) {
    auto ctx = std::make_unique<bs::Context>(bs::ContextOptions{"bench", "", 1});
    bs::render::RenderOptions options;
    options.mode = bs::render::RenderMode::Offscreen;
    if (!bs::render::CreateRenderSystem(*ctx, options)) return nullptr;
    bs::GameObject* cam = ctx->CreateObject("Camera");
    cam->transform().SetPosition({0, 12, -28});
    cam->transform().SetEulerAngles({20, 0, 0});
    cam->AddComponent<bs::Camera>();
    // The sun of the match: shadows on, fog on.
    bs::GameObject* sun = ctx->CreateObject("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<bs::render::DirectionalLight>()->shadows = shadows;
    Mesh(*ctx, nullptr, PrimitiveMesh::Plane, {0, 0, 0}, {6, 1, 6}, {0.4f, 0.6f, 0.3f, 1},
         bs::render::Material::Grass);
    // As on the match's map: the ground takes shadows, but there is nothing beneath it to throw one on.
    ctx->FindObjectOfType<bs::render::MeshRenderer>()->castShadows = false;
    const bs::render::Material kinds[] = {bs::render::Material::Wood, bs::render::Material::Brick,
                                          bs::render::Material::Stone, bs::render::Material::Steel};
    for (int i = 0; i < 300; ++i) {
        glm::vec3 at((i % 15) - 7.0f, 0.5f + static_cast<float>(i / 150), static_cast<float>((i / 15) % 10));
        Mesh(*ctx, nullptr, PrimitiveMesh::Box, at, glm::vec3(1), {0.7f, 0.5f, 0.3f, 1}, kinds[i % 4]);
    }
    for (int p = 0; p < 4; ++p) {
        bs::GameObject* body = ctx->CreateObject("Character");
        body->transform().SetPosition({-9.0f + 6 * p, 0, -6});
        Mesh(*ctx, body, PrimitiveMesh::Capsule, {0, 1, 0}, {0.8f, 0.6f, 0.5f}, {0.2f, 0.3f, 0.8f, 1});
        Mesh(*ctx, body, PrimitiveMesh::Sphere, {0, 1.9f, 0}, glm::vec3(0.5f), {0.9f, 0.75f, 0.6f, 1});
        Mesh(*ctx, body, PrimitiveMesh::Box, {0.5f, 1.1f, 0}, {0.2f, 0.7f, 0.2f}, {0.2f, 0.3f, 0.8f, 1});
        Mesh(*ctx, body, PrimitiveMesh::Box, {-0.5f, 1.1f, 0}, {0.2f, 0.7f, 0.2f}, {0.2f, 0.3f, 0.8f, 1});
    }
    Mesh(*ctx, nullptr, PrimitiveMesh::Grid, {0, 0.6f, 4}, {3, 1, 3}, {0.12f, 0.36f, 0.62f, 0.7f},
         bs::render::Material::Water);  // the flood
    bs::GameObject* smoke = ctx->CreateObject("Smoke");
    smoke->transform().SetPosition({3, 1, 2});
    smoke->AddComponent<bs::render::ParticleEmitter>()->rate = 60;
    Hud(*ctx);
    ctx->RunFor(1.0);
    // The software renderer may still be drawing the frames queued so far.
    ctx->GetSystem<bs::render::RenderSystem>()->WaitForGpu();
    return ctx;
}

void ReportStats(benchmark::State& state, const bs::render::RenderStats& s) {
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["mesh_instances"] = s.meshInstances;
    state.counters["renderer_cpu_ms"] = s.cpuMilliseconds;
    state.counters["shadow_map_redrawn"] = s.shadowMapRedrawn;
}

// The renderer's own work on the CPU before any GL call: finding what each
// camera sees, its matrices and culling.
void BM_SceneCollection(benchmark::State& state) {
    auto ctx = MatchScene();
    if (!ctx) return state.SkipWithError("no offscreen GL");
    auto* cam = ctx->FindObjectOfType<bs::Camera>();
    bs::render::ViewSetup view{cam->ViewMatrix(), cam->ProjectionMatrix(), cam->transform().Position()};
    std::vector<bs::render::DrawItem> items;
    std::vector<bs::render::ParticleBatch> particles;
    for (auto _ : state) {
        bs::render::FrameRenderer::Collect(*ctx, *cam, view, items, particles);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_SceneCollection)->Unit(benchmark::kMicrosecond);

// The renderer's time per frame on the main thread, GL calls included (under
// the software renderer these also do the vertex work of a GPU).
void BM_RendererCpuPerFrame(benchmark::State& state) {
    auto ctx = MatchScene();
    if (!ctx) return state.SkipWithError("no offscreen GL");
    auto* system = ctx->GetSystem<bs::render::RenderSystem>();
    double cpu = 0;
    for (auto _ : state) {
        ctx->Frame(1.0f / 60.0f);
        cpu += system->Stats().cpuMilliseconds;
        state.PauseTiming();
        system->WaitForGpu();  // the GPU's work is measured below, not here
        state.ResumeTiming();
    }
    ReportStats(state, system->Stats());
    state.counters["renderer_cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RendererCpuPerFrame)->Unit(benchmark::kMillisecond);

double ProcessCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A whole frame, the GPU's work included, at 1280 x 720, with shadows (argument 1) or without (0).
// all_threads_cpu_ms adds up the software renderer's threads: the work, whatever the machine's load.
void MeasureFrames(benchmark::State& state, bs::Context& ctx) {
    auto* system = ctx.GetSystem<bs::render::RenderSystem>();
    int frame = 0;
    const double cpuStart = ProcessCpuMilliseconds();
    for (auto _ : state) {
        Walk(ctx, ++frame);
        ctx.Frame(1.0f / 60.0f);
        system->WaitForGpu();
    }
    ReportStats(state, system->Stats());
    state.counters["all_threads_cpu_ms"] =
        (ProcessCpuMilliseconds() - cpuStart) / static_cast<double>(state.iterations());
}

void BM_FrameTime1280x720(benchmark::State& state) {
    const bool shadows = state.range(0) != 0;
    auto ctx = MatchScene(shadows);
    if (!ctx) return state.SkipWithError("no offscreen GL");
    MeasureFrames(state, *ctx);
    state.SetLabel(shadows ? "shadows; before: 17-23 ms" : "no shadows; before: 11.5 ms");
}
BENCHMARK(BM_FrameTime1280x720)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same frame (shadows on) with the world drawn at a share of the screen's resolution, in
// percent, and stretched over it; the interface stays at 1280 x 720. On a loaded 15-core machine
// (LP_NUM_THREADS=2) all threads' work took 26.8 ms a frame at 100%, 24.1 ms at 75% (the smoothed
// stretch costs the software renderer most of what the smaller picture saves) and 14.6 ms at 50%.
void BM_FrameTimeAtRenderScale(benchmark::State& state) {
    auto ctx = MatchScene(true);
    if (!ctx) return state.SkipWithError("no offscreen GL");
    bs::render::Settings(*ctx).renderScale = static_cast<float>(state.range(0)) / 100.0f;
    MeasureFrames(state, *ctx);
}
BENCHMARK(BM_FrameTimeAtRenderScale)->Arg(100)->Arg(75)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
