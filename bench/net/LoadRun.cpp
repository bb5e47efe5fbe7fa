#include "LoadRun.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "protocol/MessageCodec.h"

namespace bs::bench {

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kEpoch = Clock::now();

double Seconds() {
    return std::chrono::duration<double>(Clock::now() - kEpoch).count();
}

double Percentile(std::vector<int32_t>& v, double p) {
    if (v.empty()) return 0;
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return v[i] / 1000.0;
}

proto::TrafficCounters Minus(const proto::TrafficCounters& a, const proto::TrafficCounters& b) {
    return {a.bytesSent - b.bytesSent, a.bytesReceived - b.bytesReceived, a.packetsSent - b.packetsSent,
            a.packetsReceived - b.packetsReceived};
}

// Everything one load thread measured.
struct ThreadTally {
    uint64_t sent = 0;
    uint64_t states = 0;
    uint64_t calls = 0;
    std::vector<int32_t> latency;
    proto::TrafficCounters atStart, atEnd;
    int players = 0;
};

void RunThread(const LoadOptions& o, uint16_t port, std::unique_ptr<Fleet> fleet, std::atomic<int>& ready,
               const std::atomic<double>& windowStart, ThreadTally& tally, std::atomic<bool>& failed) {
    fleet->Start(port);
    const double joinDeadline = Seconds() + 60;
    while (!fleet->Ready()) {
        fleet->Pump([](int32_t, bool) {});
        if (Seconds() > joinDeadline) {
            failed = true;
            break;
        }
    }
    ++ready;
    while (windowStart.load() == 0) fleet->Pump([](int32_t, bool) {});
    const size_t n = fleet->Clients();
    tally.players = static_cast<int>(n);
    const double start = windowStart.load();
    const double measureFrom = start + o.warmup, end = measureFrom + o.seconds;
    // Clients start out of phase with each other, as real players do.
    std::vector<double> nextState(n), nextCall(n);
    for (size_t i = 0; i < n; ++i) {
        nextState[i] = start + (static_cast<double>(i % 97) / 97.0) / o.stateHz;
        nextCall[i] = start + (static_cast<double>(i % 89) / 89.0) / o.callHz;
    }
    bool measuring = false;
    for (double now = Seconds(); now < end; now = Seconds()) {
        if (!measuring && now >= measureFrom) {
            measuring = true;
            tally.atStart = fleet->Traffic();
        }
        for (size_t i = 0; i < n; ++i) {
            if (now >= nextState[i]) {
                fleet->SendState(i, StampNow());
                nextState[i] += 1.0 / o.stateHz;
                tally.sent += measuring;
            }
            if (now >= nextCall[i]) {
                fleet->SendCall(i, StampNow());
                nextCall[i] += 1.0 / o.callHz;
                tally.sent += measuring;
            }
        }
        fleet->Pump([&](int32_t stamp, bool isState) {
            if (!measuring) return;
            if (isState) {
                ++tally.states;
                tally.latency.push_back(StampNow() - stamp);
            } else {
                ++tally.calls;
            }
        });
    }
    tally.atEnd = fleet->Traffic();
}

}  // namespace

int32_t StampNow() {
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kEpoch).count() & 0x7FFFFFFF);
}

ServerProcess::ServerProcess(const std::string& path, const std::vector<std::string>& args) {
    pid_ = fork();
    if (pid_ == 0) {
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        std::perror(path.c_str());
        _exit(127);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

double ServerProcess::CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Fields after the command name (which may hold spaces): utime and stime are the 12th and 13th.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i >= 12) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ServerProcess::RssKb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

uint16_t FreeUdpPort() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

LoadResult RunLoad(const std::string& name, const LoadOptions& o, uint16_t port, const ServerProcess& server,
                   const FleetFactory& factory) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the server bind
    LoadResult r;
    r.name = name;
    r.serverRssKbIdle = server.RssKb();
    std::atomic<int> ready{0};
    std::atomic<double> windowStart{0};
    std::atomic<bool> failed{false};
    std::vector<ThreadTally> tallies(static_cast<size_t>(o.threads));
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t) {
        const int first = o.rooms * t / o.threads, last = o.rooms * (t + 1) / o.threads;
        threads.emplace_back(RunThread, std::cref(o), port, factory(first, last - first), std::ref(ready),
                             std::cref(windowStart), std::ref(tallies[static_cast<size_t>(t)]),
                             std::ref(failed));
    }
    while (ready.load() < o.threads) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.serverRssKbLoaded = server.RssKb();
    windowStart = Seconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
    const double cpuBefore = server.CpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    r.serverCpuSeconds = server.CpuSeconds() - cpuBefore;
    for (auto& t : threads) t.join();
    for (ThreadTally& t : tallies) {
        r.players += t.players;
        r.sent += t.sent;
        r.statesReceived += t.states;
        r.callsReceived += t.calls;
        r.latencyUs.insert(r.latencyUs.end(), t.latency.begin(), t.latency.end());
        const proto::TrafficCounters d = Minus(t.atEnd, t.atStart);
        r.clients.bytesSent += d.bytesSent;
        r.clients.bytesReceived += d.bytesReceived;
        r.clients.packetsSent += d.packetsSent;
        r.clients.packetsReceived += d.packetsReceived;
    }
    r.seconds = o.seconds;
    r.ok = !failed;
    return r;
}

void PrintResults(const LoadOptions& o, const LoadResult& ours, const LoadResult& raw) {
    struct Row {
        double relayedPerSecond, sendRate, delivered, cpuUsPerMessage, p50, p99, upPerPlayer, downPerPlayer,
            rssPerPlayerKb;
    };
    auto row = [&o](LoadResult r) {
        const double relayed = static_cast<double>(r.statesReceived + r.callsReceived);
        const double perPlayer = r.players * r.seconds;
        // How much of the planned rate the clients managed to send, and how much of what they
        // sent reached the three others of their room.
        const double planned = perPlayer * (o.stateHz + o.callHz);
        return Row{relayed / r.seconds,
                   planned > 0 ? 100 * static_cast<double>(r.sent) / planned : 0,
                   r.sent > 0 ? 100 * relayed / (3.0 * static_cast<double>(r.sent)) : 0,
                   relayed > 0 ? r.serverCpuSeconds * 1e6 / relayed : 0,
                   Percentile(r.latencyUs, 0.50),
                   Percentile(r.latencyUs, 0.99),
                   static_cast<double>(r.clients.bytesSent) / perPlayer,
                   static_cast<double>(r.clients.bytesReceived) / perPlayer,
                   r.players ? static_cast<double>(r.serverRssKbLoaded - r.serverRssKbIdle) / r.players : 0};
    };
    const Row a = row(ours), b = row(raw);
    std::printf("\n%d players in %d rooms, %.0f s measured\n", ours.players, ours.players / 4, ours.seconds);
    std::printf("%-18s %10s %6s %9s %11s %8s %8s %10s %11s %10s\n", "server", "relayed/s", "sent",
                "delivered", "CPU us/msg", "p50 ms", "p99 ms", "up B/s/pl", "down B/s/pl", "KB/player");
    for (const auto& [name, r, ok] : {std::tuple{ours.name, a, ours.ok}, std::tuple{raw.name, b, raw.ok}}) {
        std::printf("%-18s %10.0f %5.1f%% %8.1f%% %11.3f %8.3f %8.3f %10.0f %11.0f %10.1f%s\n", name.c_str(),
                    r.relayedPerSecond, r.sendRate, r.delivered, r.cpuUsPerMessage, r.p50, r.p99,
                    r.upPerPlayer, r.downPerPlayer, r.rssPerPlayerKb,
                    ok ? "" : "  (not every client got in)");
    }
    if (b.cpuUsPerMessage > 0) {
        std::printf("CPU per relayed message, ours / raw relay: %.2f\n",
                    a.cpuUsPerMessage / b.cpuUsPerMessage);
    }
}

size_t StateFrameBytes() {
    proto::StateStream m{
        2001,
        {proto::Value(std::vector<float>{1, 2, 3}), proto::Value(std::vector<float>{0, 0, 0, 1}),
         proto::Value(0.5f), proto::Value(StampNow()), proto::Value(false), proto::Value(3.5f)}};
    std::vector<uint8_t> frame, scratch;
    proto::AppendMessage(frame, m, scratch);
    return frame.size();
}

size_t CallFrameBytes() {
    proto::RemoteCall m{2001, "Ping", proto::Target::Others, 0, {proto::Value(StampNow())}};
    std::vector<uint8_t> frame, scratch;
    proto::AppendMessage(frame, m, scratch);
    return frame.size();
}

}  // namespace bs::bench
