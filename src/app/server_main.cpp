// brickstorm-server: the room server (lobby, rooms, relay of remote calls and state streams).

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "server/EnetServer.h"
#include "server/ServerCore.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) {
    gStop = true;
}

spdlog::level::level_enum ToSpdlog(bs::server::LogLevel level) {
    switch (level) {
        case bs::server::LogLevel::Debug:
            return spdlog::level::debug;
        case bs::server::LogLevel::Info:
            return spdlog::level::info;
        case bs::server::LogLevel::Warn:
            return spdlog::level::warn;
        case bs::server::LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

int main(int argc, char** argv) {
    bs::server::EnetServerOptions net;
    bs::server::ServerConfig config;
    std::string logLevel = "info";
    double tickMs = 1.0;
    CLI::App app{"Brickstorm room server"};
    app.add_option("--bind", net.bindAddress, "address to listen on")->capture_default_str();
    app.add_option("--port", net.port, "UDP port to listen on")->capture_default_str();
    app.add_option("--max-rooms", config.maxRooms, "most rooms open at once")->capture_default_str();
    app.add_option("--max-peers", net.maxPeers, "most connections at once (ENet allows 4095)")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    app.add_option("--tick-ms", tickMs, "shortest service tick; what arrives within one is batched (0: none)")
        ->check(CLI::Range(0.0, 50.0))
        ->capture_default_str();
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    spdlog::set_level(spdlog::level::from_str(logLevel));
    auto log = [](bs::server::LogLevel level, const std::string& text) {
        spdlog::log(ToSpdlog(level), text);
    };
    bs::server::ServerCore core(config, log);
    bs::server::EnetServer server(core, log);
    std::string error;
    if (!server.Start(net, error)) {
        spdlog::error("brickstorm-server: {}", error);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Service returns as soon as traffic arrives; the wait only bounds how late a stop request or
    // a room list update is noticed. A busy server then rests out the tick, so everything bound
    // for one player in that time leaves in one datagram and the server does its fixed per-pass
    // work (ENet walks every peer slot) once per tick instead of once per datagram.
    constexpr uint32_t kWaitMs = 5;
    const auto tick =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(tickMs));
    while (!gStop) {
        const Clock::time_point tickStart = Clock::now();
        server.Service(kWaitMs, std::chrono::duration<double>(tickStart - start).count());
        std::this_thread::sleep_until(tickStart + tick);
    }
    spdlog::info("stopping: {} players, {} rooms", core.Stats().peers, core.Stats().rooms);
    server.Stop();
    return 0;
}
