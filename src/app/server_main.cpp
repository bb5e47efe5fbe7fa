// brickstorm-server: the room server (lobby, rooms, relay of remote calls and state streams).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "cluster/ClusterDirectory.h"
#include "server/ServerData.h"
#include "server/ServiceLoops.h"

namespace {

// Runs the room server as one process: options are read, two data files loaded, an optional
// cluster directory prepared, then the service loops run until a signal asks for the end. Whatever
// can be wrong with the files and addresses is checked before Start, and each such failure logs
// its reason and returns 1. The signal handler and the main thread share just this flag, which
// main polls while the loops work. Stop comes before the closing statistics.
std::atomic<bool> gStop{false};

// A signal can interrupt code that holds a lock, so the handler only stores the flag; logging or
// stopping the server from here could deadlock.
void OnSignal(int) {
    gStop = true;
}

// The switch has no default, so a compiler can warn when a new LogLevel is left unmapped. The last
// return covers values outside the enumerators.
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
    bs::server::ServiceLoopsOptions loops;
    // A reference into loops, so --bind, --port and --max-peers-per-address reach Start together
    // with the loop options.
    bs::server::EnetServerOptions& net = loops.net;
    bs::server::ServerConfig config;
    std::string logLevel = "info";
    // Holds the total for the whole process, starting from the config's default. It is divided
    // into a share per loop only after parsing, when the number of loops is final.
    size_t maxRooms = config.maxRooms;
    // hardware_concurrency may report 0 when the count is unknown; the clamp turns that into one
    // loop. The cap of 8 binds this default only, as --threads goes up to 64.
    loops.loops = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::string reservedFile = BRICKSTORM_SERVER_DATA "/reserved-templates.txt";
    std::string replacingFile = BRICKSTORM_SERVER_DATA "/replacing-calls.txt";
    CLI::App app{"Brickstorm room server"};
    app.add_option("--bind", net.bindAddress, "address to listen on")->capture_default_str();
    app.add_option("--port", net.port, "UDP port of the first service loop; loop i listens on port + i")
        ->capture_default_str();
    app.add_option("--threads", loops.loops,
                   "service loops, one thread and socket each (default: cores, at most 8)")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    app.add_option("--max-rooms", maxRooms, "most rooms open at once, on all loops together")
        ->capture_default_str();
    app.add_option("--max-peers", config.maxPeers, "most players per loop (one ENet host holds 4095 peers)")
        ->check(CLI::Range(1, 4079))
        ->capture_default_str();
    app.add_option("--max-peers-per-address", net.peersPerAddress, "most connections from one IP address")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    app.add_option("--tick-ms", loops.tickMs,
                   "shortest service tick; what arrives within one is batched (0: none)")
        ->check(CLI::Range(0.0, 50.0))
        ->capture_default_str();
    std::string redis;
    std::string publicAddress;
    app.add_option(
        "--redis", redis,
        "HOST:PORT of the Redis server that joins this node to a cluster (default: a server of its own)");
    app.add_option("--public-address", publicAddress,
                   "HOST:PORT under which players reach this node's first loop (with --redis; default: "
                   "--bind and --port)");
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}))
        ->capture_default_str();
    app.add_option("--replacing-calls", replacingFile,
                   "buffered calls that replace earlier ones for late joiners")
        ->capture_default_str();
    app.add_option("--reserved-templates", reservedFile,
                   "templates that only a room's master client may create")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    // from_str turns an unknown name into "off", which would silence the errors below; the
    // IsMember check on the option keeps such names out.
    spdlog::set_level(spdlog::level::from_str(logLevel));
    std::string error;
    // An unreadable list stops the start instead of leaving the server to run with no reserved
    // templates. The reader puts the reason in error, which later steps reuse.
    auto reserved = bs::server::ReadReservedTemplates(reservedFile, error);
    if (!reserved) {
        spdlog::error("brickstorm-server: {}", error);
        return 1;
    }
    config.reservedTemplates = std::move(*reserved);
    auto replacing = bs::server::ReadReplacingCalls(replacingFile, error);
    if (!replacing) {
        spdlog::error("brickstorm-server: {}", error);
        return 1;
    }
    config.replacingCalls = std::move(*replacing);
    // The text is passed as a finished message, not as a format string, so braces in it are
    // printed as they are.
    auto log = [](bs::server::LogLevel level, const std::string& text) {
        spdlog::log(ToSpdlog(level), text);
    };
    // Rounds up, so a small total still gives every loop a room: 3 rooms on 8 loops is (3 + 7) / 8
    // = 1 each, and 10 rooms on 4 loops is 13 / 4 = 3 each. The loop count is at least 1 by the
    // clamp and the option's range.
    config.maxRooms = (maxRooms + loops.loops - 1) / loops.loops;
    // Stays empty without --redis, and is passed on that way for a server of its own.
    bs::server::DirectoryFactory makeDirectory;
    if (!redis.empty()) {
        bs::cluster::DirectoryConfig cluster;
        const auto redisAt = bs::cluster::ParseHostPort(redis);
        if (!redisAt) {
            spdlog::error("brickstorm-server: --redis wants HOST:PORT, not '{}'", redis);
            return 1;
        }
        cluster.redis.host = redisAt->host;
        cluster.redis.port = redisAt->port;
        if (publicAddress.empty()) {
            if (net.bindAddress == "0.0.0.0" || net.port == 0) {
                spdlog::error(
                    "brickstorm-server: --redis needs --public-address when binding to any address or port");
                return 1;
            }
            publicAddress = net.bindAddress + ":" + std::to_string(net.port);
        }
        const auto publicAt = bs::cluster::ParseHostPort(publicAddress);
        if (!publicAt) {
            spdlog::error("brickstorm-server: --public-address wants HOST:PORT, not '{}'", publicAddress);
            return 1;
        }
        const std::string publicHost = publicAt->host;
        const uint16_t publicPort = publicAt->port;
        cluster.publicAddress = publicAddress;
        // Captures by value because cluster and the address parts go out of scope with this block,
        // while the factory is called later. Each call builds a separate directory, owned by the
        // caller.
        makeDirectory = [cluster, publicHost, publicPort, log] {
            return std::make_unique<bs::cluster::ClusterDirectory>(cluster, publicHost, publicPort, log);
        };
        spdlog::info("joining the cluster of Redis at {} as {}", redis, publicAddress);
    }
    bs::server::ServiceLoops server(config, log, makeDirectory);
    if (!server.Start(loops, error)) {
        spdlog::error("brickstorm-server: {}", error);
        return 1;
    }
    // Installed once the loops are up; an interrupt before this point takes the default action and
    // ends the process. The polling below notices the flag within about 50 ms.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    const bs::server::ServerStats stats = server.Stats();
    spdlog::info("stopped after relaying {} messages; {} requests handed over between {} loops",
                 stats.relayedMessages, stats.handOvers, loops.loops);
    return 0;
}
