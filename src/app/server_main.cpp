// brickstorm-server: the room server (lobby, rooms, relay of remote calls and state streams).

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "cluster/ClusterDirectory.h"
#include "ops/JsonLogFormatter.h"
#include "ops/MetricsText.h"
#include "ops/OperatorEndpoint.h"
#include "server/LoopMetrics.h"
#include "server/RoomDirectory.h"
#include "server/ServerData.h"
#include "server/ServiceLoops.h"

namespace {

// SIGTERM drains, a second one stops at once; SIGINT stops at once.
std::atomic<int> gTerms{0};
// The handlers only change these atomics, and ServeUntilStopped polls them about every 50 ms.
// Logging or locking inside a signal handler could deadlock with the code it interrupted.
std::atomic<bool> gInterrupted{false};

// Counts instead of setting a flag, because the number matters: the first signal starts the drain,
// the second ends the serving loop.
void OnTerm(int) {
    gTerms.fetch_add(1);
}

void OnInterrupt(int) {
    gInterrupted = true;
}

// The host is kept as text and not resolved here; a name that does not exist shows up only when
// something tries to use it.
struct HostPort {
    std::string host;
    uint16_t port = 0;
};

// "HOST:PORT" with a port of 0 (any free one) to 65535.
std::optional<HostPort> ParseEndpoint(const std::string& text) {
    // The last colon splits the text, so colons in the host survive: "a:b:80" gives host "a:b" and
    // port 80. A text without a host, such as ":80", is refused.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    unsigned port = 0;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(text.data() + colon + 1, last, port);
    // An empty port fails in from_chars, "80x" leaves end short of last, and 70000 fits an
    // unsigned but not a port. The range has to be checked before the cast to 16 bits, which would
    // silently wrap it to 4464.
    if (ec != std::errc() || end != last || port > 65535) return std::nullopt;
    return HostPort{text.substr(0, colon), static_cast<uint16_t>(port)};
}

// Serves until SIGINT or SIGTERM; after a SIGTERM drains until the rooms are empty, drainSeconds
// pass or a second SIGTERM comes.
void ServeUntilStopped(bs::server::ServiceLoops& server, double drainSeconds) {
    using Clock = std::chrono::steady_clock;
    // Empty until the first SIGTERM is noticed, then fixed, so the drain starts only once. The
    // steady clock keeps a change of the system time from shortening or stretching it.
    std::optional<Clock::time_point> drainingSince;
    // Two SIGTERMs that arrive between two polls take the count from 0 to 2 and end the loop
    // without any drain.
    while (!gInterrupted && gTerms < 2) {
        if (gTerms == 1 && !drainingSince) {
            drainingSince = Clock::now();
            server.Drain();
            spdlog::info("draining: rooms playing on: {}, for at most {} s; a second SIGTERM stops at once",
                         server.Rooms(), drainSeconds);
        }
        if (drainingSince) {
            // Both have to hold: a room count of zero does not end the wait until Drained()
            // agrees. This comes before the deadline, so with --drain-seconds 0 a server that is
            // already empty leaves by this way and not with the warning.
            if (server.Drained() && server.Rooms() == 0) {
                spdlog::info("drained: every room is empty");
                return;
            }
            // With a drain time of 0 this is true in the same pass that began the drain.
            if (Clock::now() - *drainingSince >= std::chrono::duration<double>(drainSeconds)) {
                spdlog::warn("drain time over: stopping with rooms still playing: {}", server.Rooms());
                return;
            }
        }
        // Bounds how late a signal, an emptied room or the deadline is noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reached only when the loop condition fails, that is on SIGINT or a second SIGTERM; both ends
    // of a drain return above.
    spdlog::info("stopping at once");
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added level. The return after it covers a value outside the enum and logs it as info.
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

// Works in stages: flags, log setup, data files, cluster, signals, service loops, metrics
// endpoint. Each setup error after parsing logs one line and returns 1. What can be checked
// without opening a port is checked first, so a typing error never leaves a half-started server
// behind.
int main(int argc, char** argv) {
    bs::server::ServiceLoopsOptions loops;
    // A reference into loops: what the options below write to net reaches server.Start through
    // loops.
    bs::server::EnetServerOptions& net = loops.net;
    bs::server::ServerConfig config;
    std::string logLevel = "info";
    // Kept apart from config.maxRooms, because the flag counts rooms of the whole server while
    // config holds the share of one loop, worked out after parsing.
    size_t maxRooms = config.maxRooms;
    // hardware_concurrency may return 0 when the count is unknown, which the clamp turns into 1;
    // 32 cores give 8. Only this default is capped at 8, the flag itself goes up to 64.
    loops.loops = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    // BRICKSTORM_SERVER_DATA has to be a string literal, since it is joined with the file name at
    // compile time.
    std::string reservedFile = BRICKSTORM_SERVER_DATA "/reserved-templates.txt";
    std::string memberFile = BRICKSTORM_SERVER_DATA "/member-templates.txt";
    std::string replacingFile = BRICKSTORM_SERVER_DATA "/replacing-calls.txt";
    std::string metricsAt;
    double drainSeconds = 600;
    std::string logFormat = "text";
    bool printConfig = false;
    CLI::App app{"Brickstorm room server"};
    // The empty default name means that no file is read unless --config is given. A flag on the
    // command line wins over the same setting in the file.
    app.set_config("--config", "",
                   "read flags from this file (NAME = VALUE lines, as --print-config writes)");
    // A misspelt setting is an error, not a setting silently left at its default.
    app.allow_config_extras(CLI::config_extras_mode::error);
    // Not configurable, so the flag is neither written to the printed file nor accepted from it; a
    // server started with that file would otherwise print and exit again.
    app.add_flag("--print-config", printConfig, "print the configuration in force (file and flags) and exit")
        ->configurable(false);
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
    app.add_option("--max-handshakes", net.maxHandshakes,
                   "most connections in their handshake per loop; the oldest go first")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    app.add_option("--handshake-seconds", net.handshakeSeconds,
                   "how long a connection request waits for its handshake to finish")
        ->check(CLI::Range(0.1, 30.0))
        ->capture_default_str();
    // The flag counts in KB and the option in bytes, so this local stands in during parsing and is
    // multiplied back afterwards. A default that is not a multiple of 1024 would lose its
    // remainder on the way, even when the flag is not given.
    size_t maxQueuedKb = net.maxQueuedBytesPerPeer / 1024;
    app.add_option("--max-queued-kb", maxQueuedKb,
                   "most KB waiting for one player before it is dropped as too far behind")
        ->check(CLI::Range(16, 1024 * 1024))
        ->capture_default_str();
    app.add_option("--max-rooms-per-address", config.maxRoomsPerAddress,
                   "most rooms of one loop made from one IP address")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--tick-ms", loops.tickMs,
                   "shortest service tick; what arrives within one is batched (0: none)")
        ->check(CLI::Range(0.0, 50.0))
        ->capture_default_str();
    // Empty means a server of its own; publicAddress is then never looked at.
    std::string redis;
    std::string publicAddress;
    app.add_option(
        "--redis", redis,
        "HOST:PORT of the Redis server that joins this node to a cluster (default: a server of its own)");
    app.add_option("--public-address", publicAddress,
                   "HOST:PORT under which players reach this node's first loop (with --redis; default: "
                   "--bind and --port)");
    app.add_option("--player-ttl", config.playerTtl,
                   "seconds a player who lost its connection keeps its seat for a rejoin (0: none)")
        ->check(CLI::Range(0.0, 3600.0))
        ->capture_default_str();
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}))
        ->capture_default_str();
    app.add_option("--log-format", logFormat, "text, or json: one JSON object a line")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    app.add_option("--metrics", metricsAt,
                   "HOST:PORT of an HTTP endpoint with /metrics (Prometheus) and /healthz (default: none)");
    app.add_option("--drain-seconds", drainSeconds,
                   "after SIGTERM, how long rooms may play on before the server stops anyway")
        ->check(CLI::Range(0.0, 86400.0))
        ->capture_default_str();
    app.add_option("--replacing-calls", replacingFile,
                   "buffered calls that replace earlier ones for late joiners")
        ->capture_default_str();
    app.add_option("--reserved-templates", reservedFile,
                   "templates that only a room's master client may create")
        ->capture_default_str();
    app.add_option("--member-templates", memberFile,
                   "templates that every member of a room may create (all others are refused)")
        ->capture_default_str();
    // This macro returns from main by itself on a parse error, and also after --help, with the
    // exit code CLI11 chooses.
    CLI11_PARSE(app, argc, argv);
    if (printConfig) {
        // The two arguments ask for defaults and descriptions as well, so the output is a complete
        // file to edit and pass to --config.
        std::cout << app.config_to_str(true, true);
        return 0;
    }

    // Comes before anything that can log, so that the setup errors below are already written in
    // the chosen format.
    if (logFormat == "json") spdlog::set_formatter(std::make_unique<bs::ops::JsonLogFormatter>());
    net.maxQueuedBytesPerPeer = maxQueuedKb * 1024;
    // from_str answers an unknown name with "off", which would silence the server; the IsMember
    // check on the flag keeps such names from getting here.
    spdlog::set_level(spdlog::level::from_str(logLevel));
    std::optional<HostPort> metricsEndpoint;
    // Parsed long before the endpoint starts, so that a malformed address stops the server before
    // any player can connect.
    if (!metricsAt.empty()) {
        metricsEndpoint = ParseEndpoint(metricsAt);
        if (!metricsEndpoint) {
            spdlog::error("brickstorm-server: --metrics wants HOST:PORT, not '{}'", metricsAt);
            return 1;
        }
    }
    std::string error;
    auto reserved = bs::server::ReadReservedTemplates(reservedFile, error);
    if (!reserved) {
        spdlog::error("brickstorm-server: {}", error);
        return 1;
    }
    config.reservedTemplates = std::move(*reserved);
    // Stored as it comes and tested in place, while the other two results are tested first and
    // then unwrapped into config.
    config.memberTemplates = bs::server::ReadMemberTemplates(memberFile, error);
    if (!config.memberTemplates) {
        spdlog::error("brickstorm-server: {}", error);
        return 1;
    }
    auto replacing = bs::server::ReadReplacingCalls(replacingFile, error);
    if (!replacing) {
        spdlog::error("brickstorm-server: {}", error);
        return 1;
    }
    config.replacingCalls = std::move(*replacing);
    // Captures nothing, so copies can be handed to the loops and to the cluster directory without
    // any lifetime to watch. The text goes in as the message and not as a format string, so braces
    // in it are left alone.
    auto log = [](bs::server::LogLevel level, const std::string& text) {
        spdlog::log(ToSpdlog(level), text);
    };
    // The share is rounded up: 100 rooms on 8 loops give 107 / 8 = 13 for each loop, 104 together.
    // Rounding down would give 3 rooms on 8 loops a share of 0.
    config.maxRooms = (maxRooms + loops.loops - 1) / loops.loops;
    // Stays empty without --redis and is passed to the loops like that.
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
            // The default public address is built from --bind and --port, so both must be
            // something a player can connect to. The wildcard address is not, and port 0 is only
            // decided when the socket is bound.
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
        // Everything is captured by value, because the factory is used after this block has ended
        // and its locals are gone. Each call makes a new directory.
        makeDirectory = [cluster, publicHost, publicPort, log] {
            return std::make_unique<bs::cluster::ClusterDirectory>(cluster, publicHost, publicPort, log);
        };
        spdlog::info("joining the cluster of Redis at {} as {}", redis, publicAddress);
    }
    // The signals are ours before the first loop says it listens: a SIGTERM sent as soon as the
    // port is announced drains the server instead of killing it.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnTerm);
    bs::server::ServiceLoops server(config, log, makeDirectory);
    if (!server.Start(loops, error)) {
        spdlog::error("brickstorm-server: {}", error);
        return 1;
    }
    // Both callbacks refer to server, so the endpoint must not outlive it; being declared later,
    // it is destroyed first. It is built even without --metrics but then never started.
    bs::ops::OperatorEndpoint endpoint(
        {[&server] {
             return bs::ops::MetricsText({server.Metrics(), server.Draining(), server.Directory()});
         },
         [&server] { return server.Draining(); }});
    if (metricsEndpoint) {
        if (!endpoint.Start(metricsEndpoint->host, metricsEndpoint->port, error)) {
            spdlog::error("brickstorm-server: {}", error);
            return 1;
        }
        // The port is asked from the endpoint and not taken from the flag, which may be 0 for any
        // free one.
        spdlog::info("metrics on {}:{}", metricsEndpoint->host, endpoint.Port());
    }
    // Holds the main thread here until a signal or the end of a drain.
    ServeUntilStopped(server, drainSeconds);
    server.Stop();
    endpoint.Stop();
    // Read after Stop so that the totals include what was relayed during the drain. The exit code
    // is 0 for a finished drain, a drain that ran out of time and an interrupt alike.
    const bs::server::ServerStats stats = server.Stats();
    spdlog::info("stopped after relaying {} messages; {} requests handed over between {} loops",
                 stats.relayedMessages, stats.handOvers, loops.loops);
    return 0;
}
