// What the main menu at rest costs the processor: the real menu scene, connected to an in-process
// room server, in a real SDL window (the display of $DISPLAY, or SDL's display-less driver without
// one), played at 60 frames a second in real time as on a phone, with and without leaving
// unchanged frames undrawn. The process's CPU time includes the software renderer's threads, which
// are most of it under Mesa's llvmpipe.
//
//   bench_idle [SECONDS]     (default 5 s measured per case, after 3 s to settle)
//
// Measured on a shared 15-core machine under llvmpipe at 1280x720 (see the commit that added it).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "economy/LocalProfile.h"
#include "economy/SharedPrefsManager.h"
#include "platform/client/ClientSystems.h"
#include "platform/engine/Context.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/Network.h"
#include "platform/render/RenderSystem.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Result {
    double cpuShare = 0;  // of one core
    int64_t drawn = 0, skipped = 0;
};

Result Measure(bool skipUnchanged, double seconds, const std::filesystem::path& profile) {
    bs::net::LoopbackServer server;
    bs::ClientSetup setup;
    setup.name = "menu";
    setup.assetsDir = BRICKSTORM_ASSETS;
    setup.seed = 1;
    setup.transport = server.NewTransport();
    auto ctx = bs::MakeClient(std::move(setup));
    LocalProfile::Start(*ctx, profile);
    SharedPrefsManager::Nickname(*ctx, "Bench");
    ctx->screen().width = 1280;
    ctx->screen().height = 720;
    bs::render::RenderOptions options;
    options.skipUnchangedFrames = skipUnchanged;
    auto* window = bs::render::CreateRenderSystem(*ctx, options);
    if (!window || !ctx->LoadSceneNow("MainMenu")) {
        std::fprintf(stderr, "bench_idle: no window could be opened\n");
        std::exit(1);
    }
    auto next = std::chrono::steady_clock::now();
    auto frame = [&] {
        server.Step();
        ctx->Frame(kFrame);
        server.Step();
        server.Advance(kFrame);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    };
    for (int i = 0; i < 180; ++i) frame();  // connect, join the lobby, the entrance animations
    if (!bs::net::Network::Of(*ctx)->InLobby()) std::fprintf(stderr, "bench_idle: the menu is not in the lobby\n");
    window->WaitForGpu();
    const int64_t drawn = window->FramesDrawn(), skipped = window->FramesSkipped();
    const double cpu = ProcessCpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame();
    window->WaitForGpu();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    return {(ProcessCpuSeconds() - cpu) / elapsed, window->FramesDrawn() - drawn, window->FramesSkipped() - skipped};
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto folder = std::filesystem::temp_directory_path() / ("bench-idle-" + std::to_string(getpid()));
    std::printf("the main menu at rest, 1280x720, 60 frames a second for %.0f s\n", seconds);
    std::printf("%-34s %10s %8s %8s\n", "", "cpu (core)", "drawn", "skipped");
    for (bool skip : {false, true}) {
        const Result r = Measure(skip, seconds, folder / (skip ? "a" : "b"));
        std::printf("%-34s %9.0f%% %8lld %8lld\n", skip ? "unchanged frames left undrawn" : "every frame drawn",
                    r.cpuShare * 100, static_cast<long long>(r.drawn), static_cast<long long>(r.skipped));
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
