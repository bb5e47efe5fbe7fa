// What travels in which datagram, seen by a relay between clients and the real server program.

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <set>

#include "FaultRelay.h"
#include "ServerProcess.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace bs::net::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct Member {
    std::unique_ptr<RoomClient> client;
    std::vector<int> stateFrames;   // the frame number each record received carried
    std::vector<size_t> callsAt;    // how many records had arrived when each call did
    std::vector<std::string> calls;

    void Take() {
        while (auto ev = client->NextEvent()) {
            if (auto* s = std::get_if<proto::StateStreamEvent>(&*ev)) {
                if (!s->values.empty() && s->values[0].Get<int32_t>())
                    stateFrames.push_back(*s->values[0].Get<int32_t>());
            } else if (auto* c = std::get_if<proto::RemoteCallEvent>(&*ev)) {
                calls.push_back(c->method);
                callsAt.push_back(stateFrames.size());
            }
        }
    }
};

Member JoinArena(uint16_t port, const std::string& nickname) {
    Member m;
    m.client = std::make_unique<RoomClient>(EnetTransport::Connect("127.0.0.1", port));
    m.client->Connect("datagrams", nickname);
    m.client->JoinOrCreateRoom("arena", {});
    return m;
}

// Steps `each` (then yields the CPU for a moment) until done() holds or 10 s of real time pass.
bool Until(const std::function<void()>& each, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        each();
        if (done()) return true;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 1);
    }
    return false;
}

// The first reliable send a relay saw once armed (a call), and whether a datagram carries it
// (its first sending or a resend).
struct FirstReliableSend {
    std::optional<std::pair<uint8_t, uint16_t>> send;
    bool CarriedBy(const Datagram& d) {
        if (!send && !d.reliableSends.empty()) send = d.reliableSends.front();
        return send &&
               std::find(d.reliableSends.begin(), d.reliableSends.end(), *send) != d.reliableSends.end();
    }
};

// Two members of one room, `a` owning a body whose records `b` already receives.
struct Room {
    Member a, b;
    int body = 0;
};

void Populate(Room& r, uint16_t portA, uint16_t portB, const std::function<void()>& pump) {
    auto step = [&] {
        pump();
        for (Member* m : {&r.a, &r.b}) {
            if (!m->client) continue;
            m->client->Service();
            m->Take();
            m->client->Flush();
        }
    };
    r.a = JoinArena(portA, "a");
    ASSERT_TRUE(Until(step, [&] { return r.a.client->InRoom(); }));
    r.b = JoinArena(portB, "b");
    ASSERT_TRUE(Until(step, [&] { return r.b.client->InRoom() && r.a.client->Players().size() == 2; }));
    r.body = r.a.client->Instantiate("prop_box1", {0, 1, 0}, {0, 0, 0, 1}, 0, {});
    ASSERT_NE(r.body, 0);
    ASSERT_TRUE(Until(
        [&] {
            r.a.client->SendState(r.body, {proto::Value(-1)});
            step();
        },
        [&] { return !r.b.stateFrames.empty(); }));
}

TEST(Datagrams, AFramesRecordAndCallsLeaveTogetherInOneDatagramWhenTheFrameEnds) {
    ServerProcess server;
    ASSERT_NE(server.Port(), 0);
    FaultRelay relay(server.Port());
    Room r;
    // Only a goes through the relay: it is the relay's client 0.
    Populate(r, relay.Port(), server.Port(), [&] { relay.Pump(); });
    if (HasFatalFailure()) return;

    std::set<std::pair<uint8_t, uint16_t>> reliableSeen;
    for (const Datagram& d : relay.Seen()) reliableSeen.insert(d.reliableSends.begin(), d.reliableSends.end());
    constexpr int kFrames = 8;
    int datagramsWithSends = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // A frame as the game runs it: traffic in, then the record and two calls, then the flush.
        r.a.client->Service();
        r.a.Take();
        // On loopback a datagram is in the relay's socket once sent: what came before is not counted.
        relay.Pump();
        const size_t mark = relay.Seen().size();
        ASSERT_TRUE(r.a.client->SendState(r.body, {proto::Value(frame)}));
        ASSERT_TRUE(r.a.client->SendRemoteCall(3, "Fire", proto::Target::Others, {proto::Value(frame)}));
        ASSERT_TRUE(r.a.client->SendRemoteCall(3, "Hit", proto::Target::Others, {proto::Value(frame)}));
        r.a.client->Flush();
        // Nothing services a now: what the relay sees was sent by the flush.
        const Datagram* sent = nullptr;
        ASSERT_TRUE(Until(
            [&] { relay.Pump(); },
            [&] {
                for (size_t i = mark; i < relay.Seen().size() && !sent; ++i) {
                    if (relay.Seen()[i].toServer && relay.Seen()[i].unreliableSends > 0) sent = &relay.Seen()[i];
                }
                return sent != nullptr;
            }))
            << "frame " << frame << ": the flush sent nothing";
        size_t newCalls = 0;
        for (const auto& s : sent->reliableSends) newCalls += reliableSeen.insert(s).second;
        // Both calls of the frame are one reliable packet, in the record's datagram.
        EXPECT_EQ(newCalls, 1u) << "frame " << frame << ": the calls left apart from the record";
        EXPECT_EQ(sent->unreliableSends, 1u) << "frame " << frame;
        // The room hears the frame before the next one begins.
        ASSERT_TRUE(Until(
            [&] {
                relay.Pump();
                r.b.client->Service();
                r.b.Take();
            },
            [&] { return r.b.calls.size() == 2u * static_cast<size_t>(frame + 1); }));
        // Whatever else a's socket sent meanwhile carried no send of this frame (only
        // acknowledgements, pings or retransmissions).
        for (size_t i = mark; i < relay.Seen().size(); ++i) {
            const Datagram& d = relay.Seen()[i];
            if (!d.toServer) continue;
            bool fresh = d.unreliableSends > 0;
            for (const auto& s : d.reliableSends) fresh |= reliableSeen.insert(s).second;
            datagramsWithSends += fresh;
        }
    }
    EXPECT_EQ(datagramsWithSends, kFrames);
    EXPECT_EQ(r.b.calls.size(), 2u * kFrames);
}

TEST(Datagrams, RecordsKeepArrivingWhileALostCallIsSentAgain) {
    ServerProcess server;
    ASSERT_NE(server.Port(), 0);
    FaultRelay relay(server.Port());
    Room r;
    // Only b goes through the relay, so its link down from the server is the lossy one.
    Populate(r, server.Port(), relay.Port(), [&] { relay.Pump(); });
    if (HasFatalFailure()) return;

    // The first datagram down to b with a new reliable send (the call) is lost, and so is every
    // retransmission of it until three more datagrams with records got through.
    bool armed = false;
    FirstReliableSend lost;
    int recordsPassedSince = 0;
    int drops = 0;
    relay.SetFault([&](const Datagram& d) {
        if (d.toServer || !armed) return false;
        if (lost.CarriedBy(d) && recordsPassedSince < 3) {
            ++drops;
            return true;
        }
        if (lost.send && d.unreliableSends > 0) ++recordsPassedSince;
        return false;
    });

    constexpr int kCallFrame = 5;
    int frame = 0;
    ASSERT_TRUE(Until(
        [&] {
            relay.Pump();
            r.a.client->Service();
            r.a.Take();
            r.a.client->SendState(r.body, {proto::Value(frame)});
            if (frame == kCallFrame) {
                armed = true;
                r.a.client->SendRemoteCall(3, "Explode", proto::Target::Others, {});
            }
            r.a.client->Flush();
            ++frame;
            relay.Pump();
            r.b.client->Service();
            r.b.Take();
            r.b.client->Flush();
        },
        [&] { return !r.b.calls.empty(); }))
        << "the lost call never arrived";
    EXPECT_GE(drops, 1);
    EXPECT_EQ(r.b.calls, std::vector<std::string>{"Explode"});
    // Records sent after the call reached b before the call's retransmission did.
    int later = 0;
    for (size_t i = 0; i < r.b.callsAt[0]; ++i) later += r.b.stateFrames[i] > kCallFrame;
    EXPECT_GE(later, 2) << "records waited behind the lost call";
}

// One call lost with every resend of it for 4 s, each way: ENet waits twice as long before each
// resend, so that is four or more losses in a row, as a phone's link that loses a tenth each way
// deals out now and then. The link carries everything else meanwhile; it stays up, and the call
// arrives with the first resend let through.
TEST(Datagrams, ACallLostWithEveryResendForFourSecondsArrivesAndTheLinkStaysUp) {
    for (const bool up : {false, true}) {
        SCOPED_TRACE(up ? "lost on its way up to the server" : "lost on its way down from the server");
        ServerProcess server;
        ASSERT_NE(server.Port(), 0);
        FaultRelay relay(server.Port());
        Room r;
        // Only b goes through the relay; it sends the call or is sent it.
        Populate(r, server.Port(), relay.Port(), [&] { relay.Pump(); });
        if (HasFatalFailure()) return;

        bool armed = false;
        FirstReliableSend lost;
        std::optional<Clock::time_point> firstDrop;
        int drops = 0;
        relay.SetFault([&](const Datagram& d) {
            if (d.toServer != up || !armed || !lost.CarriedBy(d)) return false;
            if (!firstDrop) firstDrop = Clock::now();
            if (Clock::now() - *firstDrop >= std::chrono::seconds(4)) return false;
            ++drops;
            return true;
        });

        Member& sender = up ? r.b : r.a;
        Member& receiver = up ? r.a : r.b;
        bool dropped = false;
        int frame = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(40);
        while (receiver.calls.empty() && !dropped && Clock::now() < deadline) {
            relay.Pump();
            for (Member* m : {&r.a, &r.b}) {
                m->client->Service();
                m->Take();
            }
            r.a.client->SendState(r.body, {proto::Value(frame)});
            if (frame++ == 5) {
                armed = true;
                sender.client->SendRemoteCall(3, "Explode", proto::Target::Others, {});
            }
            for (Member* m : {&r.a, &r.b}) m->client->Flush();
            dropped = !r.b.client->IsConnected() || r.a.client->Players().size() != 2;
            pollfd none{-1, 0, 0};
            poll(&none, 0, 1);
        }
        EXPECT_FALSE(dropped) << "the link was given up after " << drops << " losses of the call";
        EXPECT_GE(drops, 4) << "the call was not lost long enough";
        EXPECT_EQ(receiver.calls, std::vector<std::string>{"Explode"});
    }
}

}  // namespace
}  // namespace bs::net::testing
