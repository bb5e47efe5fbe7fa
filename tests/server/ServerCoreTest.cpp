// The server core driven with raw requests, as a client that skips every check of its own would.

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "protocol/MessageCodec.h"
#include "server/Room.h"
#include "server/RoomDirectory.h"
#include "server/ServerCore.h"

namespace bs::server {
namespace {

using proto::ErrorCode;
using proto::MsgType;

// Runs a ServerCore in process, without sockets: Send frames and encodes one message and passes it
// to OnReceive, and Drain ticks the core at the test's own clock and decodes what it queued into a
// list per peer. Nothing the core answers is visible before a Drain, and the lists keep growing
// until a test clears them. A changed config is followed by Restart, which builds a new core.
// Later tests join two cores through a shared directory, check the log of sent messages by itself,
// and follow seats held for players whose connection is lost.
proto::CreateObject Spawn(int32_t viewId, const char* templateName) {
    proto::CreateObject m;
    m.spawn.viewId = viewId;
    m.spawn.templateName = templateName;
    return m;
}

class ServerCoreTest : public ::testing::Test {
protected:
    ServerConfig config;
    std::vector<std::string> log;
    std::unique_ptr<ServerCore> core;
    // Decoded messages in the order they were handed over, across as many drains as a test makes.
    // Looking up a peer that got nothing adds an empty list, which reads as no messages.
    std::map<PeerId, std::vector<proto::Message>> got;
    std::map<PeerId, int> drains;  // DrainOutgoing hand-overs per peer
    // The core learns the time from Tick alone, so moving this changes nothing until the next Tick
    // or Drain. Restart does not set it back.
    double now = 0;

    void SetUp() override { Restart(); }
    // A new core has no peers or rooms, but the received messages, the log and the clock stay as
    // they were. A test that restarts midway has to clear what it is about to count.
    void Restart() {
        core = std::make_unique<ServerCore>(
            config, [this](LogLevel, const std::string& line) { log.push_back(line); });
    }

    // Puts one message in a packet of its own, on the channel its type belongs to. A packet with
    // several frames or with broken ones has to be built by hand and given to OnReceive.
    template <class M>
    void Send(PeerId peer, const M& m) {
        std::vector<uint8_t> packet, scratch;
        ASSERT_TRUE(proto::AppendMessage(packet, m, scratch));
        core->OnReceive(peer, proto::ChannelOf(M::kType), packet);
    }
    // Ticks first, so that what falls due at this time, such as a handshake timeout or a room list
    // update, is queued before the queues are emptied. One hand-over may hold many frames.
    void Drain() {
        core->Tick(now);
        core->DrainOutgoing([&](PeerId peer, proto::Channel, std::span<const uint8_t> frames) {
            ++drains[peer];
            EXPECT_TRUE(proto::ForEachFrame(frames, [&](std::span<const uint8_t> bytes) {
                            proto::Message m;
                            // A fatal assertion leaves just this inner lambda: the test is marked
                            // failed, the frame is not recorded, and the code around it goes on.
                            ASSERT_TRUE(proto::Decode(bytes, m).Ok());
                            got[peer].push_back(std::move(m));
                        }).Ok());
        });
    }
    // Leaves the peer connected and past Hello but in no room. It does not drain, so the answer to
    // Hello is still queued and shows up with the next Drain.
    PeerId Greeted(PeerId peer, const std::string& version = "1.0") {
        core->OnConnect(peer);
        Send(peer, proto::Hello{proto::kProtocolVersion, version, "p" + std::to_string(peer)});
        return peer;
    }
    // Peers 1..n in room "r", actors 1..n; received messages cleared.
    void Room(int n) {
        // The order of joining gives the numbers the tests rely on: peer 1 makes the room and is
        // its master, and peer p becomes actor p, whose own view ids start at p * 1000 + 1.
        for (PeerId p = 1; p <= static_cast<PeerId>(n); ++p) {
            Greeted(p);
            Send(p, proto::JoinOrCreateRoom{"r", {}});
        }
        Drain();
        got.clear();
        drains.clear();
    }
    // Returns copies and takes nothing out of the list, so the result outlives a later clear and
    // asking twice gives the same messages. The order among messages of one type is kept; the
    // order between types is lost.
    template <class M>
    std::vector<M> Got(PeerId peer) {
        std::vector<M> out;
        for (auto& m : got[peer]) {
            if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
        }
        return out;
    }
};

TEST_F(ServerCoreTest, RequestsOutsideTheirStateAreRefused) {
    core->OnConnect(1);
    Send(1, proto::CreateRoom{"r", {}});  // before Hello
    Greeted(2);
    Send(2, proto::RemoteCall{7, "m", proto::Target::All, 0, {}});        // outside a room
    Send(2, proto::Hello{proto::kProtocolVersion, "1.0", std::nullopt});  // twice
    Send(2, proto::Welcome{});                                            // a server's message
    Drain();
    // Whole lists are compared, so a missing refusal, an extra one or a changed order fails the
    // test.
    auto codes = [&](PeerId p) {
        std::vector<ErrorCode> out;
        for (auto& e : Got<proto::ErrorReply>(p)) out.push_back(e.code);
        return out;
    };
    EXPECT_EQ(codes(1), std::vector<ErrorCode>{ErrorCode::WrongState});
    EXPECT_EQ(codes(2),
              (std::vector<ErrorCode>{ErrorCode::WrongState, ErrorCode::WrongState, ErrorCode::BadMessage}));
}

TEST_F(ServerCoreTest, RequestsBeyondTheSendersRightsAreRefusedLoggedAndTheRoomGoesOn) {
    Room(3);
    // View 2001 lies in actor 2's range and gives actor 3 something that is not its own. View 5 in
    // the cases below was created by nobody: small ids stand for scene objects, which are the
    // master's to destroy or stream.
    Send(2, Spawn(2001, "Box"));
    Drain();
    struct Case {
        const char* what;
        std::function<void()> request;  // sent by actor 3 (not the master, not the owner)
        ErrorCode code;
    } cases[] = {
        {"kick by a non-master", [&] { Send(3, proto::CloseConnection{1}); }, ErrorCode::NotMaster},
        {"destroy by a non-owner", [&] { Send(3, proto::DestroyObject{2001}); }, ErrorCode::NotOwner},
        {"destroy of a scene object by a non-master", [&] { Send(3, proto::DestroyObject{5}); },
         ErrorCode::NotOwner},
        {"stream of another's object",
         [&] {
             Send(3, proto::StateStream{2001, {1}});
         },
         ErrorCode::NotOwner},
        {"stream of a scene object by a non-master",
         [&] {
             Send(3, proto::StateStream{5, {1}});
         },
         ErrorCode::NotOwner},
        {"creation in another's range", [&] { Send(3, Spawn(2002, "Box")); }, ErrorCode::BadMessage},
        {"creation with an id in use", [&] { Send(3, Spawn(3001, "A")), Send(3, Spawn(3001, "B")); },
         ErrorCode::BadMessage},
        {"call on an unknown object",
         [&] {
             Send(3, proto::RemoteCall{9001, "m", proto::Target::All, 0, {}});
         },
         ErrorCode::NoSuchObject},
        {"kick of a stranger by the master", [&] { Send(1, proto::CloseConnection{42}); },
         ErrorCode::NoSuchPlayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        got.clear();
        log.clear();
        c.request();
        Drain();
        // The stranger's kick is sent by the master, so its reply goes to peer 1, and the others
        // go to peer 3. In the case of an id in use the first creation succeeds, which still
        // leaves exactly one reply.
        auto replies = Got<proto::ErrorReply>(c.code == ErrorCode::NoSuchPlayer ? 1 : 3);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].code, c.code);
        // Peer 1 would see the effect of a forbidden destruction, kick or stream, so its empty
        // lists show that the request was stopped and not just answered with an error.
        EXPECT_TRUE(Got<proto::ObjectDestroyed>(1).empty());
        EXPECT_TRUE(Got<proto::Closed>(1).empty());
        EXPECT_TRUE(Got<proto::StateStreamEvent>(1).empty());
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find("refused"), std::string::npos) << log.back();
    }
    // Nobody lost anything: everyone is still in, and the owner's stream still flows.
    got.clear();
    Send(2, proto::StateStream{2001, {1}});
    Drain();
    EXPECT_EQ(Got<proto::StateStreamEvent>(1).size(), 1u);
    EXPECT_EQ(Got<proto::StateStreamEvent>(3).size(), 1u);
    EXPECT_EQ(core->Stats().peers, 3u);
}

// Two clients wear a block down in the same moment: the owner destroys it, and the other's request
// to destroy it is already on its way. Such late traffic is dropped without a refusal.
TEST_F(ServerCoreTest, CallsAndDestructionsForAViewJustDestroyedAreDroppedQuietly) {
    Room(3);
    Send(2, Spawn(2001, "Box"));
    Send(3, Spawn(3001, "Box"));
    // Both removals are handled before the late requests arrive: 2001 is destroyed by its owner,
    // and 3001 goes because its owner leaves the room.
    Send(2, proto::DestroyObject{2001});
    Send(3, proto::LeaveRoom{});  // its block leaves with it
    Drain();
    got.clear();
    log.clear();
    // Three kinds of late traffic: a call on a destroyed view, a buffered call on a view that left
    // with its owner, and a second destruction. The buffered one matters because keeping it would
    // replay it to joiners for a view that is gone.
    Send(1, proto::RemoteCall{2001, "DestroyxRPC", proto::Target::Player, 2, {}});
    Send(1, proto::RemoteCall{3001, "DisableKinematixRPC", proto::Target::AllBuffered, 0, {}});
    Send(1, proto::DestroyObject{2001});
    Drain();
    EXPECT_TRUE(Got<proto::ErrorReply>(1).empty());
    EXPECT_TRUE(Got<proto::RemoteCallEvent>(2).empty());
    EXPECT_TRUE(Got<proto::ObjectDestroyed>(2).empty());
    for (const std::string& line : log) EXPECT_EQ(line.find("refused"), std::string::npos) << line;

    // A view that never was is still refused, and a view id in use again takes calls again.
    Send(2, Spawn(2001, "Box"));
    // Creating 2001 again has to end its time as a destroyed view, or this call would be dropped
    // quietly too. View 2999 never existed, so the call on it is the one that is refused.
    Send(1, proto::RemoteCall{2001, "Hit", proto::Target::Others, 0, {}});
    Send(1, proto::RemoteCall{2999, "Hit", proto::Target::Others, 0, {}});
    Drain();
    EXPECT_EQ(Got<proto::RemoteCallEvent>(2).size(), 1u);
    ASSERT_EQ(Got<proto::ErrorReply>(1).size(), 1u);
    EXPECT_EQ(Got<proto::ErrorReply>(1)[0].code, ErrorCode::NoSuchObject);
    EXPECT_NE(Got<proto::ErrorReply>(1)[0].text.find("Hit"), std::string::npos);
}

TEST_F(ServerCoreTest, GarbageIsAnsweredWithAnErrorAndTheGoodFramesBeforeItStillCount) {
    Room(2);
    std::vector<uint8_t> packet, scratch;
    proto::AppendMessage(packet, proto::RemoteCall{7, "before", proto::Target::Others, 0, {}}, scratch);
    // This frame's length of 3 is correct, so reading can go on behind it although the call inside
    // does not decode. The length after it runs past the packet, and there reading has to stop.
    for (int b : {3, static_cast<int>(MsgType::RemoteCall), 0xFF, 0xFF})
        packet.push_back(static_cast<uint8_t>(b));
    packet.push_back(0xC8);  // a length past the end
    core->OnReceive(1, proto::Channel::Reliable, packet);
    // A packet of its own on the other channel: it costs one more error and does not disturb the
    // room.
    const uint8_t noise[] = {0x07, 0x99, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    core->OnReceive(1, proto::Channel::Unreliable, noise);
    Drain();
    auto calls = Got<proto::RemoteCallEvent>(2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "before");
    auto errors = Got<proto::ErrorReply>(1);
    ASSERT_EQ(errors.size(), 3u);  // the truncated call, the bad length, the noise
    for (auto& e : errors) EXPECT_EQ(e.code, ErrorCode::BadMessage);
    EXPECT_EQ(core->Stats().rooms, 1u);
}

TEST_F(ServerCoreTest, AFloodOfBadRequestsGetsBoundedRepliesPerSecond) {
    Room(1);
    const uint8_t junk[] = {1, 0};
    for (int i = 0; i < 500; ++i) core->OnReceive(1, proto::Channel::Reliable, junk);
    Drain();
    // Refusals are counted in full while the replies are capped, so a flood cannot make the server
    // send as much as it receives.
    EXPECT_EQ(Got<proto::ErrorReply>(1).size(), static_cast<size_t>(config.maxErrorsPerSecond));
    EXPECT_EQ(core->Stats().refusedRequests, 500u);
    now += 1.0;
    // OnReceive carries no time, so the core has to be ticked before the next packet; otherwise
    // that packet would still fall into the second whose replies are used up. The list was not
    // cleared, hence the cap plus one.
    core->Tick(now);
    core->OnReceive(1, proto::Channel::Reliable, junk);
    Drain();
    EXPECT_EQ(Got<proto::ErrorReply>(1).size(), static_cast<size_t>(config.maxErrorsPerSecond) + 1);
}

TEST_F(ServerCoreTest, AMemberFloodingCallsAndStateRecordsIsCutToItsBudgetAndToldOnceASecond) {
    Room(2);
    Send(1, Spawn(1001, "Box"));
    // Calls and state records have separate budgets, so both are flooded here and each is held to
    // its own limit.
    proto::RemoteCall call{1001, "Hit", proto::Target::Others, 0, {}};
    proto::StateStream state{1001, {proto::Value(1)}};
    for (int i = 0; i < 3000; ++i) Send(1, call);
    for (int i = 0; i < 3000; ++i) Send(1, state);
    Drain();
    const auto calls = static_cast<size_t>(config.maxCallsPerSecond);
    const auto records = static_cast<size_t>(config.maxStreamRecordsPerSecond);
    EXPECT_EQ(Got<proto::RemoteCallEvent>(2).size() + 1, calls) << "the creation counts as a call";
    EXPECT_EQ(Got<proto::StateStreamEvent>(2).size(), records);
    ASSERT_EQ(Got<proto::ErrorReply>(1).size(), 1u) << "one word a second";
    EXPECT_EQ(Got<proto::ErrorReply>(1)[0].code, ErrorCode::LimitExceeded);
    // Of the 6000 messages sent, calls - 1 and records got through, which leaves 6000 - (calls -
    // 1) - records dropped. The creation is not among the 6000, though it used one of the calls.
    EXPECT_EQ(core->Stats().droppedOverBudget, 6000u - calls + 1 - records);

    // The budget refills at its rate; a steady honest sender never meets it.
    got.clear();
    // Half a second gives back enough for 100 calls. No further error may appear, since these stay
    // within the refilled budget.
    now += 0.5;
    core->Tick(now);
    for (int i = 0; i < 100; ++i) Send(1, call);
    Drain();
    EXPECT_EQ(Got<proto::RemoteCallEvent>(2).size(), 100u);
    EXPECT_TRUE(Got<proto::ErrorReply>(1).empty());
}

TEST_F(ServerCoreTest, AMemberFillingItsShareOfTheReplayStoreLeavesTheMastersCallsKeptAndEveryCallLive) {
    config.maxReplayBytes = 8 * 1024;  // a share of 1 KB for each member of a room of 32 places
    Restart();
    Room(2);
    const proto::RemoteCall spam{
        1, "Spam", proto::Target::AllBuffered, 0, {proto::Value(std::string(100, 'x'))}};
    // Each call carries 100 characters, so a hundred of them come to over 10,000 bytes, far past a
    // share of 1024.
    for (int i = 0; i < 100; ++i) Send(2, spam);
    // Sent after the spam on purpose: if the members drew on one common store without shares,
    // nothing would be left for this call.
    Send(1, proto::RemoteCall{1, "SetStage", proto::Target::AllBuffered, 0, {proto::Value(3)}});
    Drain();
    // Relaying and keeping are separate steps. A buffered call that finds no space is still
    // delivered to those in the room; it is missing just for those who join later.
    EXPECT_EQ(Got<proto::RemoteCallEvent>(1).size(), 100u) << "every call reached the room";
    ASSERT_FALSE(Got<proto::ErrorReply>(2).empty()) << "the sender is told";
    EXPECT_EQ(Got<proto::ErrorReply>(2)[0].code, ErrorCode::LimitExceeded);
    EXPECT_TRUE(Got<proto::ErrorReply>(1).empty()) << "the master's call was kept";
    // One full share for the spammer, and 64 bytes on top for the master's short call.
    EXPECT_LE(core->Stats().replayBytes, 1024u + 64u);

    Greeted(3);
    Send(3, proto::JoinRoom{"r"});
    Drain();
    const auto replayed = Got<proto::RemoteCallEvent>(3);
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed.back().method, "SetStage");
    // At over 100 bytes a call, at most ten spam calls fit in 1024 bytes. With the master's one
    // that makes eleven at most, and the limit of 20 leaves some slack.
    EXPECT_LT(replayed.size(), 20u);
}

TEST_F(ServerCoreTest, ABufferedCallCarryingAWholeStateReplacesItsSendersEarlierOnesSoTheStoreStaysSmall) {
    // Maps a call to the calls it replaces. Here each name replaces itself; a name that is not in
    // the map, such as Other below, is simply added to what is kept.
    config.replacingCalls = {{"SetStage", {"SetStage"}}, {"LeaveList", {"LeaveList"}}};
    Restart();
    Room(2);
    auto buffered = [](const char* method, std::vector<proto::Value> args) {
        return proto::RemoteCall{1, method, proto::Target::AllBuffered, 0, std::move(args)};
    };
    for (int i = 0; i < 400; ++i) Send(1, buffered("SetStage", {proto::Value(i)}));
    Send(2, buffered("LeaveList", {proto::Value(2)}));
    Send(1, buffered("Other", {}));
    Send(2, buffered("LeaveList", {proto::Value(2)}));
    Send(2, buffered("SetStage", {proto::Value(9)}));  // forged: it must not wipe out the master's
    Drain();
    Greeted(3);
    Send(3, proto::JoinRoom{"r"});
    Drain();
    const auto replayed = Got<proto::RemoteCallEvent>(3);
    std::vector<std::string> methods;
    for (const auto& call : replayed) methods.push_back(call.method);
    // The 400 stage calls shrink to the last one. The second LeaveList removes the first and goes
    // to the end, behind Other, instead of taking the old place. Peer 2's SetStage is kept beside
    // the master's, because a call replaces those of its own sender.
    EXPECT_EQ(methods, (std::vector<std::string>{"SetStage", "Other", "LeaveList", "SetStage"}));
    ASSERT_EQ(replayed.size(), 4u);
    EXPECT_EQ(replayed[0].sender, 1);
    EXPECT_EQ(*replayed[0].args[0].Get<int32_t>(), 399);
}

TEST_F(ServerCoreTest, ConnectionsThatCannotSpeakAreClosed) {
    core->OnConnect(1);
    // A protocol version the server does not speak is turned away when the Hello is handled,
    // without waiting for a timeout.
    Send(1, proto::Hello{proto::kProtocolVersion + 1, "1.0", std::nullopt});
    core->OnConnect(2);  // never says Hello
    Drain();
    EXPECT_EQ(Got<proto::Closed>(1).size(), 1u);
    // Taking the list also empties it: the second TakeClosed below returns peer 2 alone.
    EXPECT_EQ(core->TakeClosed(), std::vector<PeerId>{1});
    // Set to exactly the timeout, so reaching it is enough to be closed; it need not be passed.
    now = config.handshakeTimeout;
    Drain();
    EXPECT_EQ(Got<proto::Closed>(2).size(), 1u);
    EXPECT_EQ(core->TakeClosed(), std::vector<PeerId>{2});
}

TEST_F(ServerCoreTest, NamesThatCouldForgeALineAreRefusedWithTheReasonAndNeverRelayed) {
    Room(2);
    // A bad name is answered in the way that suits the request: a nickname change gets an error, a
    // room request fails as a request, and a bad name in Hello closes the connection.
    Send(2, proto::SetNickname{"X\n[HOST] Alice"});
    Greeted(3);
    // The byte 0xFF occurs nowhere in valid UTF-8, so this name fails as text before its
    // characters matter.
    Send(3, proto::JoinOrCreateRoom{"bad\xFF", {}});
    core->OnConnect(4);
    Send(4, proto::Hello{proto::kProtocolVersion, "1.0", "Bob\r"});
    Drain();
    const char* control = "The nickname contains a line break or another control character.";
    ASSERT_EQ(Got<proto::ErrorReply>(2).size(), 1u);
    EXPECT_EQ(Got<proto::ErrorReply>(2)[0].text, control);
    EXPECT_TRUE(Got<proto::PlayerNickname>(1).empty());
    ASSERT_EQ(Got<proto::RequestFailed>(3).size(), 1u);
    EXPECT_EQ(Got<proto::RequestFailed>(3)[0].text, "The room name is not valid text (it is not UTF-8).");
    ASSERT_EQ(Got<proto::Closed>(4).size(), 1u);
    EXPECT_EQ(Got<proto::Closed>(4)[0].reason, control);
    // The room with the bad name was not created; the one counted is the room of peers 1 and 2.
    EXPECT_EQ(core->Stats().rooms, 1u);
}

TEST_F(ServerCoreTest, FullReplayStoreRefusesTheBufferedCallAndKeepsTheRest) {
    // The limit is so small that some of the twenty short calls fit and the rest do not; the test
    // does not depend on how many.
    config.maxReplayBytes = 200;
    Restart();
    Room(2);
    for (int i = 0; i < 20; ++i)
        Send(1, proto::RemoteCall{7, "kept" + std::to_string(i), proto::Target::AllBuffered, 0, {}});
    Drain();
    auto refused = Got<proto::ErrorReply>(1);
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused[0].code, ErrorCode::LimitExceeded);
    EXPECT_EQ(Got<proto::RemoteCallEvent>(2).size(), 20u) << "kept or not, every call reached the room";

    Greeted(9);
    Send(9, proto::JoinRoom{"r"});
    Drain();
    const size_t kept = Got<proto::RemoteCallEvent>(9).size();  // the joiner gets what was kept
    EXPECT_GT(kept, 0u);
    // Uses the count of refused requests and not the error replies, because the replies are capped
    // per second and could be fewer. Each call was either kept or refused, so the two add up to
    // 20.
    EXPECT_EQ(kept + core->Stats().refusedRequests, 20u);
}

TEST_F(ServerCoreTest, ADestroyedSceneObjectStaysGoneForJoiners) {
    Room(2);
    // Left in the store, this call would be replayed to a joiner for an object that is gone.
    Send(1, proto::RemoteCall{5, "tint", proto::Target::AllBuffered, 0, {}});
    Send(1, proto::DestroyObject{5});
    Drain();
    EXPECT_EQ(Got<proto::ObjectDestroyed>(2).size(), 1u);
    Greeted(9);
    Send(9, proto::JoinRoom{"r"});
    Drain();
    // A scene object has no creation that could be taken back, so the room has to remember its
    // destruction and tell each newcomer.
    ASSERT_EQ(Got<proto::ObjectDestroyed>(9).size(), 1u);
    EXPECT_EQ(Got<proto::ObjectDestroyed>(9)[0].viewId, 5);
    EXPECT_TRUE(Got<proto::RemoteCallEvent>(9).empty());
}

// Before the room loads its scene again a member takes all of its objects out in one request,
// more of them than a second's budget of destructions; the others' objects stay.
TEST_F(ServerCoreTest, AMembersOwnObjectsGoInOneRequestAndNobodyElses) {
    Room(3);
    for (int32_t i = 1; i <= 700; ++i) {
        // The clock moves at 350 and at 700, so no more than 350 creations fall between two steps.
        // Creations count against the call budget, and a flood in one moment would be cut.
        if (i % 350 == 0) now += 1.0, Drain();  // a match's worth, within the creations' budget
        Send(2, Spawn(2000 + i, "Box"));
    }
    Send(2, proto::RemoteCall{2001, "Paint", proto::Target::AllBuffered, 0, {}});
    Send(3, Spawn(3001, "Box"));
    now += 1.0;
    Drain();
    ASSERT_EQ(core->Stats().objects, 701u);
    got.clear();
    Send(2, proto::DestroyOwnObjects{});
    Send(3, proto::DestroyOwnObjects{});
    // Sent behind the request that removes peer 3's objects and handled after it, so it stays. The
    // request takes what exists when it arrives and does not block later creations.
    Send(3, Spawn(3002, "Box"));  // the next scene's
    Drain();
    // Peer 1 owns none of them and hears of all: 700 from peer 2 and one from peer 3. The owner is
    // not told of its own, so peer 2 hears of 3001 alone.
    EXPECT_EQ(Got<proto::ObjectDestroyed>(1).size(), 701u);
    EXPECT_EQ(Got<proto::ObjectDestroyed>(2).size(), 1u) << "3001, not its own";
    EXPECT_TRUE(Got<proto::ErrorReply>(2).empty());
    EXPECT_EQ(core->Stats().objects, 1u);

    Greeted(9);
    Send(9, proto::JoinRoom{"r"});
    Drain();
    const auto created = Got<proto::ObjectCreated>(9);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].spawn.viewId, 3002);
    EXPECT_TRUE(Got<proto::RemoteCallEvent>(9).empty()) << "the buffered calls went with their object";
}

TEST_F(ServerCoreTest, TrafficForOnePeerLeavesInOneBatchPerChannelAndTick) {
    Room(4);
    for (PeerId p = 2; p <= 4; ++p) {
        Send(p, Spawn(static_cast<int32_t>(p) * 1000 + 1, "Player"));
    }
    Drain();
    drains.clear();
    // The three rounds are sent without a drain between them, so they pile up and leave together.
    // State streams and calls use different channels, which makes two batches for peer 1.
    for (int32_t tick = 0; tick < 3; ++tick) {
        for (PeerId p = 2; p <= 4; ++p)
            Send(p, proto::StateStream{static_cast<int32_t>(p) * 1000 + 1, {1.0f, proto::Bytes{7, 8}, tick}});
        Send(2, proto::RemoteCall{7, "ping", proto::Target::Others, 0, {tick}});
    }
    Drain();
    EXPECT_EQ(drains[1], 2);  // nine stream records and three calls: one run per channel
    EXPECT_EQ(core->Stats().relayedMessages, 9u * 3 + 3u * 3);  // each to the three others
    // Each record as it was sent, behind its sender, and everything in the order it was sent.
    const auto records = Got<proto::StateStreamEvent>(1);
    ASSERT_EQ(records.size(), 9u);
    for (size_t i = 0; i < records.size(); ++i) {
        // Peers 2, 3 and 4 send in turn, so record i comes from actor i % 3 + 2 in round i / 3.
        // Record 4, for example, is actor 3's from round 1.
        const auto actor = static_cast<int32_t>(i % 3) + 2;
        EXPECT_EQ(records[i].sender, actor);
        EXPECT_EQ(records[i].viewId, actor * 1000 + 1);
        EXPECT_EQ(records[i].values, (proto::ValueList{1.0f, proto::Bytes{7, 8}, static_cast<int32_t>(i / 3)}));
    }
    const auto calls = Got<proto::RemoteCallEvent>(3);
    ASSERT_EQ(calls.size(), 3u);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].args, (proto::ValueList{static_cast<int32_t>(i)}));
}

TEST_F(ServerCoreTest, TheLobbyListsRoomsInPagesTheClientAsksForAndUpdatesEachPageItsMembersSee) {
    std::vector<std::string> names;
    for (PeerId p = 1; p <= 130; ++p) {
        Greeted(p);
        names.push_back("room" + std::to_string(p));
        Send(p, proto::CreateRoom{names.back(), {}});
    }
    // Pages follow the order of names as text, so room1, room10 and room100 come before room2.
    // Sorting the same way lets the test work out what each page holds.
    std::sort(names.begin(), names.end());
    Drain();
    // One page: the reset and what follows it until the next reset, as a client rebuilds it.
    auto page = [&](PeerId peer) {
        std::vector<std::string> rooms;
        for (const proto::RoomList& part : Got<proto::RoomList>(peer)) {
            if (part.reset) rooms.clear();
            EXPECT_LE(part.rooms.size(), 16u);  // parts stay well inside one message
            for (const proto::RoomInfo& r : part.rooms) rooms.push_back(r.name);
        }
        std::sort(rooms.begin(), rooms.end());
        got[peer].clear();
        return rooms;
    };
    // The end is cut to the number of names, which the last page needs: slice(128, 192) gives the
    // two names that are left. The start has to lie within the list.
    auto slice = [&](size_t from, size_t to) {
        return std::vector<std::string>(names.begin() + static_cast<ptrdiff_t>(from),
                                        names.begin() + static_cast<ptrdiff_t>(std::min(to, names.size())));
    };
    Greeted(500);
    Greeted(501);
    Send(500, proto::JoinLobby{});
    Send(501, proto::JoinLobby{});
    Drain();
    const auto first = Got<proto::RoomList>(500);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first[0].reset);
    EXPECT_EQ(first[0].page, 0);
    // 130 rooms at 64 a page fill two pages and leave 2 for a third. The players counted are the
    // 130 in rooms and the two in the lobby.
    EXPECT_EQ(first[0].pageCount, 3);
    EXPECT_EQ(first[0].roomCount, 130);
    EXPECT_EQ(first[0].playersOnServer, 132);
    EXPECT_EQ(page(500), slice(0, 64));
    EXPECT_EQ(page(501), slice(0, 64));

    struct Case {
        int32_t asked;
        int32_t shown;  // a page past the last shows the last
    } cases[] = {{1, 1}, {2, 2}, {9, 2}};
    for (const Case& c : cases) {
        Send(501, proto::ListRooms{c.asked});
        Drain();
        const auto answer = Got<proto::RoomList>(501);
        ASSERT_FALSE(answer.empty()) << c.asked;
        EXPECT_TRUE(answer[0].reset);
        EXPECT_EQ(answer[0].page, c.shown);
        EXPECT_EQ(page(501), slice(64 * static_cast<size_t>(c.shown), 64 * static_cast<size_t>(c.shown) + 64));
    }
    // Refused: a page before the first, and a list asked for outside the lobby.
    Send(501, proto::ListRooms{-1});
    Send(1, proto::ListRooms{0});
    Drain();
    ASSERT_EQ(Got<proto::ErrorReply>(501).size(), 1u);
    EXPECT_EQ(Got<proto::ErrorReply>(501)[0].code, ErrorCode::BadMessage);
    ASSERT_EQ(Got<proto::ErrorReply>(1).size(), 1u);
    EXPECT_EQ(Got<proto::ErrorReply>(1)[0].code, ErrorCode::WrongState);
    got.clear();

    // A room of page 0 goes: page 0 takes the first room of page 1, and the last page loses
    // its first room to page 1; changes come at most once per interval, as updates.
    Send(1, proto::LeaveRoom{});
    Drain();
    // The change is held back until the interval has passed, so that a busy server does not send
    // the lobby an update for each room that comes or goes.
    EXPECT_TRUE(Got<proto::RoomList>(500).empty());
    now += config.roomListInterval;
    Drain();
    const auto update = Got<proto::RoomList>(500);
    ASSERT_EQ(update.size(), 1u);
    EXPECT_FALSE(update[0].reset);
    EXPECT_EQ(update[0].removed, std::vector<std::string>{"room1"});
    ASSERT_EQ(update[0].rooms.size(), 1u);
    // With room1 gone, page 0 covers the old places 1 to 64, so names[64] moves in from page 1.
    // The update carries that difference and not the whole page.
    EXPECT_EQ(update[0].rooms[0].name, names[64]);
    EXPECT_EQ(update[0].roomCount, 129);
    const auto last = Got<proto::RoomList>(501);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].page, 2);
    // Page 2 held names[128] and names[129]. After the shift page 1 ends with names[128], which
    // leaves page 2 with one room and nothing new to show.
    EXPECT_EQ(last[0].removed, std::vector<std::string>{names[128]});
    EXPECT_TRUE(last[0].rooms.empty());
}

// Members in join order: 'P' a person, 'B' a bot; peer n is actor n.
TEST_F(ServerCoreTest, APersonTakesTheNewestBotsPlaceInAFullRoomAndAnyoneElseFindsItFull) {
    struct Case {
        const char* members;
        bool joinerIsBot;
        bool admitted;
        int32_t leaver;  // the bot that gives its place up
    } cases[] = {
        {"PBBB", false, true, 4},  {"PBBP", false, true, 3}, {"BPPP", false, true, 1},
        {"BBBB", false, true, 4},  {"PBB", false, true, 0},  {"PBBB", true, false, 0},
        {"PPPP", false, false, 0}, {"PPPP", true, false, 0},
    };
    proto::RoomOptions four;
    four.maxPlayers = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.members) + (c.joinerIsBot ? " + bot" : " + person"));
        // Each case needs fresh actor numbers from 1, which a new core gives. The messages of the
        // case before survive a restart and have to be cleared.
        Restart();
        got.clear();
        const std::string members = c.members;
        for (size_t i = 0; i < members.size(); ++i) {
            Greeted(i + 1);
            Send(i + 1, proto::JoinOrCreateRoom{"r", four, members[i] == 'B'});
        }
        Drain();
        got.clear();
        Greeted(9);
        Send(9, proto::JoinRoom{"r", c.joinerIsBot});
        Drain();
        const auto joined = Got<proto::RoomJoined>(9);
        ASSERT_EQ(joined.size(), c.admitted ? 1u : 0u);
        // Checks each earlier member, so a second bot put out by mistake would be found. A leaver
        // of 0 matches no peer and means that nobody may go.
        for (PeerId p = 1; p <= members.size(); ++p) {
            const auto left = Got<proto::RoomLeft>(p);
            ASSERT_EQ(left.size(), p == static_cast<PeerId>(c.leaver) ? 1u : 0u) << "peer " << p;
            if (left.empty()) continue;
            EXPECT_EQ(left[0].reason, proto::LeaveReason::PlaceTaken);
            EXPECT_EQ(left[0].text, "a player joined the full room 'r' and took this bot's place");
        }
        if (!c.admitted) {
            ASSERT_EQ(Got<proto::RequestFailed>(9).size(), 1u);
            EXPECT_EQ(Got<proto::RequestFailed>(9)[0].reason, proto::FailReason::Full);
            continue;
        }
        // Everyone the joiner sees is who they said they were, and the room holds no more than it may.
        std::string seen;
        for (const proto::PlayerInfo& p : joined[0].players) {
            EXPECT_NE(p.actor, c.leaver);
            seen += p.bot ? 'B' : 'P';
        }
        std::string expected = members;
        // Actor numbers start at 1 and the string at 0. For PBBP the leaver 3 is the second B,
        // which leaves PBP, and the person who joins makes it PBPP.
        if (c.leaver) expected.erase(static_cast<size_t>(c.leaver - 1), 1);
        EXPECT_EQ(seen, expected + (c.joinerIsBot ? 'B' : 'P'));
        EXPECT_LE(joined[0].players.size(), 4u);
    }
}

TEST_F(ServerCoreTest, ABotThatGivesItsPlaceUpLeavesAsAnyPlayerBeforeThePersonComesIn) {
    proto::RoomOptions four;
    four.maxPlayers = 4;
    for (PeerId p = 1; p <= 4; ++p) {
        Greeted(p);
        // Peer 1 is the person and peers 2 to 4 are bots, so peer 4 is the newest bot and the one
        // to go.
        Send(p, proto::JoinOrCreateRoom{"r", four, p != 1});
    }
    Send(4, Spawn(4001, "Player"));
    Send(4, proto::RemoteCall{4001, "SetSkin", proto::Target::AllBuffered, 0, {}});
    Drain();
    got.clear();
    Greeted(9);
    Send(9, proto::JoinOrCreateRoom{"r", four});
    Drain();
    // The others see the bot go with its objects, then the person arrive.
    std::vector<std::string> seen;
    // Reads the mixed list directly, because the order between different message types is what is
    // tested here and Got would lose it.
    for (const proto::Message& m : got[1]) {
        if (auto* d = std::get_if<proto::ObjectDestroyed>(&m))
            seen.push_back("destroyed " + std::to_string(d->viewId));
        if (auto* l = std::get_if<proto::PlayerLeft>(&m)) seen.push_back("left " + std::to_string(l->actor));
        if (auto* j = std::get_if<proto::PlayerJoined>(&m))
            seen.push_back("joined " + std::to_string(j->player.actor) + (j->player.bot ? " bot" : ""));
    }
    // The object goes before its owner, so the others never hold an object of a player they no
    // longer know. The person becomes actor 5; the bot's number 4 is not given out again.
    EXPECT_EQ(seen, (std::vector<std::string>{"destroyed 4001", "left 4", "joined 5"}));
    EXPECT_TRUE(Got<proto::ObjectCreated>(9).empty()) << "nothing of the bot is replayed to the person";
    EXPECT_TRUE(Got<proto::RemoteCallEvent>(9).empty());

    // Out of the room, the bot's connection stays; what it had on its way for the room reaches
    // nobody, and is no fault of its own. Once it asks for a room again, it is a client like any.
    Send(4, proto::RemoteCall{4001, "SetSkin", proto::Target::All, 0, {}});
    Send(4, proto::StateStream{4001, {1}});
    Drain();
    EXPECT_TRUE(Got<proto::ErrorReply>(4).empty());
    EXPECT_TRUE(Got<proto::RemoteCallEvent>(9).empty());
    EXPECT_TRUE(Got<proto::StateStreamEvent>(9).empty());
    EXPECT_EQ(core->Stats().peers, 5u);
    // The room does not exist and the request fails, yet asking is enough to end the leniency: the
    // stream after it is refused like that of any client outside a room.
    Send(4, proto::JoinRoom{"nowhere", true});
    Send(4, proto::StateStream{4001, {1}});
    Drain();
    ASSERT_EQ(Got<proto::ErrorReply>(4).size(), 1u);
    EXPECT_EQ(Got<proto::ErrorReply>(4)[0].code, ErrorCode::WrongState);
}

// Two loops sharing a directory, wired by hand: what travels between them is the hand-over.
TEST(ServerCoreHandOver, ARoomOfAnotherLoopIsReachedWithItsTokenOnce) {
    // Declared before the two cores, which hold a pointer to it, so it is destroyed after them.
    InMemoryDirectory directory;
    directory.AddLoop({"", 6000});
    directory.AddLoop({"", 6001});
    ServerCore home({}, {}, &directory, 0), away({}, {}, &directory, 1);
    // One map serves both cores, because peers 1 and 2 connect to one and peers 7 and 8 to the
    // other.
    std::map<PeerId, std::vector<proto::Message>> got;
    // Puts all the messages into one packet, so a Hello, a token and the request it belongs to
    // arrive together and have to be handled in that order.
    auto send = [](ServerCore& core, PeerId peer, auto... messages) {
        std::vector<uint8_t> packet, scratch;
        (proto::AppendMessage(packet, messages, scratch), ...);
        core.OnReceive(peer, proto::Channel::Reliable, packet);
    };
    auto drain = [&](ServerCore& core) {
        core.Tick(0);
        core.DrainOutgoing([&](PeerId peer, proto::Channel, std::span<const uint8_t> frames) {
            proto::ForEachFrame(frames, [&](std::span<const uint8_t> bytes) {
                proto::Message m;
                ASSERT_TRUE(proto::Decode(bytes, m).Ok());
                got[peer].push_back(std::move(m));
            });
        });
    };
    const proto::Hello hello{proto::kProtocolVersion, "1.0", "p"};
    home.OnConnect(1);
    send(home, 1, hello, proto::CreateRoom{"first", {}});  // a tie stays home
    home.OnConnect(2);
    // Loop 0 now holds one room and loop 1 none. A sixteenth of none allows no lead, so the new
    // room goes to loop 1.
    send(home, 2, hello, proto::CreateRoom{"second", {}});
    drain(home);
    ASSERT_TRUE(std::holds_alternative<proto::RoomJoined>(got[1].back()));
    // Points into peer 2's list and is used again further down. That holds because nothing more is
    // added to that list: the later drain is of the other core, and adding other peers to a map
    // does not move this entry.
    auto* handOver = std::get_if<proto::HandOver>(&got[2].back());
    ASSERT_NE(handOver, nullptr);
    EXPECT_EQ(handOver->request, MsgType::CreateRoom);
    EXPECT_EQ(handOver->port, 6001u);
    EXPECT_EQ(directory.Locate("1.0", "second"), 1u) << "the name is held for the loop it went to";

    away.OnConnect(7);
    // The token comes before the request it stands for. With it the receiving loop creates the
    // room itself, on the name that was claimed for it, and does not hand the client on again.
    send(away, 7, hello, proto::PresentToken{handOver->token}, proto::CreateRoom{"second", {}});
    away.OnConnect(8);  // the same token again: refused, and its request is handled as any other
    send(away, 8, hello, proto::PresentToken{handOver->token}, proto::JoinRoom{"first"});
    drain(away);
    auto* joined = std::get_if<proto::RoomJoined>(&got[7].back());
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->created);
    // Place 0 is the answer to Hello, so the refused token comes right behind it and before the
    // answer to the join.
    auto* refused = std::get_if<proto::ErrorReply>(&got[8][1]);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->request, MsgType::PresentToken);
    // Room first lives at the other loop, so the join is answered with a hand-over of its own.
    // With the one from before that makes two in all.
    auto* sentBack = std::get_if<proto::HandOver>(&got[8].back());
    ASSERT_NE(sentBack, nullptr) << "a request without a valid token may be sent on";
    EXPECT_EQ(sentBack->port, 6000u);
    EXPECT_EQ(home.Stats().handOvers + away.Stats().handOvers, 2u);
}

// A seat's log is a ring that grows, wraps round and shrinks again as messages come and age: it
// gives back exactly what a queue would, oldest first, and what several seats keep stays whole.
TEST(SentLogTest, KeepsWhatAQueueKeepsInOrderThroughGrowingWrappingAndShrinking) {
    SentLog log;
    // Gets the same messages but gives none up. It shows whether removing a message from one log
    // harms the copy another one keeps.
    SentLog other;
    std::deque<int> expected;
    int next = 0;
    auto push = [&](int n) {
        for (int i = 0; i < n; ++i, ++next) {
            const uint8_t byte = static_cast<uint8_t>(next);
            // The number serves as both the time and the one byte of content, so a message in the
            // wrong place shows in either. Little more than a hundred are pushed, so the byte does
            // not wrap.
            SentMessage m(std::span<const uint8_t>(&byte, 1), next);
            log.push_back(m);
            other.push_back(m);
            expected.push_back(next);
        }
    };
    auto pop = [&](int n) {
        for (int i = 0; i < n; ++i) {
            log.pop_front();
            expected.pop_front();
        }
    };
    // Compares by position and not just by size, as a ring that wrapped or was moved wrongly could
    // keep its size and lose its order.
    auto same = [&] {
        ASSERT_EQ(log.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(log[i].At(), expected[i]) << i;
            ASSERT_EQ(log[i].Bytes()[0], static_cast<uint8_t>(expected[i])) << i;
        }
    };
    // A steady run with its oldest going, a burst, the burst aging out, and an empty log.
    const std::pair<int, int> steps[] = {{5, 0}, {6, 3}, {10, 6}, {70, 0}, {0, 75}, {3, 2}, {0, 5}, {9, 0}};
    for (const auto& [in, out] : steps) {
        push(in);
        pop(out);
        same();
    }
    EXPECT_TRUE(log.empty() == expected.empty());
    // Nothing was taken from this log, so message i is still at place i, even where the first log
    // dropped it long ago.
    for (size_t i = 0; i < other.size(); ++i) ASSERT_EQ(other[i].Bytes()[0], static_cast<uint8_t>(i));
}

// Held seats: peers 1-3 in a room of three places; peer 2 (actor 2) owns view 2001 and a buffered
// call, then its connection is lost. Its secret is in `secret`.
class HeldSeatTest : public ServerCoreTest {
protected:
    std::string secret;
    void SetUp() override {
        // A lost seat is held for ten seconds. The limit on its log is small, so a test can
        // overrun it with a few large calls.
        config.playerTtl = 10;
        config.maxSeatLogBytes = 16 * 1024;
        Restart();
        proto::RoomOptions three;
        three.maxPlayers = 3;
        for (PeerId p = 1; p <= 3; ++p) {
            Greeted(p);
            Send(p, proto::JoinOrCreateRoom{"r", three});
        }
        Send(2, Spawn(2001, "Block"));
        Send(2, proto::RemoteCall{2001, "Paint", proto::Target::AllBuffered, 0, {}});
        Drain();
        // The secret arrives in the answer to joining, so it has to be read before the messages
        // are cleared.
        secret = Got<proto::RoomJoined>(2).at(0).rejoinSecret;
        got.clear();
    }
    // The messages of the seat peer 2 was queued (what its client counts).
    uint32_t QueuedFor2() { return static_cast<uint32_t>(got[2].size()); }
    // The new connection says Hello as any other and then asks for actor 2's seat, whoever the
    // secret belongs to. `received` says how much the client has, and the server sends what comes
    // after that.
    void Rejoin(PeerId peer, const std::string& withSecret, uint32_t received) {
        Greeted(peer);
        Send(peer, proto::Rejoin{"r", 2, withSecret, received});
        Drain();
    }
};

TEST_F(HeldSeatTest, ALostConnectionHoldsTheSeatAndTheSamePlayerComesBackWithWhatItMissed) {
    EXPECT_EQ(secret.size(), 32u) << "128 bits in hex";
    // Whoever holds the secret can take the seat, so it must not be readable in the log.
    for (const std::string& line : log) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    Send(1, proto::RemoteCall{1, "Before", proto::Target::All, 0, {}});
    Drain();
    const uint32_t received = QueuedFor2() - 1;  // the link went dark: the last call never arrived
    core->OnDisconnect(2);
    Send(1, proto::RemoteCall{1, "While", proto::Target::All, 0, {}});
    Drain();
    EXPECT_EQ(Got<proto::PlayerAway>(1).size(), 1u);
    EXPECT_TRUE(Got<proto::PlayerLeft>(3).empty());
    Greeted(4);
    Send(4, proto::JoinRoom{"r"});
    Drain();
    ASSERT_EQ(Got<proto::RequestFailed>(4).size(), 1u);
    // Two members are connected and one seat is held, which fills the three places. If the place
    // were given away, the player could not come back.
    EXPECT_EQ(Got<proto::RequestFailed>(4)[0].reason, proto::FailReason::Full) << "a held seat counts";

    got.clear();
    Rejoin(5, secret, received);
    ASSERT_EQ(Got<proto::Rejoined>(5).size(), 1u);
    const auto* back = &Got<proto::Rejoined>(5)[0];
    EXPECT_NE(back->rejoinSecret, secret) << "a rejoin gets a new secret";
    EXPECT_EQ(back->received, 2u) << "the creation and the call";
    std::vector<std::string> calls;
    for (const auto& c : Got<proto::RemoteCallEvent>(5)) calls.push_back(c.method);
    EXPECT_EQ(calls, (std::vector<std::string>{"Before", "While"})) << "in order, nothing twice";
    EXPECT_TRUE(Got<proto::RoomJoined>(5).empty()) << "no replay: its scene is as it left it";
    EXPECT_EQ(Got<proto::PlayerBack>(1).size(), 1u);
    EXPECT_EQ(Got<proto::PlayerBack>(1)[0].actor, 2);
    // Peer 5 did not create 2001, but it now sits in actor 2's seat, and ownership goes by actor.
    // The others see the object go as usual.
    Send(5, proto::DestroyObject{2001});
    Drain();
    EXPECT_TRUE(Got<proto::ErrorReply>(5).empty()) << "its block is still its own";
    EXPECT_EQ(Got<proto::ObjectDestroyed>(1).size(), 1u);
}

TEST_F(HeldSeatTest, AWrongUsedOrExpiredSecretIsRefusedWithItsReason) {
    core->OnDisconnect(2);
    Drain();
    // The first try has the right characters and one too many, so a comparison of just the start
    // would let it in. The second has the right length and the wrong content.
    Rejoin(4, secret + "0", 0);
    Rejoin(5, std::string(32, '0'), 0);
    Rejoin(6, secret, 0);  // taken back, and heard from on the new connection
    // Once the new connection has been heard from, the first secret counts as used, and peer 7 is
    // told so instead of being told that it is wrong.
    Send(6, proto::RemoteCall{2001, "Paint", proto::Target::All, 0, {}});
    // The seat has to be held again for the last case; the secret peer 6 got is then the valid
    // one.
    core->OnDisconnect(6);
    Rejoin(7, secret, 0);  // the first secret again
    // Eleven seconds against a limit of ten: the Drain releases the seat, so even the right secret
    // finds nothing to take back.
    now += 11;
    Drain();
    Rejoin(8, Got<proto::Rejoined>(6).at(0).rejoinSecret, 0);
    const std::pair<PeerId, proto::FailReason> cases[] = {{4, proto::FailReason::WrongSecret},
                                                          {5, proto::FailReason::WrongSecret},
                                                          {7, proto::FailReason::SecretUsed},
                                                          {8, proto::FailReason::SeatGone}};
    for (const auto& [peer, reason] : cases) {
        SCOPED_TRACE(peer);
        ASSERT_EQ(Got<proto::RequestFailed>(peer).size(), 1u);
        EXPECT_EQ(Got<proto::RequestFailed>(peer)[0].request, MsgType::Rejoin);
        EXPECT_EQ(Got<proto::RequestFailed>(peer)[0].reason, reason);
    }
    // After the time-to-live it went as a player who leaves: its objects with it.
    ASSERT_EQ(Got<proto::PlayerLeft>(1).size(), 1u);
    EXPECT_EQ(Got<proto::PlayerLeft>(1)[0].actor, 2);
    EXPECT_EQ(Got<proto::ObjectDestroyed>(1).size(), 1u);
}

TEST_F(HeldSeatTest, ARejoinBeforeTheOldConnectionIsFoundLostTakesTheSeatOver) {
    // No disconnect was reported, so the core still takes peer 2 for connected. A client often
    // notices a broken link first, and without this it would be locked out of its own seat.
    Rejoin(4, secret, QueuedFor2());
    EXPECT_EQ(Got<proto::Rejoined>(4).size(), 1u);
    EXPECT_EQ(Got<proto::Closed>(2).size(), 1u) << "the old connection goes";
    EXPECT_EQ(core->TakeClosed(), std::vector<PeerId>{2});
    // To the others the actor never left; they learn that it is back, and its objects stay.
    EXPECT_TRUE(Got<proto::PlayerLeft>(1).empty());
    EXPECT_EQ(Got<proto::PlayerBack>(1).size(), 1u);
}

TEST_F(HeldSeatTest, TheMasterRolePassesOnAtOnceAndASeatThatMissesTooMuchIsReleased) {
    // The room needs a master at any time, so the role does not wait for the seat to run out. The
    // seat itself stays held, and nobody is told that actor 1 left.
    core->OnDisconnect(1);
    Drain();
    ASSERT_EQ(Got<proto::MasterChanged>(2).size(), 1u);
    EXPECT_EQ(Got<proto::MasterChanged>(2)[0].actor, 2);
    EXPECT_TRUE(Got<proto::PlayerLeft>(2).empty());
    // Actor 2 keeps calling while 1 is away, past what its seat may keep.
    const std::string big(4000, 'x');
    // With 4000 characters a call and a limit of 16384 bytes the loop runs six times, for i * 4000
    // below 20384. That makes 24000 bytes, more than the seat may keep.
    for (size_t i = 0; i * big.size() < config.maxSeatLogBytes + big.size(); ++i) {
        Send(2, proto::RemoteCall{2001, "Talk", proto::Target::All, 0, {proto::Value(big)}});
        Drain();
    }
    // Half a second is far below the ten the seat would be held, so its release can come from the
    // full log alone. With messages missing, a return could not be made whole.
    now += 0.5;
    Drain();
    ASSERT_EQ(Got<proto::PlayerLeft>(2).size(), 1u);
    EXPECT_EQ(Got<proto::PlayerLeft>(2)[0].actor, 1);
}

}  // namespace
}  // namespace bs::server
