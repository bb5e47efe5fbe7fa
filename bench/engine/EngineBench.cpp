// Per-frame dispatch cost and template instantiation cost of the engine core.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

namespace {

class Spinner : public bs::Component {
public:
    float angle = 0;
    // A single float addition, so nearly all the time measured by FrameDispatch is the engine's
    // dispatch.
    void OnFrame() override { angle += 0.5f; }
};
BS_COMPONENT(Spinner, [](bs::TypeBuilder<Spinner>& t) { t.Field("angle", &Spinner::angle); });

void FrameDispatch(benchmark::State& state) {
    bs::Context ctx(bs::ContextOptions{"bench", "", 1});
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) ctx.CreateObject("o")->AddComponent<Spinner>();
    // One untimed frame, so that work done only on the first frame after creation stays out of the
    // loop.
    ctx.Frame(0.0f);
    for (auto _ : state) ctx.Frame(0.0f);
    // Components per second; its inverse is the cost of one frame callback.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(FrameDispatch)->Arg(10000);

// Writes a root with nine children, ten objects with a Spinner each, and returns the assets
// folder. An existing file is overwritten, so calling it again is harmless. The stream closes as
// the function returns, before the caller's context can read the file.
std::string WriteTemplate() {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "brickstorm-bench-assets";
    fs::create_directories(dir / "templates");
    std::ofstream out(dir / "templates" / "ten.json");
    out << R"({ "name": "ten", "components": [ { "type": "Spinner", "angle": 1 } ], "children": [)";
    // The comma goes before each child except the first, which keeps the list valid JSON.
    for (int i = 0; i < 9; ++i)
        out << (i ? "," : "") << R"({ "name": "c)" << i << R"(", "position": [1, 2, 3], "components": [ { "type": "Spinner" } ] })";
    out << "] }";
    return dir.string();
}

void InstantiateTemplate(benchmark::State& state) {
    bs::Context ctx(bs::ContextOptions{"bench", WriteTemplate(), 1});
    ctx.Destroy(ctx.Instantiate("ten"));  // parse once
    ctx.Frame(0.0f);
    for (auto _ : state) {
        bs::GameObject* o = ctx.Instantiate("ten");
        benchmark::DoNotOptimize(o);
        // Removal is left out of the timing, yet done in every pass so that instances do not pile
        // up.
        state.PauseTiming();
        ctx.Destroy(o);
        ctx.Frame(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(InstantiateTemplate);

}  // namespace

BENCHMARK_MAIN();
