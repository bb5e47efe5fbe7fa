// The room server on several service loops, over real UDP on 127.0.0.1: one lobby for all of
// them, and clients handed over to the loop of the room they ask for.

#include "server/ServiceLoops.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "NetFixture.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"

namespace bs::net::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct Client {
    std::unique_ptr<RoomClient> client;
    std::vector<RoomEvent> events;

    template <class E>
    std::vector<E> Of() const {
        return EventsOfKind<E>(events);
    }
    bool InRoomWith(size_t players) const { return client->InRoom() && client->Players().size() == players; }
    bool Lists(const std::string& room, int players) const {
        for (const proto::RoomInfo& r : client->RoomList()) {
            if (r.name == room && r.playerCount == players) return true;
        }
        return false;
    }
};

class ServiceLoopsTest : public ::testing::Test {
protected:
    server::ServerConfig config;
    std::unique_ptr<server::ServiceLoops> loops;
    std::vector<uint16_t> ports;
    std::vector<std::unique_ptr<Client>> clients;
    std::mutex logLock;
    std::vector<std::string> log;

    void Start(size_t n) {
        config.roomListInterval = 0.05;
        loops =
            std::make_unique<server::ServiceLoops>(config, [this](proto::LogLevel, const std::string& line) {
                std::lock_guard g(logLock);
                log.push_back(line);
            });
        server::ServiceLoopsOptions options;
        options.net.bindAddress = "127.0.0.1";
        options.net.port = 0;
        options.loops = n;
        std::string error;
        ASSERT_TRUE(loops->Start(options, error)) << error;
        ports = loops->Ports();
        ASSERT_EQ(ports.size(), n);
    }

    // Connected to loop `loop`, as every client is to the server's first port unless told otherwise.
    Client& Connect(const std::string& nickname, size_t loop = 0) {
        auto c = std::make_unique<Client>();
        c->client = std::make_unique<RoomClient>(EnetTransport::Connect("127.0.0.1", ports[loop]));
        c->client->Connect("loops", nickname);
        clients.push_back(std::move(c));
        Client& added = *clients.back();
        EXPECT_TRUE(RunUntil([&] { return added.client->IsConnected(); }));
        return added;
    }

    Client& InNewRoom(const std::string& nickname, const std::string& room) {
        Client& c = Connect(nickname);
        proto::RoomOptions options;
        options.maxPlayers = 4;
        c.client->CreateRoom(room, options);
        EXPECT_TRUE(RunUntil([&] { return c.client->InRoom(); })) << nickname << " never got into " << room;
        return c;
    }

    // Pumps every client until done() holds or 10 s of real time pass.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            for (auto& c : clients) {
                c->client->Service();
                while (auto ev = c->client->NextEvent()) c->events.push_back(std::move(*ev));
            }
            if (done()) return true;
            poll(nullptr, 0, 1);
        }
        return false;
    }

    void TearDown() override {
        clients.clear();
        if (loops) loops->Stop();
    }
};

TEST_F(ServiceLoopsTest, ClientsOfRoomsOnDifferentLoopsSeeOneLobbyAndJoinEachOthersRooms) {
    Start(3);
    // New rooms go to the loop with the fewest: one room on each loop.
    Client& a = InNewRoom("a", "ra");
    Client& b = InNewRoom("b", "rb");
    Client& c = InNewRoom("c", "rc");
    const int cBody = c.client->Instantiate("Player", {0, 1, 0}, {0, 0, 0, 1}, 0, {});
    ASSERT_NE(cBody, 0);

    Client& d = Connect("d");
    d.client->JoinLobby();
    ASSERT_TRUE(RunUntil([&] { return d.Lists("ra", 1) && d.Lists("rb", 1) && d.Lists("rc", 1); }));

    // d, on the first loop, joins the room of the third and plays with c there.
    d.client->JoinRoom("rc");
    ASSERT_TRUE(RunUntil([&] { return d.InRoomWith(2) && c.InRoomWith(2); }));
    EXPECT_EQ(d.client->OwnerOf(cBody), c.client->LocalActor());
    EXPECT_EQ(d.Of<proto::RequestFailed>().size(), 0u);
    EXPECT_EQ(d.client->HandOvers(), 0) << "told where the room lives, d goes there itself";
    EXPECT_EQ(d.client->DirectJoins(), 1);
    ASSERT_TRUE(d.client->SendRemoteCall(cBody, "Wave", proto::Target::Others, {proto::Value(7)}));
    ASSERT_TRUE(RunUntil([&] { return !c.Of<proto::RemoteCallEvent>().empty(); }));
    EXPECT_EQ(c.Of<proto::RemoteCallEvent>()[0].sender, d.client->LocalActor());

    // b leaves its room on the second loop: its lobby there lists the rooms of the other two.
    b.client->LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return !b.client->InRoom(); }));
    b.client->JoinLobby();
    ASSERT_TRUE(RunUntil([&] { return b.Lists("ra", 1) && b.Lists("rc", 2); }));
    EXPECT_FALSE(b.Lists("rb", 0)) << "an empty room stays listed";

    // A random join lands in a room of whichever loop; a joins d's room by name from its own.
    Client& e = Connect("e");
    e.client->JoinRandomRoom();
    ASSERT_TRUE(RunUntil([&] { return e.client->InRoom(); }));
    EXPECT_TRUE(e.client->RoomName() == "ra" || e.client->RoomName() == "rc");
    a.client->LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return !a.client->InRoom(); }));
    a.client->JoinRoom("rc");
    ASSERT_TRUE(RunUntil([&] { return a.client->InRoom() && a.client->RoomName() == "rc"; }));

    EXPECT_EQ(a.client->DirectJoins(), 1);
    clients.clear();
    loops->Stop();
    // Rooms created while connecting (rb, rc) and the random join still go through a hand-over.
    EXPECT_GE(loops->Stats().handOvers, 2u);
}

TEST_F(ServiceLoopsTest, AHandOverToAFullLoopFailsWithAClearReasonAndTheClientStaysConnected) {
    config.maxPeers = 2;
    Start(2);
    Client& a = InNewRoom("a", "home");  // the first loop, the one a came to
    Client& b = InNewRoom("b", "away");  // handed over to the second: it has fewer rooms
    Connect("c", 1);                     // the second loop is full now

    a.client->LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return !a.client->InRoom(); }));
    a.client->JoinRoom("away");
    ASSERT_TRUE(RunUntil([&] { return !a.Of<proto::RequestFailed>().empty(); }));
    const proto::RequestFailed failed = a.Of<proto::RequestFailed>()[0];
    EXPECT_EQ(failed.request, proto::MsgType::JoinRoom);
    EXPECT_EQ(failed.reason, proto::FailReason::ServerFull);
    EXPECT_NE(failed.text.find("full"), std::string::npos) << failed.text;
    EXPECT_FALSE(a.client->InRoom());
    EXPECT_EQ(b.client->Players().size(), 1u);

    // Still connected where it was: the lobby answers there.
    ASSERT_TRUE(a.client->IsConnected());
    a.client->JoinLobby();
    ASSERT_TRUE(RunUntil([&] { return a.Lists("away", 1); }));
}

TEST_F(ServiceLoopsTest, APersonHandedOverToAFullRoomOfBotsTakesTheNewestBotsPlaceThere) {
    Start(2);
    InNewRoom("first", "home");             // the first loop
    Client& host = InNewRoom("p", "bots");  // the second: it has fewer rooms
    std::vector<Client*> bots;
    for (const char* name : {"b1", "b2", "b3", "b4"}) {
        Client& bot = Connect(name);  // every one of them comes to the first loop
        bot.client->SetBot(true);
        bot.client->JoinRoom("bots");
        bots.push_back(&bot);
        ASSERT_TRUE(RunUntil([&] { return bot.client->InRoom() || !bot.Of<proto::RequestFailed>().empty(); }));
    }
    ASSERT_TRUE(host.InRoomWith(4));
    ASSERT_EQ(bots[3]->Of<proto::RequestFailed>().size(), 1u);
    EXPECT_EQ(bots[3]->Of<proto::RequestFailed>()[0].reason, proto::FailReason::Full) << "a bot finds it full";
    const int newest = bots[2]->client->LocalActor();
    for (const Player& p : host.client->Players()) EXPECT_EQ(p.isBot, p.actor != host.client->LocalActor());

    Client& person = Connect("q");
    person.client->JoinRoom("bots");
    ASSERT_TRUE(RunUntil([&] { return person.InRoomWith(4) && host.InRoomWith(4); }));
    ASSERT_TRUE(RunUntil([&] { return !bots[2]->Of<proto::RoomLeft>().empty(); }));
    const proto::RoomLeft left = bots[2]->Of<proto::RoomLeft>()[0];
    EXPECT_EQ(left.reason, proto::LeaveReason::PlaceTaken);
    EXPECT_NE(left.text.find("took this bot's place"), std::string::npos) << left.text;
    EXPECT_TRUE(bots[2]->client->IsConnected()) << "the bot ends its session itself";
    EXPECT_FALSE(host.client->FindPlayer(newest));
    EXPECT_FALSE(person.client->FindPlayer(person.client->LocalActor())->isBot);
    EXPECT_TRUE(bots[0]->client->InRoom() && bots[1]->client->InRoom());
}

// A server known by name: each lookup of it (the first connection's, and each hand-over's) waits
// on a thread of its own while the client's frames go on, until the test lets it answer.
class NameLookups {
public:
    std::optional<uint32_t> Resolve(const std::string& host) {
        std::unique_lock g(lock_);
        asked_.push_back(host);
        onThreads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
        // Never for ever: a lookup on the frame thread would otherwise hang the test.
        changed_.wait_for(g, std::chrono::seconds(5), [&] { return answers_ > 0; });
        if (answers_ == 0) return std::nullopt;
        --answers_;
        return found_;
    }
    void Answer(std::optional<uint32_t> found) {
        std::lock_guard g(lock_);
        found_ = found;
        ++answers_;
        changed_.notify_all();
    }
    size_t Asked() {
        std::lock_guard g(lock_);
        return asked_.size();
    }
    bool AllOffThread(std::thread::id frame) {
        std::lock_guard g(lock_);
        return std::find(onThreads_.begin(), onThreads_.end(), frame) == onThreads_.end();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> asked_;
    std::vector<std::thread::id> onThreads_;
    int answers_ = 0;
    std::optional<uint32_t> found_;
};

TEST_F(ServiceLoopsTest, AServerNamedByItsHostNameIsLookedUpOffTheFrameAlsoForAHandOver) {
    Start(2);
    InNewRoom("first", "home");          // the first loop
    Client& b = InNewRoom("b", "away");  // the second: it has fewer rooms
    NameLookups names;
    const uint32_t loopback = *ResolveHost("127.0.0.1");
    auto c = std::make_unique<Client>();
    c->client = std::make_unique<RoomClient>(EnetTransport::Connect(
        "game.example", ports[0], [&names](const std::string& host) { return names.Resolve(host); }));
    c->client->Connect("loops", "c");
    clients.push_back(std::move(c));
    Client& a = *clients.back();

    // Frames go on while the name is looked up; the connection follows the answer.
    ASSERT_TRUE(RunUntil([&] { return names.Asked() == 1; }));
    EXPECT_FALSE(a.client->IsConnected());
    names.Answer(loopback);
    ASSERT_TRUE(RunUntil([&] { return a.client->IsConnected(); }));

    // The way to the room's loop names the same host: looked up again, off the frame.
    a.client->JoinRoom("away");
    ASSERT_TRUE(RunUntil([&] { return names.Asked() == 2; }));
    for (int frame = 0; frame < 50; ++frame) RunUntil([] { return true; });
    EXPECT_FALSE(a.client->InRoom());
    EXPECT_TRUE(a.client->IsConnected()) << "still with the first loop meanwhile";
    names.Answer(loopback);
    ASSERT_TRUE(RunUntil([&] { return a.InRoomWith(2) && b.InRoomWith(2); }));

    // A name that finds no address fails the request with the reason; the client stays. Told to
    // go straight to the room's loop, it tries the old way once that fails: the hand-over names
    // the same host, looked up once more.
    a.client->LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return !a.client->InRoom(); }));
    a.client->JoinRoom("home");
    ASSERT_TRUE(RunUntil([&] { return names.Asked() == 3; }));
    names.Answer(std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return names.Asked() == 4; }));
    EXPECT_TRUE(a.Of<proto::RequestFailed>().empty());
    names.Answer(std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return !a.Of<proto::RequestFailed>().empty(); }));
    EXPECT_NE(a.Of<proto::RequestFailed>()[0].text.find("unknown server address 'game.example'"), std::string::npos)
        << a.Of<proto::RequestFailed>()[0].text;
    EXPECT_TRUE(a.client->IsConnected());
    EXPECT_TRUE(names.AllOffThread(std::this_thread::get_id()));
}

}  // namespace
}  // namespace bs::net::testing
