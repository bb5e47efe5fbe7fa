/*
 * Runs several RoomClients against one in-process LoopbackServer and checks what each of them sees
 * of rooms, calls, objects and connections. A test brings clients in with Connect or InRoom, sends
 * requests, then calls Settle, which carries the traffic and moves each client's events into its
 * own list for the checks. Those lists grow through the whole test until ClearEvents, so a count
 * of events depends on where that was last called. Literal actor numbers follow the order in which
 * clients entered the room: the first InRoom is actor 1 and its master. Time limits on the server
 * are passed with server.Advance.
 */
#include "NetFixture.h"

namespace bs::net::testing {
namespace {

using proto::FailReason;
using proto::Target;

constexpr int kSceneView = 7;  // a scene object: fixed id, controlled by the master client

class RoomClientTest : public NetFixture {};

TEST_F(RoomClientTest, JoinerGetsBufferedCallsInSendingOrderBeforeLiveTraffic) {
    RoomClient& a = InRoom("r");
    // Created while a is alone, so b can learn of the box from the replay and from nothing else.
    const int box = a.Instantiate("Box", {1, 2, 3}, {0, 0, 0, 1}, 0, {proto::Value(5)});
    a.SendRemoteCall(kSceneView, "first", Target::AllBuffered, {proto::Value(1)});
    // Neither buffered nor sent while anyone else is in the room, so it must be missing from b's
    // calls.
    a.SendRemoteCall(kSceneView, "notKept", Target::Others, {});
    a.SendRemoteCall(box, "onBox", Target::OthersBuffered, {});
    a.SendRemoteCall(kSceneView, "second", Target::AllBuffered, {proto::Value(2)});
    Settle();

    RoomClient& b = Connect();
    b.JoinRoom("r");
    // One Service and one Step by hand put b in the room. Settle here would also hand b its replay
    // before "live" is sent, and the order of the two would no longer be tested.
    b.Service();
    server.Step();  // b is in; its replay waits for it, undelivered
    a.SendRemoteCall(kSceneView, "live", Target::Others, {});
    Settle();

    EXPECT_EQ(Calls(b), (std::vector<std::string>{"first", "onBox", "second", "live"}));
    // The replayed creation comes before the calls addressed to it, right after joining.
    auto& evs = Events(b);
    // Both searches give positions in the same vector, so comparing the iterators compares arrival
    // order. Were RoomJoined missing, joined would be end() and the comparison below would fail
    // too.
    auto created = std::find_if(evs.begin(), evs.end(),
                                [](auto& e) { return std::holds_alternative<proto::ObjectCreated>(e); });
    auto joined = std::find_if(evs.begin(), evs.end(),
                               [](auto& e) { return std::holds_alternative<event::RoomJoined>(e); });
    ASSERT_NE(created, evs.end());
    EXPECT_LT(joined, created);
    EXPECT_EQ(std::get<proto::ObjectCreated>(*created).spawn.data, proto::ValueList{proto::Value(5)});
    EXPECT_EQ(b.OwnerOf(box), 1);
    for (const auto& call : EventsOf<proto::RemoteCallEvent>(b)) {
        EXPECT_EQ(call.sender, 1);
        EXPECT_EQ(b.MasterActor(), 1);
    }
}

// Three buffered calls, of which two lose their ground: "onBox" goes with its object, "fromB" with
// its sender. The Settle before Destroy and LeaveRoom makes sure the server has taken all three in
// first.
TEST_F(RoomClientTest, BufferedCallsOfDestroyedObjectsAndDepartedSendersAreNotReplayed) {
    RoomClient& a = InRoom("r");
    RoomClient& b = InRoom("r");
    const int box = a.Instantiate("Box", {}, {0, 0, 0, 1}, 0, {});
    a.SendRemoteCall(box, "onBox", Target::AllBuffered, {});
    b.SendRemoteCall(kSceneView, "fromB", Target::AllBuffered, {});
    a.SendRemoteCall(kSceneView, "kept", Target::AllBuffered, {});
    Settle();
    ASSERT_TRUE(a.Destroy(box));
    b.LeaveRoom();
    Settle();

    RoomClient& c = InRoom("r");
    EXPECT_EQ(Calls(c), std::vector<std::string>{"kept"});
    EXPECT_TRUE(EventsOf<proto::ObjectCreated>(c).empty());
}

// One call for each way of addressing. a is the master, so "toMaster" comes back to it as well;
// "all" does not.
TEST_F(RoomClientTest, AllViaServerComesBackToTheSenderAllDoesNot) {
    RoomClient& a = InRoom("r");
    RoomClient& b = InRoom("r");
    ClearEvents();
    ASSERT_TRUE(a.SendRemoteCall(kSceneView, "all", Target::All, {}));
    ASSERT_TRUE(a.SendRemoteCall(kSceneView, "via", Target::AllViaServer, {}));
    ASSERT_TRUE(a.SendRemoteCall(kSceneView, "toMaster", Target::MasterClient, {}));
    // With Target::Player the last argument names the receiving actor.
    ASSERT_TRUE(a.SendRemoteCall(kSceneView, "toB", Target::Player, {}, b.LocalActor()));
    Settle();
    EXPECT_EQ(Calls(a), (std::vector<std::string>{"via", "toMaster"}));
    EXPECT_EQ(Calls(b), (std::vector<std::string>{"all", "via", "toB"}));
    // A sender gets no copy of an All call, so RunsOnSender must say that the caller runs it
    // itself. An AllViaServer call returns as an event, and running it locally as well would run
    // it twice.
    EXPECT_TRUE(RunsOnSender(Target::All));
    EXPECT_TRUE(RunsOnSender(Target::AllBuffered));
    EXPECT_FALSE(RunsOnSender(Target::AllViaServer));
}

TEST_F(RoomClientTest, MasterPassesToTheLowestRemainingActorAndEveryoneIsTold) {
    RoomClient& a = InRoom("r");
    RoomClient& b = InRoom("r");
    RoomClient& c = InRoom("r");
    RoomClient& d = InRoom("r");
    // Actor 2 goes first to leave a gap: when actor 1 follows, the lowest one left is 3, neither
    // the next number nor the newest member.
    b.LeaveRoom();
    Settle();
    // Drops the events of b's departure, so that the single switch counted below is the one a's
    // leaving caused.
    ClearEvents();
    a.LeaveRoom();
    Settle();
    for (RoomClient* x : {&c, &d}) {
        auto switched = EventsOf<event::MasterClientSwitched>(*x);
        ASSERT_EQ(switched.size(), 1u);
        EXPECT_EQ(switched[0].newMaster.actor, 3);
        EXPECT_EQ(x->MasterActor(), 3);
        EXPECT_EQ(x->OwnerOf(kSceneView), 3);  // scene objects follow the master client
    }
    EXPECT_TRUE(c.IsMasterClient());
    EXPECT_FALSE(d.IsMasterClient());
}

TEST_F(RoomClientTest, OnlyTheMasterClosesConnectionsAndOnlyOwnerOrMasterDestroys) {
    RoomClient& a = InRoom("r");
    RoomClient& b = InRoom("r");
    RoomClient& c = InRoom("r");
    // b owns the box and a is the master, which leaves c with neither right to destroy it.
    const int bBox = b.Instantiate("Box", {}, {0, 0, 0, 1}, 0, {});
    Settle();
    EXPECT_FALSE(b.CloseConnection(a.LocalActor()));
    EXPECT_FALSE(c.Destroy(bBox));
    // The refusals above are the clients' return values; after this round a's view shows that the
    // room did not change either.
    Settle();
    EXPECT_EQ(a.Players().size(), 3u);
    EXPECT_EQ(a.OwnerOf(bBox), 2);

    EXPECT_TRUE(a.Destroy(bBox));  // the master may
    ASSERT_TRUE(a.CloseConnection(c.LocalActor()));
    Settle();
    // A closed connection ends more than the stay in the room: c is disconnected too, and gets one
    // RoomLeft and one Closed.
    EXPECT_FALSE(c.InRoom());
    EXPECT_FALSE(c.IsConnected());
    EXPECT_EQ(EventsOf<proto::RoomLeft>(c).size(), 1u);
    EXPECT_EQ(EventsOf<proto::Closed>(c).size(), 1u);
    EXPECT_EQ(EventsOf<proto::ObjectDestroyed>(b).size(), 1u);
    EXPECT_EQ(b.Players().size(), 2u);
}

TEST_F(RoomClientTest, CreateAndJoinFailuresComeBackWithTheirReason) {
    proto::RoomOptions two;
    two.maxPlayers = 2;
    // The first call creates the room with two seats and the second joins it, since InRoom joins a
    // room that exists. That leaves no seat for x.
    InRoom("full", "a", two);
    InRoom("full", "b");
    proto::RoomOptions closed;
    closed.open = false;
    InRoom("closed", "c", closed);  // its creator still gets in

    // The lambdas capture nothing, so they convert to plain function pointers; all a request needs
    // comes in as its client argument.
    struct Case {
        const char* what;
        void (*request)(RoomClient&);
        FailReason reason;
    } cases[] = {
        {"full room", [](RoomClient& x) { x.JoinRoom("full"); }, FailReason::Full},
        {"closed room", [](RoomClient& x) { x.JoinRoom("closed"); }, FailReason::Closed},
        {"no such room", [](RoomClient& x) { x.JoinRoom("nowhere"); }, FailReason::NotFound},
        {"name in use", [](RoomClient& x) { x.CreateRoom("full", {}); }, FailReason::AlreadyExists},
        {"empty name", [](RoomClient& x) { x.CreateRoom("", {}); }, FailReason::InvalidRequest},
        {"name too long", [](RoomClient& x) { x.CreateRoom(std::string(100, 'n'), {}); },
         FailReason::InvalidRequest},
    };
    // One client makes all the requests in turn, so each case also relies on the failure before it
    // having left x connected and free to ask again.
    RoomClient& x = Connect("x");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ClearEvents();
        k.request(x);
        Settle();
        auto failed = EventsOf<proto::RequestFailed>(x);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].reason, k.reason);
        EXPECT_FALSE(x.InRoom());
    }
}

TEST_F(RoomClientTest, RandomJoinTakesOnlyOpenVisibleRoomsWithSpace) {
    RoomClient& x = Connect("x");
    // No room exists yet, which gives the same NoMatch as rooms that do not qualify.
    x.JoinRandomRoom();
    Settle();
    ASSERT_EQ(EventsOf<proto::RequestFailed>(x).size(), 1u);
    EXPECT_EQ(EventsOf<proto::RequestFailed>(x)[0].reason, FailReason::NoMatch);

    // Each room misses exactly one condition: hidden is not visible, closed is not open, and the
    // one seat of "one" is taken by its creator.
    proto::RoomOptions hidden, closed, one;
    hidden.visible = false;
    closed.open = false;
    one.maxPlayers = 1;
    InRoom("hidden", "a", hidden);
    InRoom("closed", "b", closed);
    InRoom("one", "c", one);
    // Without this the failure of the first attempt would still be in the list and the count below
    // would be 2.
    ClearEvents();
    x.JoinRandomRoom();
    Settle();
    EXPECT_EQ(EventsOf<proto::RequestFailed>(x).size(), 1u);

    // The one room that qualifies, so the random choice has a single possible result.
    InRoom("open", "d");
    x.JoinRandomRoom();
    Settle();
    EXPECT_EQ(x.RoomName(), "open");
}

TEST_F(RoomClientTest, PlayersOfDifferentGameVersionsNeverMeet) {
    RoomClient& a = Connect("a", "1.0");
    a.CreateRoom("r", {});
    RoomClient& lobby1 = Connect("l1", "1.0");
    RoomClient& lobby2 = Connect("l2", "2.0");
    lobby1.JoinLobby();
    lobby2.JoinLobby();
    Settle();
    // The lists and player counts are read after a second of server time, which gives the server
    // the chance to send them out.
    server.Advance(1.0);
    Settle();
    EXPECT_EQ(lobby1.RoomList().size(), 1u);
    EXPECT_TRUE(lobby2.RoomList().empty());
    // Players are counted per version: a and lobby1 make 2, while lobby2 is alone in its own.
    EXPECT_EQ(lobby1.PlayersOnServer(), 2);
    EXPECT_EQ(lobby2.PlayersOnServer(), 1);

    RoomClient& b = Connect("b", "2.0");
    b.JoinRoom("r");
    Settle();
    ASSERT_EQ(EventsOf<proto::RequestFailed>(b).size(), 1u);
    EXPECT_EQ(EventsOf<proto::RequestFailed>(b)[0].reason, FailReason::NotFound);
    b.CreateRoom("r", {});  // the same name is free in its own version
    Settle();
    EXPECT_TRUE(b.InRoom());
    EXPECT_EQ(b.Players().size(), 1u);
}

TEST_F(RoomClientTest, ALeavingPlayersObjectsVanishEverywhereBeforeTheLeaveIsReported) {
    for (bool timeout : {false, true}) {
        SCOPED_TRACE(timeout ? "timed out, never back" : "left");
        // The clients of the first pass stay connected, so the second needs a room of its own to
        // start again from actor 1.
        const std::string room = timeout ? "t" : "l";
        RoomClient& a = InRoom(room);
        RoomClient& b = InRoom(room);
        RoomClient& c = InRoom(room);
        const int one = b.Instantiate("Box", {}, {0, 0, 0, 1}, 0, {});
        const int two = b.Instantiate("Box", {}, {0, 0, 0, 1}, 0, {});
        const int kept = a.Instantiate("Door", {}, {0, 0, 0, 1}, 0, {}, /*roomObject=*/true);
        Settle();
        ClearEvents();
        if (timeout) {
            // Its seat waits for it the server's time-to-live, then it goes as a leaver does.
            server.Drop(*Of(b).transport);
            // Destroying the client keeps it from connecting again. From here on b dangles, so the
            // checks on it below run in the other pass alone; a and c stay valid because each
            // Entry lives behind its own pointer.
            std::erase_if(entries, [&](const auto& e) { return e->client.get() == &b; });
            Settle();
            // One second past the time a seat is kept. The Settle before it lets the drop be
            // handled first, which is where PlayerAway comes from.
            server.Advance(server::ServerConfig{}.playerTtl + 1);
        } else {
            b.LeaveRoom();
        }
        Settle();
        for (RoomClient* x : {&a, &c}) {
            auto& evs = Events(*x);
            // Two destructions and the leave make 3 events; a timeout puts PlayerAway in front, so
            // they move to positions 1, 2 and 3. The assertion also guards the indexing below.
            ASSERT_EQ(evs.size(), timeout ? 4u : 3u);
            if (timeout) {
                EXPECT_EQ(std::get<event::PlayerAway>(evs[0]).player.actor, 2);
            }
            const size_t first = timeout ? 1 : 0;
            EXPECT_EQ(std::get<proto::ObjectDestroyed>(evs[first]).viewId, one);
            EXPECT_EQ(std::get<proto::ObjectDestroyed>(evs[first + 1]).viewId, two);
            EXPECT_EQ(std::get<event::PlayerLeft>(evs[first + 2]).player.actor, 2);
            // Owner 0 means that the view no longer knows the object.
            EXPECT_EQ(x->OwnerOf(one), 0);
            EXPECT_EQ(x->OwnerOf(kept), 1);  // the room's object stays, under the master client
        }
        if (!timeout) {
            EXPECT_FALSE(b.InRoom());
            EXPECT_EQ(EventsOf<proto::RoomLeft>(b).size(), 1u);
        }
    }
}

// The connection of a member drops; it connects again by itself and is the same player, its
// objects its own, with everything it missed and everything it sent meanwhile delivered once.
TEST_F(RoomClientTest, AClientWhoseConnectionDropsTakesItsSeatBackAsTheSamePlayer) {
    RoomClient& a = InRoom("r");
    RoomClient& b = InRoom("r");
    double clock = 0;
    // b reads its time from this variable, which stays at 0, so the drop and the return must work
    // without any client time passing.
    b.SetClock([&] { return clock; });
    const int box = b.Instantiate("Box", {}, {0, 0, 0, 1}, 0, {});
    Settle();
    ClearEvents();
    server.Drop(*Of(b).transport);
    // Before b is serviced again: what a sends now, and what b sends meanwhile.
    a.SendRemoteCall(kSceneView, "missed", Target::All, {});
    b.SendRemoteCall(box, "sentAway", Target::Others, {});
    // Settle returns at the first Step that moves nothing. These rounds go on regardless, giving b
    // time to notice the drop and connect again.
    for (int i = 0; i < 3; ++i) {
        b.Service();
        server.Step();
        a.Service();
    }
    Settle();
    EXPECT_TRUE(b.InRoom());
    EXPECT_EQ(b.LocalActor(), 2);
    EXPECT_EQ(EventsOf<event::ConnectionInterrupted>(b).size(), 1u);
    EXPECT_EQ(EventsOf<event::Rejoined>(b).size(), 1u);
    // A return to the seat is reported as Rejoined, not as a new RoomJoined, so a game can tell
    // the two apart.
    EXPECT_TRUE(EventsOf<event::RoomJoined>(b).empty());
    EXPECT_EQ(Calls(b), std::vector<std::string>{"missed"});
    EXPECT_EQ(Calls(a), std::vector<std::string>{"sentAway"});
    EXPECT_EQ(EventsOf<event::PlayerAway>(a).size(), 1u);
    EXPECT_EQ(EventsOf<event::PlayerBack>(a).size(), 1u);
    EXPECT_TRUE(EventsOf<event::PlayerLeft>(a).empty());
    EXPECT_EQ(a.OwnerOf(box), 2);
    EXPECT_FALSE(b.IsRejoining());
    // The return must also have gone through without the server logging a refusal.
    for (const auto& line : serverLog) EXPECT_EQ(line.find("refused"), std::string::npos) << line;
}

// Back from the background after longer than a server waits for a silent peer, the client takes
// its seat back at once; after a moment it goes on as it was.
TEST_F(RoomClientTest, BackFromTheBackgroundTheClientTakesItsSeatBackAsTheSamePlayer) {
    RoomClient& a = InRoom("r");
    RoomClient& b = InRoom("r");
    // A short absence must not cause a rejoin. The count of Rejoined events at the end proves it:
    // 2, both from the longer absences below.
    b.Resumed(1);
    Settle();
    EXPECT_FALSE(b.IsRejoining());
    for (int time = 0; time < 2; ++time) {  // the second time counts on what the first left
        SCOPED_TRACE(time);
        b.Resumed(30);
        // Already true before any traffic has moved: Resumed itself starts the rejoin.
        EXPECT_TRUE(b.IsRejoining());
        Settle();
        EXPECT_FALSE(b.IsRejoining());
    }
    EXPECT_TRUE(b.InRoom());
    EXPECT_EQ(b.LocalActor(), 2);
    EXPECT_EQ(EventsOf<event::Rejoined>(b).size(), 2u);
    EXPECT_EQ(a.Players().size(), 2u);
    EXPECT_TRUE(EventsOf<event::PlayerLeft>(a).empty());
}

TEST_F(RoomClientTest, PausedDispatchKeepsEventsAndTheViewWaiting) {
    RoomClient& a = InRoom("r");
    RoomClient& b = Connect("b");
    // Paused before the join is requested, so that RoomJoined itself is among the events held
    // back.
    b.PauseDispatch();
    b.JoinRoom("r");
    Settle();
    a.SendRemoteCall(kSceneView, "one", Target::All, {});
    a.SendRemoteCall(kSceneView, "two", Target::All, {});
    Settle();
    EXPECT_FALSE(b.InRoom());  // the view waits with the events
    // Settle asks for events in each round, so an empty list means that NextEvent gave none while
    // paused.
    EXPECT_TRUE(Events(b).empty());
    EXPECT_GT(b.PendingEvents(), 0u);

    b.ResumeDispatch();
    Settle();
    EXPECT_TRUE(b.InRoom());
    EXPECT_EQ(Calls(b), (std::vector<std::string>{"one", "two"}));
}

TEST_F(RoomClientTest, NicknameNeverSetIsAbsentAndDiffersFromEmpty) {
    RoomClient& a = InRoom("r", std::nullopt);
    RoomClient& b = InRoom("r", "");
    for (RoomClient* x : {&a, &b}) {
        // Both clients must see the same two players: a, without a nickname, and b, whose nickname
        // is set but empty.
        auto players = x->Players();
        ASSERT_EQ(players.size(), 2u);
        EXPECT_FALSE(players[0].nickname.has_value());
        EXPECT_EQ(players[1].nickname, std::optional<std::string>(""));
    }
    a.SetNickname("Ann");
    Settle();
    EXPECT_EQ(b.FindPlayer(1)->nickname, std::optional<std::string>("Ann"));
    EXPECT_EQ(a.FindPlayer(1)->nickname, std::optional<std::string>("Ann"));
}

TEST_F(RoomClientTest, RoomPropertiesAreSharedAndListedInTheLobby) {
    proto::RoomOptions options;
    options.maxPlayers = 4;
    options.properties.Set("KEY_GAME_MODE", 2);
    options.properties.Set("secret", "x");
    // Of the two properties this one alone is shown in the lobby; "secret" is known just to those
    // in the room.
    options.lobbyKeys = {"KEY_GAME_MODE"};
    RoomClient& a = InRoom("r", "a", options);
    RoomClient& lobby = Connect("l");
    lobby.JoinLobby();
    Settle();
    ASSERT_EQ(lobby.RoomList().size(), 1u);
    // A copy, so these checks do not depend on how the lobby's list changes later.
    const proto::RoomInfo info = lobby.RoomList()[0];
    EXPECT_EQ(info.name, "r");
    EXPECT_EQ(info.playerCount, 1);
    EXPECT_EQ(info.maxPlayers, 4);
    EXPECT_EQ(info.lobbyProperties, (proto::PropertyTable{{"KEY_GAME_MODE", 2}}));

    RoomClient& b = InRoom("r");
    // A null value removes its key, a new key is added, and keys that are not named keep their
    // values, as KEY_GAME_MODE does.
    b.SetRoomProperties({{"round", 3}, {"secret", proto::Value()}});
    Settle();
    for (RoomClient* x : {&a, &b}) {
        EXPECT_EQ(*x->RoomProperties().Find("round"), proto::Value(3));
        EXPECT_EQ(x->RoomProperties().Find("secret"), nullptr);
        EXPECT_EQ(*x->RoomProperties().Find("KEY_GAME_MODE")->Get<int32_t>(), 2);
    }
    server.Advance(1.0);
    Settle();
    EXPECT_EQ(lobby.RoomList()[0].playerCount, 2);
}

TEST_F(RoomClientTest, StateStreamReachesTheOthersInOrderAndTypesFromTheOwnerOnly) {
    RoomClient& a = InRoom("r");
    RoomClient& b = InRoom("r");
    const int body = b.Instantiate("Player", {}, {0, 0, 0, 1}, 0, {});
    Settle();
    // One value of each of several types. The floats are exact in binary, so the record can be
    // compared for equality after its trip.
    const proto::ValueList record{proto::Value(std::vector<float>{1.5f, 2, -3}), proto::Value(0.25f),
                                  proto::Value(4), proto::Value(true)};
    ASSERT_TRUE(b.SendState(body, record));
    // a is the master client and still may not send: the state of an object comes from its owner.
    EXPECT_FALSE(a.SendState(body, record));
    Settle();
    auto got = EventsOf<proto::StateStreamEvent>(a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].viewId, body);
    EXPECT_EQ(got[0].sender, 2);
    EXPECT_EQ(got[0].values, record);
    EXPECT_TRUE(EventsOf<proto::StateStreamEvent>(b).empty());
}

}  // namespace
}  // namespace bs::net::testing

namespace bs::net::testing {
namespace {

// A client that keeps creating and destroying objects, as a long match does with its hazards,
// never runs out of view ids: those of destroyed objects come back into use.
TEST_F(RoomClientTest, ViewIdsOfDestroyedObjectsComeBackIntoUse) {
    RoomClient& a = InRoom("ids");
    RoomClient& b = InRoom("ids");
    // Creates far more objects than are ever alive at once, which is one, so ids have to be reused
    // for Instantiate to keep succeeding.
    for (int i = 0; i < 5000; ++i) {
        const int id = a.Instantiate("Puddle", {}, {0, 0, 0, 1}, 0, {});
        ASSERT_NE(id, 0) << "creation " << i;
        ASSERT_TRUE(a.Destroy(id));
        // Runs after creations 100, 200 and so on up to 5000, so at most 100 creations and as many
        // destructions wait to be sent at a time.
        if (i % 100 == 99) {
            server.Advance(1.0);  // at a pace the server's budget for one member allows
            Settle();
        }
    }
    Settle();
    EXPECT_TRUE(EventsOf<proto::ErrorReply>(a).empty());
    // b hears of each creation, although ids repeat among them.
    EXPECT_EQ(EventsOf<proto::ObjectCreated>(b).size(), 5000u);
    // A creation and its destruction cancel out, so nothing is left to replay to a later joiner,
    // however many there were.
    EXPECT_EQ(server.Core().Stats().replayBytes, 0u);
}

}  // namespace
}  // namespace bs::net::testing
