// brickstorm: the game client.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>

#include "platform/engine/Context.h"

namespace {

struct Options {
    bool headless = false;
    std::string scene = "Gameplay";
    double seconds = 0;  // 0: until the game quits
    float timeScale = 1.0f;
    uint64_t seed = 0;
    std::string logLevel = "info";
    std::string assets = BRICKSTORM_ASSETS;
};

// Headless runs step a virtual clock as fast as the CPU allows when a length is given.
void RunHeadless(bs::Context& ctx, const Options& o) {
    constexpr float kFrame = 1.0f / 60.0f;
    if (o.seconds > 0) {
        ctx.RunFor(o.seconds, kFrame);
        return;
    }
    auto next = std::chrono::steady_clock::now();
    while (!ctx.QuitRequested()) {
        ctx.Frame(kFrame);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Brickstorm"};
    app.add_flag("--headless", o.headless, "run without a window");
    app.add_option("--scene", o.scene, "scene to start in");
    app.add_option("--seconds", o.seconds, "run this many seconds of game time, then exit");
    app.add_option("--time-scale", o.timeScale, "game time runs this many times faster");
    app.add_option("--seed", o.seed, "seed of the random source (0: random)");
    app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off");
    app.add_option("--assets", o.assets, "folder holding scenes/ and templates/");
    CLI11_PARSE(app, argc, argv);

    bs::SetDefaultLogLevel(bs::ParseLogLevel(o.logLevel));
    bs::Context ctx(bs::ContextOptions{"brickstorm", o.assets, o.seed});
    ctx.time().SetTimeScale(o.timeScale);
    if (!ctx.LoadSceneNow(o.scene)) {
        std::fprintf(stderr, "brickstorm: the scene \"%s\" could not be loaded (see the log above)\n",
                     o.scene.c_str());
        return 1;
    }
    ctx.log().Info("scene \"" + o.scene + "\" running" + (o.headless ? " headless" : ""));
    RunHeadless(ctx, o);
    ctx.log().Info("stopped after " + std::to_string(ctx.time().Now()) + " s of game time");
    return 0;
}
