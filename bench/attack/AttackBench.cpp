// bench_attack: an honest room of 4 players on the brickstorm-server program while a hostile
// client floods it, one attack per run of a fresh server: the honest room's state record delay
// (p50, p99), the server's memory before and at its peak, and, during the handshake flood, the
// time a new player needs from connecting to standing in a room of its own.
//   bench_attack [--seconds S] [--server PATH] [--only NAME] [--wave-seconds S] [--server-flag ARG]...
// (--server-flag: one more argument for the server, such as --max-rooms-per-address, then its value)
// The delays count from a second into the attack. Attacks: none, handshakes (199 addresses, 24 requests
// each to both loops a second, in waves every --wave-seconds, 1 by default), large-calls (15 KB calls at 490
// a second to a room of 3 that read them once a frame at 60 frames a second), room-requests (join requests
// for a room of the other loop as fast as one client sends them), one-place-rooms (300 rooms of one place,
// each filled with buffered calls until the server refuses). Figures are printed, never asserted.

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HandshakeFlood.h"
#include "ServerProcess.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"
#include "protocol/MessageCodec.h"

namespace {

using bs::net::EnetTransport;
using bs::net::RoomClient;
using bs::net::testing::HandshakeFlood;
using bs::net::testing::ServerProcess;
using Clock = std::chrono::steady_clock;
namespace proto = bs::proto;
namespace event = bs::net::event;

const Clock::time_point kEpoch = Clock::now();

double Now() {
    return std::chrono::duration<double>(Clock::now() - kEpoch).count();
}

int32_t StampUs() {
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kEpoch).count());
}

long RssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

void Nap() {
    poll(nullptr, 0, 1);
}

struct Client {
    std::unique_ptr<RoomClient> client;
    int body = 0;
    size_t refused = 0;  // requests the server turned down or found over budget

    Client(uint16_t port, const std::string& nickname) {
        client = std::make_unique<RoomClient>(EnetTransport::Connect("127.0.0.1", port));
        client->Connect("attack", nickname);
    }
    // Services it; each state record received goes to `record`. Returns the calls received.
    size_t Pump(const std::function<void(int32_t)>& record = {}) {
        size_t calls = 0;
        client->Service();
        while (auto ev = client->NextEvent()) {
            calls += std::holds_alternative<proto::RemoteCallEvent>(*ev);
            if (auto* s = std::get_if<proto::StateStreamEvent>(&*ev); s && record && !s->values.empty()) {
                if (const int32_t* stamp = s->values[0].Get<int32_t>()) record(*stamp);
            }
            if (std::holds_alternative<proto::ErrorReply>(*ev) ||
                std::holds_alternative<proto::RequestFailed>(*ev))
                ++refused;
        }
        return calls;
    }
};

bool PumpUntil(std::vector<Client*> clients, const std::function<bool()>& done, double seconds = 20) {
    const double end = Now() + seconds;
    while (Now() < end) {
        for (Client* c : clients) c->Pump();
        if (done()) return true;
        Nap();
    }
    return false;
}

// Four players streaming their state 15 times a second to each other.
class HonestRoom {
public:
    bool Start(uint16_t port) {
        for (int i = 0; i < 4; ++i)
            players_.push_back(std::make_unique<Client>(port, "honest" + std::to_string(i)));
        proto::RoomOptions options;
        options.maxPlayers = 4;
        for (auto& p : players_) p->client->JoinOrCreateRoom("honest", options);
        if (!PumpUntil(All(), [&] {
                return std::all_of(players_.begin(), players_.end(), [](auto& p) {
                    return p->client->InRoom() && p->client->Players().size() == 4;
                });
            }))
            return false;
        for (auto& p : players_)
            p->body = p->client->Instantiate("prop_box1", {0, 1, 0}, {0, 0, 0, 1}, 0, {});
        nextSend_ = Now();
        return PumpUntil(All(), [&] {
            return std::all_of(players_.begin(), players_.end(),
                               [&](auto& p) { return players_[0]->client->OwnerOf(p->body) != 0; });
        });
    }
    // Plays for `seconds`, measuring from the start, with `each` called every pass.
    void Play(double seconds, const std::function<void()>& each = {}) {
        const double end = Now() + seconds;
        while (Now() < end) {
            if (Now() >= nextSend_) {
                for (auto& p : players_) p->client->SendState(p->body, {proto::Value(StampUs())});
                nextSend_ += 1.0 / 15;
            }
            for (auto& p : players_) p->Pump([&](int32_t stamp) { delays_.push_back(StampUs() - stamp); });
            if (each) each();
            Nap();
        }
    }
    double Percentile(double q) {
        if (delays_.empty()) return -1;
        const size_t i =
            std::min(delays_.size() - 1, static_cast<size_t>(q * static_cast<double>(delays_.size())));
        std::nth_element(delays_.begin(), delays_.begin() + static_cast<ptrdiff_t>(i), delays_.end());
        return delays_[i] / 1000.0;
    }
    size_t Received() const { return delays_.size(); }
    void Reset() { delays_.clear(); }

private:
    std::vector<Client*> All() {
        std::vector<Client*> out;
        for (auto& p : players_) out.push_back(p.get());
        return out;
    }
    std::vector<std::unique_ptr<Client>> players_;
    std::vector<int32_t> delays_;
    double nextSend_ = 0;
};

// An attack in a thread of its own until stopped; what it did, for the row.
class Attack {
public:
    virtual ~Attack() = default;
    virtual void Run(const std::vector<uint16_t>& ports, const std::atomic<bool>& stop) = 0;
    virtual std::string Done() const = 0;
};

class LargeCalls : public Attack {
public:
    void Run(const std::vector<uint16_t>& ports, const std::atomic<bool>& stop) override {
        std::vector<std::unique_ptr<Client>> room;
        for (int i = 0; i < 4; ++i)
            room.push_back(std::make_unique<Client>(ports[0], "noisy" + std::to_string(i)));
        proto::RoomOptions options;
        options.maxPlayers = 4;
        for (auto& c : room) c->client->JoinOrCreateRoom("noisy", options);
        std::vector<Client*> all;
        for (auto& c : room) all.push_back(c.get());
        if (!PumpUntil(all, [&] { return room[0]->client->Players().size() == 4; })) return;
        const std::string text(4000, 'x');
        const proto::ValueList junk{text, text, text, std::string(3700, 'x')};
        double next = Now();
        double nextFrame = Now();
        while (!stop) {
            for (; Now() >= next; next += 1.0 / 490)
                sent_ += room[0]->client->SendRemoteCall(3, "Junk", proto::Target::Others, junk);
            room[0]->Pump();
            // The others read as a game client does, once a frame at 60 frames a second.
            if (Now() >= nextFrame) {
                for (size_t i = 1; i < room.size(); ++i) received_ += room[i]->Pump();
                nextFrame += 1.0 / 60;
            }
            Nap();
        }
    }
    std::string Done() const override {
        return std::to_string(sent_) + " calls of 15.7 KB sent, " + std::to_string(received_) + " received";
    }

private:
    uint64_t sent_ = 0;
    uint64_t received_ = 0;  // by the others together
};

class RoomRequests : public Attack {
public:
    void Run(const std::vector<uint16_t>& ports, const std::atomic<bool>& stop) override {
        // The honest room is on the first loop; the requests for it reach the other.
        auto t = EnetTransport::Connect("127.0.0.1", ports.back());
        t->Open();
        std::vector<uint8_t> packet, scratch;
        std::vector<bs::net::TransportEvent> events;
        bool up = false;
        while (!stop && !up) {
            t->Poll(events);
            for (auto& e : events) up |= e.kind == bs::net::TransportEvent::Kind::Connected;
            events.clear();
            Nap();
        }
        proto::AppendMessage(packet, proto::Hello{proto::kProtocolVersion, "attack", std::string("mallory")},
                             scratch);
        t->Send(proto::Channel::Reliable, packet);
        packet.clear();
        for (int i = 0; i < 1000; ++i) proto::AppendMessage(packet, proto::JoinRoom{"honest"}, scratch);
        while (!stop) {
            t->Send(proto::Channel::Reliable, packet);
            sent_ += 1000;
            t->Poll(events);
            for (auto& e : events) {
                if (e.kind != bs::net::TransportEvent::Kind::Received) continue;
                proto::ForEachFrame(e.data, [&](std::span<const uint8_t> bytes) {
                    proto::Message m;
                    if (proto::Decode(bytes, m).Ok() && std::holds_alternative<proto::HandOver>(m))
                        ++handOvers_;
                });
            }
            events.clear();
            Nap();
        }
    }
    std::string Done() const override {
        return std::to_string(sent_) + " join requests sent, " + std::to_string(handOvers_) + " handed over";
    }

private:
    uint64_t sent_ = 0;
    uint64_t handOvers_ = 0;
};

class OnePlaceRooms : public Attack {
public:
    void Run(const std::vector<uint16_t>& ports, const std::atomic<bool>& stop) override {
        std::vector<std::unique_ptr<Client>> clients;
        proto::RoomOptions options;
        options.maxPlayers = 1;
        for (int i = 0; i < 300; ++i) {
            clients.push_back(std::make_unique<Client>(ports[0], "solo" + std::to_string(i)));
            clients.back()->client->CreateRoom("solo" + std::to_string(i), options);
        }
        const proto::ValueList big{std::string(4000, 'x')};
        double next = Now();
        while (!stop) {
            const bool due = Now() >= next;
            if (due) next += 0.1;
            rooms_ = 0;
            for (auto& c : clients) {
                c->Pump();
                if (!c->client->InRoom()) continue;
                ++rooms_;
                // 120 KB a second each, within the byte budget, until the server says the store is full.
                if (due && c->refused == 0)
                    for (int k = 0; k < 3; ++k)
                        c->client->SendRemoteCall(3, "Keep", proto::Target::AllBuffered, big);
            }
            Nap();
        }
    }
    std::string Done() const override { return std::to_string(rooms_) + " rooms of one place made"; }

private:
    size_t rooms_ = 0;
};

struct Options {
    double seconds = 6;
    std::string server = BRICKSTORM_BIN_DIR "/brickstorm-server";
    std::string only;
    double waveSeconds = 1;  // of the handshake flood: 24 requests per address and port a second
    std::vector<std::string> serverArgs{"--max-peers-per-address", "4095"};
};

void Row(const Options& o, const std::string& name, const std::function<std::unique_ptr<Attack>()>& make,
         bool handshakes) {
    if (!o.only.empty() && o.only != name) return;
    ServerProcess server(o.serverArgs, 2, o.server);
    if (server.Ports().size() != 2) {
        std::printf("%-16s the server did not start\n", name.c_str());
        return;
    }
    HonestRoom honest;
    if (!honest.Start(server.Port())) {
        std::printf("%-16s the honest room did not fill\n%s\n", name.c_str(), server.Log().c_str());
        return;
    }
    honest.Play(1.0);
    honest.Reset();
    const long idleKb = RssKb(server.Pid());
    long peakKb = idleKb;
    std::unique_ptr<Attack> attack = make ? make() : nullptr;
    std::unique_ptr<HandshakeFlood> flood;
    std::atomic<bool> stop{false};
    std::thread thread;
    if (attack) thread = std::thread([&] { attack->Run(server.Ports(), stop); });
    if (handshakes) {
        const int perAddress = std::max(1, static_cast<int>(24 * o.waveSeconds + 0.5));
        flood = std::make_unique<HandshakeFlood>(server.Ports(), 199, perAddress, o.waveSeconds);
    }
    // The attack gets a second's start before the delays count; memory and joins count from its start.
    bool warm = false;
    const double measureFrom = Now() + 1.0;

    // During a handshake flood a new player joins every second and leaves once in.
    std::vector<double> joins;
    int failedJoins = 0;
    std::unique_ptr<Client> joiner;
    double joinStart = 0;
    int joinerCount = 0;
    double nextSample = Now();
    honest.Play(o.seconds + 1.0, [&] {
        if (!warm && Now() >= measureFrom) {
            honest.Reset();
            warm = true;
        }
        if (Now() >= nextSample) {
            peakKb = std::max(peakKb, RssKb(server.Pid()));
            nextSample += 0.1;
        }
        if (!handshakes) return;
        if (!joiner && Now() - joinStart >= 1.0) {
            joiner = std::make_unique<Client>(server.Port(), "joiner");
            joiner->client->JoinOrCreateRoom("joiner" + std::to_string(joinerCount++), {});
            joinStart = Now();
        }
        if (!joiner) return;
        joiner->Pump();
        if (joiner->client->InRoom()) {
            joins.push_back(Now() - joinStart);
            joiner.reset();
        } else if (Now() - joinStart > 10 ||
                   (!joiner->client->IsConnected() && !joiner->client->IsConnecting())) {
            ++failedJoins;
            joiner.reset();
        }
    });
    if (joiner) ++failedJoins;
    stop = true;
    if (thread.joinable()) thread.join();
    std::string what = attack ? attack->Done() : "";
    if (flood) what = std::to_string(flood->Sent()) + " connection requests sent";
    std::string joined;
    if (handshakes) {
        std::sort(joins.begin(), joins.end());
        char buf[160];
        std::snprintf(buf, sizeof buf, "; joins: %zu in %.2f s median, %.2f s at most, %d failed",
                      joins.size(), joins.empty() ? 0.0 : joins[joins.size() / 2],
                      joins.empty() ? 0.0 : joins.back(), failedJoins);
        joined = buf;
    }
    std::printf("%-16s %8.2f %8.2f %8zu %9.1f %9.1f  %s%s\n", name.c_str(), honest.Percentile(0.5),
                honest.Percentile(0.99), honest.Received(), idleKb / 1024.0, peakKb / 1024.0, what.c_str(),
                joined.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            o.seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--server"))
            o.server = argv[i + 1];
        else if (!std::strcmp(argv[i], "--wave-seconds"))
            o.waveSeconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--server-flag"))
            o.serverArgs.push_back(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--only"))
            o.only = argv[i + 1];
    }
    std::printf("an honest room of 4 streaming 15 Hz on a server of 2 loops, %.0f s of each attack\n",
                o.seconds);
    std::printf("%-16s %8s %8s %8s %9s %9s  %s\n", "attack", "p50 ms", "p99 ms", "records", "idle MB",
                "peak MB", "the attack");
    Row(o, "none", nullptr, false);
    Row(o, "handshakes", nullptr, true);
    Row(
        o, "large-calls", [] { return std::make_unique<LargeCalls>(); }, false);
    Row(
        o, "room-requests", [] { return std::make_unique<RoomRequests>(); }, false);
    Row(
        o, "one-place-rooms", [] { return std::make_unique<OnePlaceRooms>(); }, false);
    return 0;
}
