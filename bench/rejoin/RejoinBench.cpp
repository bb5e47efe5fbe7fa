// How long a player whose link went dark takes to be seen again: from the moment the link
// returns to the first state record of the same player that another member receives; and how
// long the others take to hear the player is away, from the moment its link went dark (all a
// killed phone leaves the server to go by). A room server of our own on 127.0.0.1, a watching
// member straight to it, and the phone's member through a fault relay that goes dark for --dark
// seconds, --rounds times. Figures are printed.

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "FaultRelay.h"
#include "platform/net/EmbeddedServer.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using bs::net::RoomClient;

namespace {

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = 5;
    double dark = 5;
    CLI::App app{"time from a dark link's return to the same player seen again"};
    app.add_option("--rounds", rounds, "dark periods to measure")->check(CLI::Range(1, 100));
    app.add_option("--dark", dark, "seconds each dark period lasts")->check(CLI::Range(0.5, 60.0));
    CLI11_PARSE(app, argc, argv);

    bs::net::EmbeddedServer server;
    std::string error;
    if (!server.Start(0, error)) {
        std::fprintf(stderr, "bench_rejoin: the server did not start: %s\n", error.c_str());
        return 1;
    }
    std::atomic<bool> stop{false};
    std::thread serving([&] {
        while (!stop) server.Service(1);
    });
    FaultRelay relay(server.Port());
    auto log = [](bs::proto::LogLevel, const std::string& line) {
        if (std::getenv("BENCH_REJOIN_LOG")) std::fprintf(stderr, "%s\n", line.c_str());
    };
    RoomClient watcher(bs::net::EnetTransport::Connect("127.0.0.1", server.Port()), log);
    RoomClient phone(bs::net::EnetTransport::Connect("127.0.0.1", relay.Port()), log);
    watcher.Connect("bench", "watcher");
    phone.Connect("bench", "phone");
    watcher.JoinOrCreateRoom("r", {});

    int seenFrom = 0;  // the actor of the last state record the watcher received
    Clock::time_point seenAt{};
    std::optional<Clock::time_point> awayAt;  // when the watcher last heard a player is away
    int body = 0;
    auto nextRecord = Clock::now();
    auto pump = [&] {
        watcher.Service();
        phone.Service();
        while (auto ev = watcher.NextEvent()) {
            if (auto* s = std::get_if<bs::proto::StateStreamEvent>(&*ev)) {
                seenFrom = s->sender;
                seenAt = Clock::now();
            } else if (std::holds_alternative<bs::net::event::PlayerAway>(*ev)) {
                awayAt = Clock::now();
            }
        }
        while (phone.NextEvent()) {
        }
        // The phone's member streams its body 15 times a second, as a player does.
        if (phone.InRoom() && body == 0) body = phone.Instantiate("Player", {0, 1, 0}, {0, 0, 0, 1}, 0, {});
        if (body != 0 && Clock::now() >= nextRecord) {
            phone.SendState(body, {bs::proto::Value(1.0f)});
            nextRecord += 66ms;
        }
        std::this_thread::sleep_for(1ms);
    };
    auto until = [&](auto done, Clock::duration limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            pump();
            if (done()) return true;
        }
        return false;
    };
    if (!until([&] { return watcher.InRoom(); }, 10s)) return std::fprintf(stderr, "bench_rejoin: no room\n"), 1;
    phone.JoinRoom("r");
    if (!until([&] { return phone.InRoom() && seenFrom == phone.LocalActor(); }, 10s))
        return std::fprintf(stderr, "bench_rejoin: the phone's records never arrived\n"), 1;
    const int actor = phone.LocalActor();

    std::vector<double> back;
    std::vector<double> noticed;
    for (int round = 0; round < rounds; ++round) {
        awayAt.reset();
        const auto darkFrom = Clock::now();
        relay.GoDark(std::chrono::milliseconds(static_cast<int>(dark * 1000)));
        const auto returns = relay.DarkUntil();
        until([&] { return Clock::now() >= returns; }, 120s);
        if (awayAt) {
            noticed.push_back(Seconds(*awayAt - darkFrom));
            std::printf("round %d: seen away %.3f s after the link went dark\n", round + 1, noticed.back());
        }
        seenFrom = 0;
        if (!until([&] { return seenFrom == actor && phone.LocalActor() == actor; }, 60s)) {
            std::printf("round %d: the same player was not seen again within 60 s\n", round + 1);
            continue;
        }
        back.push_back(Seconds(seenAt - returns));
        std::printf("round %d: seen again %.3f s after the link returned\n", round + 1, back.back());
        until([] { return false; }, 1s);
    }
    stop = true;
    serving.join();
    if (back.empty()) return 1;
    std::sort(back.begin(), back.end());
    std::printf("link dark %.1f s, %zu of %d rounds back as the same player: median %.3f s, worst %.3f s\n",
                dark, back.size(), rounds, back[back.size() / 2], back.back());
    if (!noticed.empty()) {
        std::sort(noticed.begin(), noticed.end());
        std::printf("seen away by the others in %zu of %d rounds: median %.3f s, worst %.3f s after the link went dark\n",
                    noticed.size(), rounds, noticed[noticed.size() / 2], noticed.back());
    }
    return 0;
}
