// Hostile members of our protocol against honest players on the brickstorm-server program over
// real UDP: floods of connection requests, of bytes, of room requests and of rooms leave the
// honest players playing.

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "HandshakeFlood.h"
#include "NetFixture.h"
#include "ServerProcess.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"
#include "protocol/MessageCodec.h"

namespace bs::net::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct Member {
    std::unique_ptr<RoomClient> client;
    std::vector<RoomEvent> events;
    bool stalled = false;  // neither reads nor acknowledges anything any more

    template <class E>
    std::vector<E> Of() const {
        return EventsOfKind<E>(events);
    }
    size_t CallsOf(const std::string& method) const {
        const auto calls = Of<proto::RemoteCallEvent>();
        return std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.method == method; });
    }
    template <class E>
    bool Says(const std::string& part) const {
        for (const E& e : Of<E>()) {
            if (e.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

// A client of the wire format alone, which sends what it likes and keeps every answer.
struct BareClient {
    std::unique_ptr<Transport> transport;
    std::vector<proto::Message> received;
    bool connected = false;
    std::vector<uint8_t> scratch;

    template <class M>
    void Send(const std::vector<M>& messages) {
        std::vector<uint8_t> packet;
        for (const M& m : messages) proto::AppendMessage(packet, m, scratch);
        transport->Send(proto::Channel::Reliable, packet);
    }
    void Pump() {
        std::vector<TransportEvent> events;
        transport->Poll(events);
        for (TransportEvent& ev : events) {
            if (ev.kind == TransportEvent::Kind::Connected) connected = true;
            if (ev.kind != TransportEvent::Kind::Received) continue;
            proto::ForEachFrame(ev.data, [&](std::span<const uint8_t> bytes) {
                proto::Message m;
                if (proto::Decode(bytes, m).Ok()) received.push_back(std::move(m));
            });
        }
    }
    template <class M>
    std::vector<M> Of() const {
        std::vector<M> out;
        for (const proto::Message& m : received) {
            if (const M* e = std::get_if<M>(&m)) out.push_back(*e);
        }
        return out;
    }
};

class HostileFloodTest : public ::testing::Test {
protected:
    std::unique_ptr<ServerProcess> server;
    std::vector<std::unique_ptr<Member>> members;
    std::vector<BareClient*> bare;

    void Start(const std::vector<std::string>& args, size_t loops = 1) {
        server = std::make_unique<ServerProcess>(args, loops);
        ASSERT_EQ(server->Ports().size(), loops) << server->Log();
    }
    Member& Connect(const std::string& nickname) {
        auto m = std::make_unique<Member>();
        m->client = std::make_unique<RoomClient>(EnetTransport::Connect("127.0.0.1", server->Port()));
        m->client->Connect("hostile", nickname);
        members.push_back(std::move(m));
        return *members.back();
    }
    Member& InRoom(const std::string& nickname, const std::string& room, int places = 8) {
        Member& m = Connect(nickname);
        proto::RoomOptions options;
        options.maxPlayers = places;
        m.client->JoinOrCreateRoom(room, options);
        EXPECT_TRUE(RunUntil([&] { return m.client->InRoom(); })) << nickname << " never got into " << room;
        return m;
    }
    BareClient Bare(uint16_t port) {
        BareClient b;
        b.transport = EnetTransport::Connect("127.0.0.1", port);
        b.transport->Open();
        return b;
    }

    // Pumps everyone but the stalled until done() holds or `seconds` of real time pass.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            for (auto& m : members) {
                if (m->stalled) continue;
                m->client->Service();
                while (auto ev = m->client->NextEvent()) m->events.push_back(std::move(*ev));
            }
            for (BareClient* b : bare) b->Pump();
            if (done()) return true;
            poll(nullptr, 0, 1);
        }
        return done();
    }
    void RunFor(double seconds) {
        RunUntil([] { return false; }, seconds);
    }
};

// Requests from 199 addresses that never finish their handshake, to both loops of a server, in
// waves that fill every place ENet has: a new player still gets in, and so does one handed
// over to the other loop.
TEST_F(HostileFloodTest, HalfOpenConnectionsFromManyAddressesLeaveRoomForNewPlayersAndHandOvers) {
    Start({}, 2);
    Member& ann = InRoom("ann", "front");  // a tie between the loops goes to the one asked
    HandshakeFlood flood(server->Ports(), 199, 24, 2.0);
    ASSERT_TRUE(RunUntil([&] { return flood.Sent() > 199u * 24 * 2; }));
    RunFor(0.5);

    Member& bob = Connect("bob");
    bob.client->JoinRoom("front");
    EXPECT_TRUE(RunUntil([&] { return bob.client->InRoom() && ann.client->Players().size() == 2; }))
        << "a new player cannot get in during the flood";
    Member& cy = Connect("cy");
    proto::RoomOptions options;
    cy.client->CreateRoom("back", options);
    EXPECT_TRUE(RunUntil([&] { return cy.client->InRoom(); })) << "the hand-over into the other loop failed";
    EXPECT_TRUE(std::regex_search(server->Log(), std::regex("loop 1: peer [0-9]+ created room 'back'")))
        << "the room was not made on the other loop";
}

// A member relays the largest calls as fast as the call budget lets it, and another member has
// stopped reading: the calls reach the room at the byte budget only, and the member who reads
// nothing is let go once its backlog passes the server's limit, long before its link times out.
TEST_F(HostileFloodTest, LargeCallsAreHeldToAByteBudgetAndAMemberFarBehindIsDropped) {
    Start({"--max-queued-kb", "256"});
    Member& ann = InRoom("ann", "r");
    Member& bob = InRoom("bob", "r");
    Member& sam = InRoom("sam", "r");
    Member& mallory = InRoom("mallory", "r");
    ASSERT_TRUE(RunUntil([&] { return ann.client->Players().size() == 4; }));
    const int samActor = sam.client->LocalActor();
    sam.stalled = true;

    const std::string text(4000, 'x');
    const proto::ValueList junk{text, text, text, std::string(3000, 'x')};
    const size_t callBytes = 3 * 4000 + 3000;
    const auto started = Clock::now();
    for (int burst = 0; burst < 40; ++burst) {  // 200 a second for 2 s, under the 500 calls allowed
        for (int i = 0; i < 10; ++i) mallory.client->SendRemoteCall(3, "Junk", proto::Target::Others, junk);
        RunFor(0.05);
    }
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& p : ann.client->Players()) {
            if (p.actor == samActor) return false;
        }
        return true;
    })) << "the member who reads nothing is still in the room";
    RunFor(0.5);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    const double budget = 128 * 1024;  // the server's bytes a second per member
    EXPECT_LE(static_cast<double>(bob.CallsOf("Junk") * callBytes), budget * (seconds + 1))
        << bob.CallsOf("Junk") << " calls of " << callBytes << " bytes in " << seconds << " s";
    EXPECT_GT(bob.CallsOf("Junk"), 0u);
    EXPECT_TRUE(mallory.Says<proto::ErrorReply>("KB a second"));
    EXPECT_NE(server->Log().find("dropped: more than 256 KB wait for it"), std::string::npos)
        << server->Log();

    ann.client->SendRemoteCall(3, "Marker", proto::Target::Others, {});
    EXPECT_TRUE(RunUntil([&] { return bob.CallsOf("Marker") == 1; })) << "the room plays on";
}

// A member asks for a room of the other loop 300 times at once: a few requests a second are
// handed over, the rest fail as over its budget, and only the last token it got opens the room.
TEST_F(HostileFloodTest, RoomRequestsHaveABudgetAndAPeerHoldsOneLiveHandOverToken) {
    Start({}, 2);
    InRoom("ann", "here");
    Member& bea = Connect("bea");
    bea.client->CreateRoom("there", {});  // the loop with fewer rooms: the other one
    ASSERT_TRUE(RunUntil([&] { return bea.client->InRoom(); }));

    BareClient mallory = Bare(server->Ports()[0]);
    bare.push_back(&mallory);
    ASSERT_TRUE(RunUntil([&] { return mallory.connected; }));
    mallory.Send(std::vector{proto::Hello{proto::kProtocolVersion, "hostile", std::string("mallory")}});
    mallory.Send(std::vector<proto::JoinRoom>(300, proto::JoinRoom{"there"}));
    ASSERT_TRUE(RunUntil([&] { return !mallory.Of<proto::RequestFailed>().empty(); }));
    RunFor(1.0);
    const auto handOvers = mallory.Of<proto::HandOver>();
    ASSERT_FALSE(handOvers.empty());
    EXPECT_LE(handOvers.size(), 12u) << "a second's worth at once, and five a second after it";
    const auto failed = mallory.Of<proto::RequestFailed>();
    EXPECT_NE(failed.front().text.find("room requests a second"), std::string::npos) << failed.front().text;

    BareClient there = Bare(static_cast<uint16_t>(handOvers.back().port));
    bare.push_back(&there);
    ASSERT_TRUE(RunUntil([&] { return there.connected; }));
    there.Send(std::vector{proto::Hello{proto::kProtocolVersion, "hostile", std::string("mallory")}});
    if (handOvers.size() > 1) {
        there.Send(std::vector{proto::PresentToken{handOvers.front().token}});
        ASSERT_TRUE(RunUntil([&] { return !there.Of<proto::ErrorReply>().empty(); }))
            << "an earlier token still opens the room";
        EXPECT_NE(there.Of<proto::ErrorReply>()[0].text.find("unknown or expired"), std::string::npos);
    }
    there.Send(std::vector{proto::PresentToken{handOvers.back().token}});
    there.Send(std::vector{proto::JoinRoom{"there"}});
    EXPECT_TRUE(RunUntil([&] { return !there.Of<proto::RoomJoined>().empty(); }));
    EXPECT_TRUE(RunUntil([&] { return bea.client->Players().size() == 2; }));
}

// A room of one place holds a quarter of the store for late joiners, not all of it; and one
// address makes only so many rooms, which it gets back as its rooms close.
TEST_F(HostileFloodTest, AOnePlaceRoomKeepsAQuarterOfTheReplayStoreAndAnAddressMakesFewRooms) {
    Start({"--max-rooms-per-address", "3"});
    InRoom("ann", "ann's");
    Member& mallory = InRoom("mallory", "solo", 1);
    const proto::ValueList big{std::string(4000, 'x')};
    for (int burst = 0; burst < 4; ++burst) {  // 160 KB, within the byte budget
        for (int i = 0; i < 10; ++i)
            mallory.client->SendRemoteCall(3, "Keep", proto::Target::AllBuffered, big);
        RunFor(0.45);
    }
    RunFor(0.5);
    EXPECT_TRUE(mallory.Says<proto::ErrorReply>("this player's share of the room's store"))
        << "a room of one place kept 160 KB of one player's calls";

    InRoom("kim", "kim's");  // the third room from 127.0.0.1
    Member& lee = Connect("lee");
    lee.client->CreateRoom("lee's", {});
    ASSERT_TRUE(RunUntil([&] { return !lee.Of<proto::RequestFailed>().empty(); }));
    EXPECT_EQ(lee.Of<proto::RequestFailed>()[0].reason, proto::FailReason::ServerFull);
    EXPECT_TRUE(lee.Says<proto::RequestFailed>("3 rooms made from this address are open here already"));

    mallory.client->LeaveRoom();
    RunFor(0.3);
    lee.client->CreateRoom("lee's", {});
    EXPECT_TRUE(RunUntil([&] { return lee.client->InRoom(); })) << "a closed room is not given back";
}

}  // namespace
}  // namespace bs::net::testing
