#include "server/ServiceLoops.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "server/LoopMetrics.h"
#include "server/RoomDirectory.h"

namespace bs::server {

namespace {

using Clock = std::chrono::steady_clock;

// ENet slots above the players a loop takes: a full loop still has a slot to say it is full.
constexpr size_t kSpareSlots = 16;
constexpr size_t kEnetMaxPeers = 4095;
// Service returns as soon as traffic arrives; the wait only bounds how late a stop request or a
// room list update is noticed.
constexpr uint32_t kWaitMs = 5;

}  // namespace

struct ServiceLoops::Loop {
    std::unique_ptr<ServerCore> core;
    std::unique_ptr<EnetServer> enet;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> drain{false};
    std::atomic<bool> drained{false};  // a whole pass has run since the loop began to drain
};

ServiceLoops::ServiceLoops(ServerConfig config, LogSink log, DirectoryFactory makeDirectory)
    : config_(std::move(config)), log_(std::move(log)), makeDirectory_(std::move(makeDirectory)) {
    if (!makeDirectory_) makeDirectory_ = [] { return std::make_unique<InMemoryDirectory>(); };
}

ServiceLoops::~ServiceLoops() {
    Stop();
}

bool ServiceLoops::Start(const ServiceLoopsOptions& options, std::string& error) {
    Stop();
    loops_.clear();
    directory_ = makeDirectory_();
    const size_t n = std::max<size_t>(1, options.loops);
    EnetServerOptions net = options.net;
    // Handshakes under way take places of their own.
    net.maxPeers = std::min(kEnetMaxPeers, config_.maxPeers + kSpareSlots + net.maxHandshakes);
    ServerConfig config = config_;
    config.maxPeers = std::min(config.maxPeers, kEnetMaxPeers - kSpareSlots);
    for (size_t i = 0; i < n; ++i) {
        LogSink log = log_;
        if (n > 1 && log_) {
            log = [sink = log_, prefix = "loop " + std::to_string(i) + ": "](
                      LogLevel level, const std::string& text) { sink(level, prefix + text); };
        }
        auto loop = std::make_unique<Loop>();
        // Every loop's address is known before any loop runs: the first request may hand over.
        loop->core = std::make_unique<ServerCore>(config, log, directory_.get(), static_cast<LoopId>(i));
        loop->enet = std::make_unique<EnetServer>(*loop->core, log);
        EnetServerOptions own = net;
        if (net.port != 0) own.port = static_cast<uint16_t>(net.port + i);
        if (!loop->enet->Start(own, error)) {
            loops_.clear();
            return false;
        }
        directory_->AddLoop(LoopAddress{"", loop->enet->Port()});
        loops_.push_back(std::move(loop));
    }
    for (auto& loop : loops_)
        loop->thread = std::thread([this, &l = *loop, tick = options.tickMs] { Run(l, tick); });
    return true;
}

void ServiceLoops::Run(Loop& loop, double tickMs) {
    static const Clock::time_point kStart = Clock::now();
    const auto tick =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(tickMs));
    // A busy loop rests out the tick, so everything bound for one player in that time leaves in
    // one datagram and the fixed per-pass work (ENet walks every peer slot) is done once per tick.
    bool draining = false;
    while (!loop.stop.load(std::memory_order_relaxed)) {
        const bool wasDraining = draining;
        if (!draining && loop.drain.load(std::memory_order_relaxed)) {
            loop.core->Drain();
            draining = true;
        }
        const Clock::time_point tickStart = Clock::now();
        loop.enet->Service(kWaitMs, std::chrono::duration<double>(tickStart - kStart).count());
        if (wasDraining) loop.drained = true;
        // A handshake takes several passes: during a join storm the rest would hold every one up
        // by a tick a step, and connection requests time out.
        if (loop.core->Metrics().connecting.Get() == 0) std::this_thread::sleep_until(tickStart + tick);
    }
}

void ServiceLoops::Stop() {
    for (auto& loop : loops_) loop->stop = true;
    for (auto& loop : loops_) {
        if (loop->thread.joinable()) loop->thread.join();
    }
    for (auto& loop : loops_) loop->enet->Stop();
}

void ServiceLoops::Drain() {
    if (draining_.exchange(true)) return;
    if (directory_) directory_->Withdraw();
    for (auto& loop : loops_) loop->drain = true;
}

bool ServiceLoops::Draining() const {
    return draining_;
}

bool ServiceLoops::Drained() const {
    return draining_ &&
           std::all_of(loops_.begin(), loops_.end(), [](const auto& l) { return l->drained.load(); });
}

size_t ServiceLoops::Rooms() const {
    size_t rooms = 0;
    for (const auto& loop : loops_) rooms += loop->core->Metrics().rooms.Get();
    return rooms;
}

std::vector<const LoopMetrics*> ServiceLoops::Metrics() const {
    std::vector<const LoopMetrics*> all;
    for (const auto& loop : loops_) all.push_back(&loop->core->Metrics());
    return all;
}

DirectoryHealth ServiceLoops::Directory() const {
    return directory_ ? directory_->Health() : DirectoryHealth{};
}

std::vector<uint16_t> ServiceLoops::Ports() const {
    std::vector<uint16_t> ports;
    for (const auto& loop : loops_) ports.push_back(loop->enet->Port());
    return ports;
}

ServerStats ServiceLoops::Stats() const {
    ServerStats total;
    for (const auto& loop : loops_) {
        const ServerStats s = loop->core->Stats();
        total.peers += s.peers;
        total.rooms += s.rooms;
        total.relayedMessages += s.relayedMessages;
        total.refusedRequests += s.refusedRequests;
        total.handOvers += s.handOvers;
    }
    return total;
}

}  // namespace bs::server
