// brickstorm-server: the room server (lobby, rooms, relay of remote calls and state streams).

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "server/EnetServer.h"
#include "server/ServerCore.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) { gStop = true; }

spdlog::level::level_enum ToSpdlog(bs::server::LogLevel level) {
    switch (level) {
        case bs::server::LogLevel::Debug: return spdlog::level::debug;
        case bs::server::LogLevel::Info: return spdlog::level::info;
        case bs::server::LogLevel::Warn: return spdlog::level::warn;
        case bs::server::LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

int main(int argc, char** argv) {
    bs::server::EnetServerOptions net;
    bs::server::ServerConfig config;
    std::string logLevel = "info";
    CLI::App app{"Brickstorm room server"};
    app.add_option("--bind", net.bindAddress, "address to listen on")->capture_default_str();
    app.add_option("--port", net.port, "UDP port to listen on")->capture_default_str();
    app.add_option("--max-rooms", config.maxRooms, "most rooms open at once")->capture_default_str();
    app.add_option("--max-peers", net.maxPeers, "most connections at once (ENet allows 4095)")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    spdlog::set_level(spdlog::level::from_str(logLevel));
    auto log = [](bs::server::LogLevel level, const std::string& text) { spdlog::log(ToSpdlog(level), text); };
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
    // Service returns as soon as traffic arrives, so the wait costs no latency; it only bounds
    // how late a stop request or a room list update is noticed.
    constexpr uint32_t kWaitMs = 5;
    while (!gStop) server.Service(kWaitMs, std::chrono::duration<double>(Clock::now() - start).count());
    spdlog::info("stopping: {} players, {} rooms", core.Stats().peers, core.Stats().rooms);
    server.Stop();
    return 0;
}
