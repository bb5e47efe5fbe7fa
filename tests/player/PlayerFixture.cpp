/*
 * Runs one game client against a room server in the same process and plays the other participants
 * through room clients of their own. The PlayerTest constructor enters the room before any scene
 * exists; Start then builds the scene and runs the frame that spawns the local character. Frames
 * wraps each engine frame between BeforeFrame and AfterFrame, which carry traffic in and out.
 * Meanwhile the server's receive hook decodes the client's own packets into the lists that tests
 * inspect.
 */
#include "PlayerFixture.h"

#include <unistd.h>

#include "core/DisasterManager.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "economy/LocalProfile.h"
#include "platform/engine/Log.h"
#include "platform/net/GameServerConfig.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRect.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "protocol/MessageCodec.h"

namespace {

// A call aimed at one player has no case of its own and comes out as All; Read keeps the addressed
// actor in toActor, so check that field to tell the two apart.
bs::net::Target FromWire(bs::proto::Target t) {
    switch (t) {
        case bs::proto::Target::AllBuffered: return bs::net::Target::AllBuffered;
        case bs::proto::Target::AllViaServer: return bs::net::Target::AllViaServer;
        case bs::proto::Target::MasterClient: return bs::net::Target::MasterClient;
        case bs::proto::Target::Others: return bs::net::Target::Others;
        case bs::proto::Target::OthersBuffered: return bs::net::Target::OthersBuffered;
        default: return bs::net::Target::All;
    }
}

// A value that fails to convert is reported but still appended, which keeps the later arguments at
// their own indexes.
bs::net::Args FromWire(const bs::proto::ValueList& values) {
    bs::net::Args args;
    for (const auto& v : values) {
        bs::net::Arg a;
        EXPECT_TRUE(bs::net::FromWire(v, a));
        args.push_back(std::move(a));
    }
    return args;
}

bs::proto::ValueList ToWire(const bs::net::Args& args) {
    bs::proto::ValueList values;
    for (const auto& a : args) values.push_back(bs::net::ToWire(a));
    return values;
}

constexpr const char* kRoom = "test room";

}  // namespace

ScriptedRoom::ScriptedRoom()
    : server_(std::make_unique<bs::net::LoopbackServer>(bs::net::GameServerConfig(BRICKSTORM_ASSETS))) {
    // The hook receives the packets of all peers, so the comparison keeps the scripted players'
    // traffic out of the records. Until Enter sets mine_, nothing is recorded.
    server_->onReceive = [this](bs::server::PeerId peer, bs::proto::Channel, std::span<const uint8_t> packet) {
        if (mine_ && peer == mine_->Peer()) Read(packet);
    };
}

ScriptedRoom::~ScriptedRoom() = default;

void ScriptedRoom::Read(std::span<const uint8_t> packet) {
    // Each frame of a packet is decoded separately; the return leaves only the lambda, so an
    // undecodable frame does not discard those after it.
    bs::proto::ForEachFrame(packet, [&](std::span<const uint8_t> bytes) {
        bs::proto::Message m;
        if (!bs::proto::Decode(bytes, m).Ok()) return;
        if (auto* call = std::get_if<bs::proto::RemoteCall>(&m)) {
            const bool toOne = call->target == bs::proto::Target::Player;
            rpcs.push_back({call->viewId, call->method, FromWire(call->target), toOne ? call->targetActor : 0,
                            FromWire(call->args)});
        } else if (auto* made = std::get_if<bs::proto::CreateObject>(&m)) {
            const auto& p = made->spawn.position;
            creations.push_back({made->spawn.viewId, made->spawn.templateName, glm::vec3(p[0], p[1], p[2])});
        } else if (auto* gone = std::get_if<bs::proto::DestroyObject>(&m)) {
            destructions.push_back(gone->viewId);
        } else if (std::holds_alternative<bs::proto::DestroyOwnObjects>(m)) {
            // Only counted, since no view ids are recorded for it; LiveCreations goes by
            // destructions alone.
            ++ownDestructions;
        } else if (auto* record = std::get_if<bs::proto::StateStream>(&m)) {
            streams.emplace_back(record->viewId, FromWire(record->values));
        }
    });
}

void ScriptedRoom::Enter(bs::net::Network& net) {
    auto transport = server_->NewTransport();
    // Ownership moves to the network on the next line, so this stays a borrowed pointer, used to
    // recognise the client's peer id.
    mine_ = transport.get();
    net.UseServer(std::move(transport));
    net.SetNickname("me");
    net.ConnectUsingSettings();
    // Runs up to 20 network frames until the condition holds. It drives the network directly
    // instead of through ctx.Frame, with the same exchange before and after as Frames.
    auto pump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20 && !done(); ++i) {
            BeforeFrame();
            net.BeginFrame();
            net.EndFrame();
            AfterFrame();
        }
        ASSERT_TRUE(done());
    };
    pump([&] { return net.IsConnected(); });
    net.CreateRoom(kRoom, bs::net::RoomOptions{});
    pump([&] { return net.InRoom(); });
    // The client created the room and holds actor number 1, so the first scripted player to join
    // gets 2.
    Other(2);
    pump([&] { return net.PlayerList().size() == 2; });
}

// The actor must be 2 or higher, as others_[0] is actor 2. Numbers follow the order of joining, so
// the gap is filled first: asking for 4 when only 2 is present joins 3 and then 4.
bs::net::RoomClient& ScriptedRoom::Other(int actor) {
    while (static_cast<int>(others_.size()) < actor - 1) {
        auto other = std::make_unique<bs::net::RoomClient>(server_->NewTransport());
        bs::net::RoomClient& o = *other;
        others_.push_back(std::move(other));
        o.Connect("1.0", "other" + std::to_string(others_.size() + 1));
        // AfterFrame can serve as the pump because the newcomer is already in others_ and is
        // serviced with the rest.
        for (int i = 0; i < 20 && !o.IsConnected(); ++i) AfterFrame();
        o.JoinRoom(kRoom);
        for (int i = 0; i < 20 && !o.InRoom(); ++i) AfterFrame();
        EXPECT_EQ(o.LocalActor(), static_cast<int>(others_.size()) + 1);
    }
    return *others_[actor - 2];
}

void ScriptedRoom::BeforeFrame() {
    // Flushing comes before the step so that what a test pushed is with the server in time for the
    // coming frame.
    for (auto& o : others_) o->Flush();
    server_->Step();
}

void ScriptedRoom::AfterFrame() {
    server_->Step();
    for (auto& o : others_) {
        o->Service();
        // The scripted players do not react to events; the queue is only emptied.
        while (o->NextEvent()) {
        }
    }
}

std::vector<ScriptedRoom::SentRpc> ScriptedRoom::Sent(const std::string& method) const {
    std::vector<SentRpc> out;
    for (const SentRpc& r : rpcs)
        if (r.method == method) out.push_back(r);
    return out;
}

std::vector<ScriptedRoom::SentCreation> ScriptedRoom::LiveCreations() const {
    std::vector<SentCreation> out;
    for (const SentCreation& c : creations)
        if (std::find(destructions.begin(), destructions.end(), c.viewId) == destructions.end())
            out.push_back(c);
    return out;
}

namespace {
// The process id keeps test processes running side by side out of each other's folders.
// Parameterised tests have slashes in their names, which would otherwise turn into nested
// directories.
std::string UniqueName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "player";
    for (char& c : name)
        if (c == '/') c = '_';
    return "brickstorm-player-" + std::to_string(getpid()) + "-" + name;
}

// An object whose components get their creation callbacks only once their fields are set.
bs::GameObject* SceneObject(bs::Context& ctx, const char* name, int viewId) {
    bs::GameObject* o = ctx.CreateObject(name);
    o->SetActive(false);
    o->AddComponent<bs::net::NetworkIdentity>()->viewId = viewId;
    return o;
}
}  // namespace

PlayerTest::PlayerTest()
    : profileDir(std::filesystem::temp_directory_path() / UniqueName()),
      ctx(bs::ContextOptions{"player-test", BRICKSTORM_ASSETS, 7}) {
    // Process ids get reused, so a folder left by an interrupted run could otherwise feed old
    // profile data into this test.
    std::filesystem::remove_all(profileDir);
    ctx.log().AddListener([this](bs::LogLevel level, const std::string& line) {
        if (level == bs::LogLevel::Error) errors.push_back(line);
        if (level == bs::LogLevel::Warn) warnings.push_back(line);
    });
    ctx.AddSystem<bs::UIEventSystem>(ctx);
    net = ctx.AddSystem<bs::net::Network>(ctx);
    room = std::make_unique<ScriptedRoom>();
    // Entering needs the Network system added above, and comes before any scene so that the local
    // character spawns into a joined room.
    room->Enter(*net);
    bs::AddPhysicsWorld(ctx);
    LocalProfile::Open(ctx, profileDir);
}

PlayerTest::~PlayerTest() {
    std::filesystem::remove_all(profileDir);
}

void BuildPlayerScene(bs::Context& ctx) {
    bs::GameObject* ground = ctx.CreateObject("Ground");
    // With a height of 1, the centre at -0.5 puts the top of the ground at y = 0.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<bs::BoxCollider>()->size = {400, 1, 400};

    bs::GameObject* canvas = ctx.CreateObject("Canvas");
    canvas->AddComponent<bs::Canvas>();
    ctx.CreateObject("Loading", canvas);  // shown until the first character spawns

    // These objects are built locally on each client rather than created through the room, so
    // their view ids are fixed and must match on every client for calls to find them.
    bs::GameObject* rpcs = SceneObject(ctx, "RPCs", 1);
    rpcs->AddComponent<RPCs_NorrinBehaviour>();
    rpcs->SetActive(true);
    bs::GameObject* driver = SceneObject(ctx, "DisasterManager", 2);
    driver->AddComponent<DisasterManager>();
    driver->SetActive(true);

    EXPECT_NE(ctx.Instantiate("PlayerRig"), nullptr);
    EXPECT_NE(ctx.Instantiate("PlayerHUD"), nullptr);
}

void PlayerTest::Start() {
    BuildPlayerScene(ctx);
    Frames(1);
    ASSERT_NE(Character(), nullptr);
}

void PlayerTest::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        room->BeforeFrame();
        ctx.Frame(kDt);
        room->AfterFrame();
    }
}

bs::GameObject* PlayerTest::RemoteCharacter(int actor, const glm::vec3& position) {
    // A view id of 0 means the room client could not create the object. The creation needs no
    // flush here, as the frame below begins with one.
    const int viewId =
        room->Other(actor).Instantiate(kCharacter, {position.x, position.y, position.z}, {0, 0, 0, 1}, 0, {});
    EXPECT_NE(viewId, 0);
    Frames(1);
    bs::net::NetworkIdentity* id = net->FindIdentity(viewId);
    return id ? &id->object() : nullptr;
}

void PlayerTest::PushRpc(int viewId, const std::string& method, bs::net::Args args, int senderActor) {
    const int me = net->LocalActor();
    // Passing the client's own actor number sends through its own connection, which lets a test
    // have the client call itself.
    bs::net::RoomClient& sender = senderActor == me ? net->Client() : room->Other(senderActor);
    EXPECT_TRUE(sender.SendRemoteCall(viewId, method, bs::proto::Target::Player, ToWire(args), me));
    sender.Flush();  // on its way before the next frame, as the others' are
}

// Only queued here; BeforeFrame flushes it at the start of the next frame, so several records
// pushed in a row arrive together.
void PlayerTest::PushStream(int viewId, bs::net::Args values, int senderActor) {
    room->Other(senderActor).SendState(viewId, ToWire(values));
}

PlayerController& PlayerTest::Controller() const {
    PlayerController* c = PlayerController::GetPlayerController(const_cast<bs::Context&>(ctx));
    EXPECT_NE(c, nullptr);
    return *c;
}

bs::GameObject* PlayerTest::Character() const {
    return Controller().CharacterObject();
}

// Looked up on each call because a respawn replaces the character; a reference kept across one
// would point at the old body.
PlayerStatus& PlayerTest::Status() const {
    return *Character()->GetComponent<PlayerStatus>();
}

int PlayerTest::ViewOf(const bs::GameObject& object) {
    const auto* id = object.GetComponent<bs::net::NetworkIdentity>();
    return id ? id->viewId : 0;
}

glm::vec2 PlayerTest::ScreenCenterOf(const std::string& path) const {
    bs::GameObject* o = ctx.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetComponent<bs::UIRect>()->ScreenCenter() : glm::vec2(0.0f);
}

int PlayerTest::CountNamed(const std::string& name) const {
    int n = 0;
    // Objects already marked for destruction can still be in the list, so they are left out of the
    // count.
    for (const auto& o : ctx.Objects())
        if (!o->IsDestroying() && o->Name() == name) ++n;
    return n;
}
