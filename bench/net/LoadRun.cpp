/*
 * Drives a relay server with many simulated players and reports what it delivered, how late, and
 * at what cost in CPU, memory and traffic. RunLoad splits the rooms over load threads, each owning
 * one Fleet and one tally, and the threads first get their clients into rooms. Once all have
 * reported in, RunLoad publishes a common start time through an atomic, and each thread sends on
 * schedule through the warm-up and the measured window. The tallies are merged only after the
 * threads are joined, so they need no locks. PrintRow turns the merged result into rates and
 * per-player figures.
 */
#include "LoadRun.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <cmath>

#include "protocol/MessageCodec.h"

namespace bs::bench {

namespace {

using Clock = std::chrono::steady_clock;
// The common zero of Seconds and StampNow: a stamp made on one load thread can be compared on
// another only because both count from here.
const Clock::time_point kEpoch = Clock::now();

double Seconds() {
    return std::chrono::duration<double>(Clock::now() - kEpoch).count();
}

// User plus system time of all threads of this process. The servers are child processes, so their
// time is not in it.
double OwnCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return s(u.ru_utime) + s(u.ru_stime);
}

// Each datagram also carries an IPv4 (20 bytes) and a UDP (8 bytes) header.
constexpr double kUdpIpHeaderBytes = 28;


// The result is filled by position, so the order here must follow the fields of TrafficCounters.
proto::TrafficCounters Minus(const proto::TrafficCounters& a, const proto::TrafficCounters& b) {
    return {a.bytesSent - b.bytesSent, a.bytesReceived - b.bytesReceived, a.packetsSent - b.packetsSent,
            a.packetsReceived - b.packetsReceived};
}

// Everything one load thread measured.
struct ThreadTally {
    // Counts only sends made inside the measured window, as states and calls do for arrivals.
    uint64_t sent = 0;
    size_t joined = 0;
    size_t handedOver = 0;
    double joinSeconds = 0;
    uint64_t states = 0;
    uint64_t calls = 0;
    // Microseconds, one entry per state record received in the window; calls are counted but not
    // timed.
    std::vector<int32_t> latency;
    proto::TrafficCounters atStart, atEnd;
    int players = 0;
};

// Runs on its own thread in three phases: join, wait for the common start, then send and receive
// until the window ends. It writes only to its own tally and to the two atomics.
void RunThread(const LoadOptions& o, uint16_t port, std::unique_ptr<Fleet> fleet, std::atomic<int>& ready,
               const std::atomic<double>& windowStart, ThreadTally& tally, std::atomic<bool>& failed) {
    const double joinStart = Seconds();
    fleet->Start(port);
    const double joinDeadline = joinStart + o.joinSeconds;
    bool joined = true;
    while (!fleet->Ready()) {
        // Connecting needs traffic to move, so the fleet is pumped even though nothing that
        // arrives is of interest yet.
        fleet->Pump([](int32_t, bool) {}, 1);
        if (Seconds() > joinDeadline) {
            joined = false;
            // Set before ready is raised below, so RunLoad is sure to see it once its count is
            // complete.
            failed = true;
            break;
        }
    }
    tally.joinSeconds = Seconds() - joinStart;
    tally.joined = fleet->Joined();
    tally.handedOver = fleet->HandedOver();
    const size_t n = fleet->Clients();
    tally.players = static_cast<int>(n);
    // Raised after a failed join too; otherwise RunLoad would wait for this thread forever.
    ++ready;
    while (windowStart.load() == 0) fleet->Pump([](int32_t, bool) {}, 1);
    // A fleet that is not all in has nothing to measure: some of its clients never even started.
    if (!joined || windowStart.load() < 0) return;
    // The same value on every thread, so all of them warm up and measure over the same span.
    const double start = windowStart.load();
    const double measureFrom = start + o.warmup, end = measureFrom + o.seconds;
    // Clients start out of phase with each other, as real players do.
    std::vector<double> nextState(n), nextCall(n);
    for (size_t i = 0; i < n; ++i) {
        // At 15 Hz the period is 66.7 ms, so client 48 first sends 48/97 of that, about 33 ms,
        // after the start. Calls divide by 89 instead, which gives the same client a different
        // phase there.
        nextState[i] = start + (static_cast<double>(i % 97) / 97.0) / o.stateHz;
        nextCall[i] = start + (static_cast<double>(i % 89) / 89.0) / o.callHz;
    }
    bool measuring = false;
    // Runs inside Pump on this thread. A record sent during the warm-up but arriving in the window
    // is counted here, though not in sent.
    const auto received = [&](int32_t stamp, bool isState) {
        if (!measuring) return;
        if (isState) {
            ++tally.states;
            tally.latency.push_back(StampNow() - stamp);
        } else {
            ++tally.calls;
        }
    };
    for (double now = Seconds(); now < end; now = Seconds()) {
        if (!measuring && now >= measureFrom) {
            measuring = true;
            // Read once, on the pass that opens the window, so the difference from atEnd leaves
            // out joining and warm-up.
            tally.atStart = fleet->Traffic();
        }
        double nextDue = end;
        for (size_t i = 0; i < n; ++i) {
            // Spread out, each send leaves when it is due; in bursts, with the rest of the pass.
            if (!o.bursts) now = Seconds();
            bool sent = false;
            if (now >= nextState[i]) {
                fleet->SendState(i, StampNow());
                // Counts on from the due time and not from now, so a late send does not lower the
                // average rate: a client that fell behind catches up by one send per pass.
                nextState[i] += 1.0 / o.stateHz;
                // Adds 1 inside the window and 0 during the warm-up.
                tally.sent += measuring;
                sent = true;
            }
            if (now >= nextCall[i]) {
                fleet->SendCall(i, StampNow());
                nextCall[i] += 1.0 / o.callHz;
                tally.sent += measuring;
                sent = true;
            }
            // One flush after both checks covers a state and a call that fell due together.
            if (sent && !o.bursts) fleet->FlushNow(i);
            nextDue = std::min({nextDue, nextState[i], nextCall[i]});
        }
        // With bursts the wait here paces the loop; otherwise Pump returns at once and the sleep
        // below does the pacing.
        fleet->Pump(received, o.bursts ? 1 : 0);
        if (!o.bursts) {
            // Sleeps until the next send but at most 0.5 ms, because arrivals are noticed only in
            // Pump and a longer sleep would add to their measured latency. An overdue send gives a
            // negative rest and no sleep.
            const double rest = std::min(nextDue - Seconds(), 0.0005);
            if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        }
    }
    tally.atEnd = fleet->Traffic();
}

}  // namespace

// Puts just the wanted element in its sorted place instead of sorting everything. Of 1000 values,
// p = 0.99 picks index 990; p = 1 is held to the last element. An empty list gives 0.
double Percentile(std::vector<int32_t>& v, double p) {
    if (v.empty()) return 0;
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return v[i] / 1000.0;
}

// The mask keeps the low 31 bits, so a stamp is never negative.
int32_t StampNow() {
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kEpoch).count() & 0x7FFFFFFF);
}

// The parent only keeps the child's id; the child turns into the server through execv. If fork
// fails, pid_ is -1 and the destructor does nothing.
ServerProcess::ServerProcess(const std::string& path, const std::vector<std::string>& args) {
    pid_ = fork();
    if (pid_ == 0) {
        // A bench that dies for any reason takes its servers with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // execv wants an array of mutable pointers ending in null. They point into path and args,
        // which live until the program is replaced.
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and stream flushing
        // that this copy inherited from the bench.
        std::perror(path.c_str());
        _exit(127);
    }
}

ServerProcess::~ServerProcess() {
    // The guard matters: kill with -1 would signal every process this user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Waits until the server has really ended and collects its exit status, so no zombie remains.
    waitpid(pid_, nullptr, 0);
}

// Converts clock ticks to seconds: 250 user and 50 system ticks at 100 a second give 3.0.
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

// Resident memory in kilobytes, or 0 when the status holds no VmRSS line.
long ServerProcess::RssKb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

LoadResult RunLoad(const std::string& name, const LoadOptions& o, uint16_t port, const ServerProcess& server,
                   const FleetFactory& factory) {
    return RunLoad(name, o, std::vector<uint16_t>{port}, {&server}, factory);
}

// Reads the servers' CPU and memory from outside while the threads generate load, then merges the
// tallies. Both branches join every thread before returning, since the threads hold references to
// locals of this function.
LoadResult RunLoad(const std::string& name, const LoadOptions& o, const std::vector<uint16_t>& ports,
                   const std::vector<const ServerProcess*>& servers, const FleetFactory& factory) {
    auto cpu = [&] {
        double total = 0;
        for (const ServerProcess* s : servers) total += s->CpuSeconds();
        return total;
    };
    auto rss = [&] {
        long total = 0;
        for (const ServerProcess* s : servers) total += s->RssKb();
        return total;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the servers bind
    LoadResult r;
    r.name = name;
    // The baseline before any client connects; the memory per player is the growth from here.
    r.serverRssKbIdle = rss();
    std::atomic<int> ready{0};
    std::atomic<double> windowStart{0};
    std::atomic<bool> failed{false};
    // Sized in full before the first thread starts, so the references handed out never move.
    std::vector<ThreadTally> tallies(static_cast<size_t>(o.threads));
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t) {
        // Integer bounds leave no gap or overlap: 25 rooms on 2 threads become rooms 0-11 and
        // 12-24.
        const int first = o.rooms * t / o.threads, last = o.rooms * (t + 1) / o.threads;
        const uint16_t port = ports[static_cast<size_t>(t) % ports.size()];
        // The factory is called here, on the calling thread; only the finished fleet moves into
        // the new one.
        threads.emplace_back(RunThread, std::cref(o), port, factory(first, last - first), std::ref(ready),
                             std::cref(windowStart), std::ref(tallies[static_cast<size_t>(t)]),
                             std::ref(failed));
    }
    while (ready.load() < o.threads) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.serverRssKbLoaded = rss();
    if (failed) {
        // Every thread stops: what there is to report is who got in and how long it took.
        windowStart = -1;
        for (auto& t : threads) t.join();
    } else {
        // Any positive value releases the waiting threads, and it is also the zero point of their
        // schedules.
        windowStart = Seconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
        // Taken after the same warm-up the threads count, so CPU time and messages cover the same
        // window.
        const double cpuBefore = cpu(), ownBefore = OwnCpuSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
        r.serverCpuSeconds = cpu() - cpuBefore;
        r.loadCpuSeconds = OwnCpuSeconds() - ownBefore;
        r.serverRssKbEnd = rss();
        for (auto& t : threads) t.join();
    }
    for (ThreadTally& t : tallies) {
        r.joined += static_cast<int>(t.joined);
        r.handedOver += static_cast<int>(t.handedOver);
        // The threads join side by side, so the slowest one gives the total time; the counts are
        // summed.
        r.joinSeconds = std::max(r.joinSeconds, t.joinSeconds);
        r.players += t.players;
        r.sent += t.sent;
        r.statesReceived += t.states;
        r.callsReceived += t.calls;
        // All latencies go into one list, because percentiles of separate threads cannot be
        // averaged into a correct one.
        r.latencyUs.insert(r.latencyUs.end(), t.latency.begin(), t.latency.end());
        const proto::TrafficCounters d = Minus(t.atEnd, t.atStart);
        r.clients.bytesSent += d.bytesSent;
        r.clients.bytesReceived += d.bytesReceived;
        r.clients.packetsSent += d.packetsSent;
        r.clients.packetsReceived += d.packetsReceived;
    }
    r.seconds = failed ? 0 : o.seconds;
    r.ok = !failed;
    return r;
}

// The column widths must match the first row format in PrintRow.
void PrintHeader() {
    std::printf("%-22s %6s %10s %6s %9s %8s %8s %9s %9s %9s %9s %9s\n", "server", "rooms", "relayed/s",
                "sent", "delivered", "p50 ms", "p99 ms", "CPU us/m", "sends/m", "up B/s", "down B/s",
                "KB/player");
}

// Derives every figure from the totals of one run. A run that did not get everyone in has no
// measured window, so it prints only the join count and leaves before any division by seconds.
void PrintRow(const LoadOptions& o, const LoadResult& r) {
    if (!r.ok) {
        std::printf("%-22s %6d  only %d of %d players joined in %.1f s; nothing measured under load\n",
                    r.name.c_str(), r.players / 4, r.joined, r.players, r.joinSeconds);
        return;
    }
    const double relayed = static_cast<double>(r.statesReceived + r.callsReceived);
    const double playerSeconds = r.players * r.seconds;
    // How much of the planned rate the clients managed to send, and how much of what they sent
    // reached the three others of their room.
    const double planned = playerSeconds * (o.stateHz + o.callHz);
    // For 100 players over 3 s at 15 + 1 messages a second, 4800 are planned; 4752 sent is 99%. If
    // these arrive 14256 times, three for each, delivered is 100%. Messages in flight at the
    // window's edges can shift this slightly.
    const double sentShare = planned > 0 ? 100 * static_cast<double>(r.sent) / planned : 0;
    const double delivered = r.sent > 0 ? 100 * relayed / (3.0 * static_cast<double>(r.sent)) : 0;
    // Cost per delivered copy, not per message sent: 0.1 s of CPU over 14256 copies is about 7 us.
    const double cpuPerMessage = relayed > 0 ? r.serverCpuSeconds * 1e6 / relayed : 0;
    // What the server sent to the clients, in datagrams (one send call each), per message.
    const double sendsPerMessage = relayed > 0 ? static_cast<double>(r.clients.packetsReceived) / relayed : 0;
    auto perPlayer = [&](uint64_t bytes, uint64_t packets) {
        return playerSeconds > 0
                   ? (static_cast<double>(bytes) + kUdpIpHeaderBytes * static_cast<double>(packets)) /
                         playerSeconds
                   : 0;
    };
    // A copy, since Percentile reorders its input and the result is const.
    std::vector<int32_t> latency = r.latencyUs;
    std::printf("%-22s %6d %10.0f %5.1f%% %8.2f%% %8.3f %8.3f %9.3f %9.2f %9.0f %9.0f %9.2f\n",
                r.name.c_str(), r.players / 4, relayed / r.seconds, sentShare, delivered,
                Percentile(latency, 0.50), Percentile(latency, 0.99), cpuPerMessage, sendsPerMessage,
                perPlayer(r.clients.bytesSent, r.clients.packetsSent),
                perPlayer(r.clients.bytesReceived, r.clients.packetsReceived),
                r.players ? static_cast<double>(r.serverRssKbLoaded - r.serverRssKbIdle) / r.players : 0);
    std::printf("%-22s datagrams a player and second: %.1f up, %.1f down; server memory %.2f KB a player "
                "at the end of the window\n",
                "", playerSeconds > 0 ? static_cast<double>(r.clients.packetsSent) / playerSeconds : 0,
                playerSeconds > 0 ? static_cast<double>(r.clients.packetsReceived) / playerSeconds : 0,
                r.players ? static_cast<double>(r.serverRssKbEnd - r.serverRssKbIdle) / r.players : 0);
    std::printf("%-22s every player joined in %.2f s (the last one, from the first connection); %d of them "
                "through a hand-over\n",
                "", r.joinSeconds, r.handedOver);
    // Above 90% of one core per thread, the generator itself may be what limits the figures: with
    // 2 threads the mark is 1.8 cores.
    std::printf("%-22s load generator: %.2f cores busy of %d threads%s\n", "", r.loadCpuSeconds / r.seconds,
                o.threads,
                r.loadCpuSeconds / r.seconds > 0.9 * o.threads ? " (saturated: figures are its limit)" : "");
}

// The integer division holds the angle for four steps (0 for steps 0-3, 0.01 for 4-7), so the
// rotation changes on every fourth record while x grows by 0.4 each time. Sine and cosine of one
// angle keep the quaternion at unit length.
proto::Bytes WalkingRecord(proto::PlayerRecordWriter& writer, int step) {
    // Walking along x and turning a little: a delta with the position, sometimes the rotation.
    const float a = 0.01f * static_cast<float>(step / 4);
    return writer.Write(proto::PlayerState{{12.5f + 0.4f * static_cast<float>(step), 1.0f, -40.25f},
                                           {0, std::sin(a), 0, std::cos(a)},
                                           -0.1f,
                                           0,
                                           false,
                                           6});
}

// Uses one writer for all records, in order, since a record can depend on the one before it.
size_t StateFrameBytes() {
    // The average framed message of a player's stream over a second.
    proto::PlayerRecordWriter writer;
    std::vector<uint8_t> frames, scratch;
    // One second at the default stateHz of 15; a run at another rate still gets this average.
    constexpr int kRecords = 15;
    for (int i = 0; i < kRecords; ++i)
        proto::AppendMessage(frames, proto::StateStream{2001, {proto::Value(WalkingRecord(writer, i))}},
                             scratch);
    // Whole bytes: the division drops any remainder.
    return frames.size() / kRecords;
}

// Frames one real call through the codec, so the size follows the wire format by itself.
size_t CallFrameBytes() {
    proto::RemoteCall m{2001, "Ping", proto::Target::Others, 0, {proto::Value(StampNow())}};
    std::vector<uint8_t> frame, scratch;
    proto::AppendMessage(frame, m, scratch);
    return frame.size();
}

}  // namespace bs::bench
