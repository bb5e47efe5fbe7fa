#include "PlayerFixture.h"

#include <unistd.h>

#include "core/DisasterManager.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "economy/LocalProfile.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRect.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

using bs::net::SessionEvent;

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

bool ScriptedRoom::Poll(SessionEvent& out) {
    if (inbox.empty()) return false;
    out = std::move(inbox.front());
    inbox.pop_front();
    return true;
}

namespace {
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
    std::filesystem::remove_all(profileDir);
    ctx.log().AddListener([this](bs::LogLevel level, const std::string& line) {
        if (level == bs::LogLevel::Error) errors.push_back(line);
        if (level == bs::LogLevel::Warn) warnings.push_back(line);
    });
    ctx.AddSystem<bs::UIEventSystem>(ctx);
    net = ctx.AddSystem<bs::net::Network>(ctx);
    auto session = std::make_unique<ScriptedRoom>();
    room = session.get();
    net->SetSession(std::move(session));
    bs::AddPhysicsWorld(ctx);
    LocalProfile::Open(ctx, profileDir);
}

PlayerTest::~PlayerTest() {
    std::filesystem::remove_all(profileDir);
}

void BuildPlayerScene(bs::Context& ctx) {
    bs::GameObject* ground = ctx.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<bs::BoxCollider>()->size = {400, 1, 400};

    bs::GameObject* canvas = ctx.CreateObject("Canvas");
    canvas->AddComponent<bs::Canvas>();
    ctx.CreateObject("Loading", canvas);  // shown until the first character spawns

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
    for (int i = 0; i < n; ++i) ctx.Frame(kDt);
}

bs::GameObject* PlayerTest::RemoteCharacter(int actor, const glm::vec3& position) {
    SessionEvent e;
    e.kind = SessionEvent::Kind::Instantiate;
    e.viewId = actor * bs::net::kViewIdsPerActor + nextRemoteView_++;
    e.text = kCharacter;
    e.position = position;
    e.info = bs::net::CallInfo{actor, actor == 1, false};
    const int viewId = e.viewId;
    room->inbox.push_back(std::move(e));
    Frames(1);
    bs::net::NetworkIdentity* id = net->FindIdentity(viewId);
    return id ? &id->object() : nullptr;
}

void PlayerTest::PushRpc(int viewId, const std::string& method, bs::net::Args args, int senderActor) {
    SessionEvent e;
    e.kind = SessionEvent::Kind::Rpc;
    e.viewId = viewId;
    e.text = method;
    e.args = std::move(args);
    e.info = bs::net::CallInfo{senderActor, senderActor == 1, false};
    room->inbox.push_back(std::move(e));
}

void PlayerTest::PushStream(int viewId, bs::net::Args values, int senderActor) {
    SessionEvent e;
    e.kind = SessionEvent::Kind::Stream;
    e.viewId = viewId;
    e.args = std::move(values);
    e.info = bs::net::CallInfo{senderActor, senderActor == 1, false};
    room->inbox.push_back(std::move(e));
}

PlayerController& PlayerTest::Controller() const {
    PlayerController* c = PlayerController::GetPlayerController(const_cast<bs::Context&>(ctx));
    EXPECT_NE(c, nullptr);
    return *c;
}

bs::GameObject* PlayerTest::Character() const {
    return Controller().CharacterObject();
}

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
    for (const auto& o : ctx.Objects())
        if (!o->IsDestroying() && o->Name() == name) ++n;
    return n;
}
