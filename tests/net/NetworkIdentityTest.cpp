#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/client/ClientSystems.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "support/LoopbackWorld.h"

using bs::net::Target;

namespace {

// A call of this test's own, one that is kept for later joiners, and one that never is.
constexpr bs::proto::Call<std::string> kSay{"Say", bs::net::MaySend::Anyone, bs::proto::keep::Kept};
constexpr bs::proto::Call<std::string> kMutter{"Mutter", bs::net::MaySend::Anyone, bs::proto::keep::Live};

// Records the calls it receives and streams one int.
class Echo : public bs::Component {
public:
    std::vector<std::string> heard;
    std::vector<int> senders;
    int streamed = 0;
    int state = 0;
    void OnCreate() override {
        auto* id = object().GetComponent<bs::net::NetworkIdentity>();
        id->Handle(kSay, this, &Echo::Say);
        id->Handle(kMutter, this, &Echo::Say);
        id->onStreamWrite = [this](bs::net::StreamWriter& w) { w.Send(state); };
        id->onStreamRead = [this](bs::net::StreamReader& r, const bs::net::CallInfo&) {
            r.Receive(streamed);
        };
    }
    void Say(const bs::net::CallInfo& from, std::string text) {
        heard.push_back(text);
        senders.push_back(from.senderActor);
    }
};
BS_COMPONENT(Echo);

class NetworkIdentityTest : public ::testing::Test {
protected:
    bs::LoopbackWorld world{BRICKSTORM_TEST_DATA};
    // Loads the scene before joining, so that the hub is there when calls addressed to it arrive.
    bs::Context& Join(const std::string& name) {
        bs::Context& c = world.AddClient(name);
        c.LoadSceneNow("Room");
        EXPECT_TRUE(world.JoinRoom(c, "room"));
        return c;
    }
    static Echo& Hub(bs::Context& c) { return *c.Find("Hub")->GetComponent<Echo>(); }
    static bs::net::NetworkIdentity& HubId(bs::Context& c) {
        return *c.Find("Hub")->GetComponent<bs::net::NetworkIdentity>();
    }
};

TEST_F(NetworkIdentityTest, AllRunsOnTheSenderAtOnceAndAllViaServerOnlyOnTheEcho) {
    bs::Context& a = Join("a");
    bs::Context& b = Join("b");
    HubId(a).Send(kSay, Target::All, "now");
    EXPECT_EQ(Hub(a).heard, (std::vector<std::string>{"now"}));
    HubId(a).Send(kSay, Target::AllViaServer, "echo");
    EXPECT_EQ(Hub(a).heard.size(), 1u);
    world.Run(0.2);
    EXPECT_EQ(Hub(a).heard, (std::vector<std::string>{"now", "echo"}));
    EXPECT_EQ(Hub(b).heard, (std::vector<std::string>{"now", "echo"}));
    EXPECT_EQ(Hub(b).senders, (std::vector<int>{1, 1}));
}

TEST_F(NetworkIdentityTest, ALateJoinerGetsBufferedCallsInOrderAndNetworkedObjects) {
    bs::Context& a = Join("a");
    for (const char* t : {"one", "two", "three"}) HubId(a).Send(kSay, Target::AllBuffered, t);
    HubId(a).Send(kSay, Target::All, "live only");
    HubId(a).Send(kMutter, Target::AllBuffered, "never kept");  // a programming error: sent live
    bs::GameObject* box = bs::net::Network::Of(a)->Instantiate("netbox", {1, 2, 3}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(box, nullptr);
    box->GetComponent<Echo>()->state = 42;
    world.Run(0.2);

    bs::Context& b = Join("b");
    world.Run(0.5);
    EXPECT_EQ(Hub(b).heard, (std::vector<std::string>{"one", "two", "three"}));
    auto copies = b.FindObjectsOfType<bs::net::NetworkIdentity>();
    ASSERT_EQ(copies.size(), 2u);  // the hub and the box
    bs::net::NetworkIdentity* copy = copies[0]->viewId == 7 ? copies[1] : copies[0];
    EXPECT_FALSE(copy->IsMine());
    EXPECT_EQ(copy->OwnerActorNr(), 1);
    EXPECT_NEAR(copy->transform().Position().y, 2.0f, 1e-5);
    EXPECT_EQ(copy->object().GetComponent<Echo>()->streamed, 42);  // the owner's state stream

    // The creator leaves: its object vanishes everywhere.
    world.RemoveClient(a);
    world.Run(0.5);
    EXPECT_EQ(b.FindObjectsOfType<bs::net::NetworkIdentity>().size(), 1u);
    EXPECT_TRUE(bs::net::Network::Of(b)->IsMasterClient());
}

TEST_F(NetworkIdentityTest, ArgumentsThatDoNotMatchAreDroppedAndNonOwnersCannotDestroy) {
    bs::Context& a = Join("a");
    bs::Context& b = Join("b");
    // What another build of the game could send: an int where a string is declared.
    bs::net::Network::Of(b)->SendRpc(HubId(b), "Say", Target::All, 0, {5});
    world.Run(0.2);
    EXPECT_TRUE(Hub(a).heard.empty());
    EXPECT_TRUE(Hub(b).heard.empty());

    bs::GameObject* box = bs::net::Network::Of(a)->Instantiate("netbox", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    world.Run(0.2);
    int viewId = box->GetComponent<bs::net::NetworkIdentity>()->viewId;
    bs::net::NetworkIdentity* copy = bs::net::Network::Of(b)->FindIdentity(viewId);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(bs::net::Network::Of(b)->Destroy(&copy->object()));  // b is neither owner nor master
    world.Run(0.2);
    EXPECT_NE(bs::net::Network::Of(a)->FindIdentity(viewId), nullptr);
}

}  // namespace

namespace {

// A client given no server, in the test scene, whose log lines of one level the test keeps.
std::unique_ptr<bs::Context> ClientWithoutServer(bs::LogLevel kept, std::vector<std::string>& lines) {
    bs::ClientSetup setup;
    setup.name = "alone";
    setup.assetsDir = BRICKSTORM_TEST_DATA;
    auto c = bs::MakeClient(std::move(setup));
    c->log().AddListener([kept, &lines](bs::LogLevel level, const std::string& line) {
        if (level == kept) lines.push_back(line);
    });
    c->LoadSceneNow("Room");
    return c;
}

// A client given no server plays offline: in a room of a server of its own, whose rules are the
// ones every room keeps.
TEST(OfflinePlayTest, AClientWithoutAServerPlaysInARoomOfItsOwnServer) {
    std::vector<std::string> warnings;
    auto owned = ClientWithoutServer(bs::LogLevel::Warn, warnings);
    bs::Context& c = *owned;
    bs::net::Network& net = *bs::net::Network::Of(c);
    EXPECT_TRUE(net.OfflineMode());
    EXPECT_TRUE(net.IsConnected());

    // The room's answer is there at once.
    net.CreateRoom("solo", bs::net::RoomOptions{});
    ASSERT_TRUE(net.InRoom());
    EXPECT_EQ(net.RoomName(), "solo");
    EXPECT_TRUE(net.IsMasterClient());
    EXPECT_EQ(net.LocalActor(), 1);

    // Calls the server gives back come back on the next frame, with the server's word on the sender.
    Echo& hub = *c.Find("Hub")->GetComponent<Echo>();
    auto& hubId = *c.Find("Hub")->GetComponent<bs::net::NetworkIdentity>();
    hubId.Send(kSay, Target::Others, "nobody");
    hubId.Send(kSay, Target::AllViaServer, "echo");
    hubId.Send(kSay, Target::MasterClient, "master");
    EXPECT_TRUE(hub.heard.empty());
    c.Frame(1.0f / 60);
    EXPECT_EQ(hub.heard, (std::vector<std::string>{"echo", "master"}));
    EXPECT_EQ(hub.senders, (std::vector<int>{1, 1}));

    // Creations take view ids of this player's range, one after the other.
    bs::GameObject* one = net.Instantiate("netbox", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    bs::GameObject* two = net.Instantiate("netbox", {1, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(one && two);
    const int first = one->GetComponent<bs::net::NetworkIdentity>()->viewId;
    EXPECT_EQ(first, bs::net::kViewIdsPerActor + 1);
    EXPECT_EQ(two->GetComponent<bs::net::NetworkIdentity>()->viewId, first + 1);

    // Room properties over the room's budget are refused, as a real room refuses them.
    net.SetRoomProperties(
        {{"a", std::string(3000, 'x')}, {"b", std::string(3000, 'y')}, {"c", std::string(3000, 'z')}});
    EXPECT_TRUE(net.RoomProperties().Empty());
    net.SetRoomProperties({{"mode", 2}});
    EXPECT_EQ(net.RoomProperties().Size(), 1u);
    c.Frame(1.0f / 60);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("room properties over their size limit"), std::string::npos) << warnings[0];

    net.LeaveRoom();
    EXPECT_FALSE(net.InRoom());
}

// An object that outlives its room keeps its view id: neither the next room offline nor a room
// online hands it out again.
TEST(OfflinePlayTest, AViewIdStaysWithAnObjectThatOutlivedItsRoom) {
    std::vector<std::string> errors;
    auto owned = ClientWithoutServer(bs::LogLevel::Error, errors);
    bs::Context& c = *owned;
    bs::net::Network& net = *bs::net::Network::Of(c);
    auto make = [&] {
        bs::GameObject* o = net.Instantiate("netbox", {0, 0, 0}, glm::quat(1, 0, 0, 0));
        return o ? o->GetComponent<bs::net::NetworkIdentity>()->viewId : 0;
    };
    std::set<int> ids;
    net.CreateRoom("first", bs::net::RoomOptions{});
    ids.insert(make());
    net.LeaveRoom();
    net.CreateRoom("second", bs::net::RoomOptions{});
    ids.insert(make());

    bs::net::LoopbackServer server;
    net.UseServer(server.NewTransport());
    EXPECT_FALSE(net.OfflineMode());
    net.ConnectUsingSettings();
    for (int i = 0; i < 30 && !net.InRoom(); ++i) {
        server.Step();
        c.Frame(1.0f / 60);
        server.Step();
        if (i == 5) net.CreateRoom("online", bs::net::RoomOptions{});
    }
    ASSERT_TRUE(net.InRoom());
    ids.insert(make());
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_FALSE(ids.contains(0));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
