/*
 * Builds the clients that the water and weather tests drive, either one offline client or several
 * in an in-process room. In a shared room the path runs from joining to OnJoinedRoom, which loads
 * "Gameplay", and the scene hook then places the parts through AddWaterScene. A part that cannot
 * be placed or a join that is refused throws, so a test does not go on with half a scene.
 */
#include "WaterFixture.h"

#include <stdexcept>

#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "core/PlayerWaiter.h"
#include "platform/client/ClientSystems.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/net/Network.h"
#include "platform/ui/Text.h"
#include "player/PlayerStatus.h"

void AddWaterScene(bs::Context& ctx, bool withPlayer) {
    std::vector<const char*> parts = {"GameplayHUD", "GameplayMatch", "GameplayMap", "WaterDisasters"};
    if (withPlayer) parts.insert(parts.end(), {"PlayerRig", "PlayerHUD"});
    for (const char* part : parts) {
        std::string error;
        const bs::ObjectDesc* desc = ctx.resources().Template(part, error);
        if (!desc) throw std::runtime_error(error);
        if (ctx.Find(desc->name)) continue;  // the scene places it already
        if (!ctx.Instantiate(part)) throw std::runtime_error(std::string("cannot place ") + part);
    }
}

// Gives an empty string when the object or its Text is missing, so a caller cannot tell that from
// a blank clock.
std::string TimeText(bs::Context& ctx) {
    bs::GameObject* o = ctx.Find("Canvas/TimeText");
    auto* t = o ? o->GetComponent<bs::Text>() : nullptr;
    return t ? t->text : "";
}

DisasterManager& Driver(bs::Context& ctx) {
    DisasterManager* m = DisasterManager::GetDisasterManager(ctx);
    if (!m) throw std::runtime_error("no DisasterManager on " + ctx.Name());
    return *m;
}

int CountTagged(bs::Context& ctx, const char* tag) {
    return MultiTag::CountObjectsWithTag(ctx, tag);
}

// ---------------------------------------------------------------- offline

OfflineWater::OfflineWater(int gameMode, bool withPlayer) {
    bs::ClientSetup setup;
    setup.name = "solo";
    setup.assetsDir = BRICKSTORM_ASSETS;
    setup.seed = 11;
    ctx_ = bs::MakeClient(std::move(setup));
    auto* net = bs::net::Network::Of(*ctx_);
    bs::net::RoomOptions options;
    // The game mode is in the room before the scene parts are placed, so it is there for them from
    // their first frame.
    options.properties.Set(GameResources::Keys::KEY_GAME_MODE, gameMode);
    net->CreateRoom("solo", options);
    ctx_->Frame(kDt);
    AddWaterScene(*ctx_, withPlayer);
    ctx_->Frame(kDt);
}

OfflineWater::~OfflineWater() = default;

void OfflineWater::Run(double seconds) {
    ctx_->RunFor(seconds, kDt);
}

bool OfflineWater::RunUntil(const std::function<bool()>& pred, double limit) {
    const double end = ctx_->time().Now() + limit;
    // The predicate is tested before the clock, so one that already holds costs no frame and one
    // that comes true on the last frame still counts.
    while (!pred()) {
        if (ctx_->time().Now() >= end) return false;
        ctx_->Frame(kDt);
    }
    return true;
}

// ---------------------------------------------------------------- a room of two

WaterSceneOnJoin::WaterSceneOnJoin(bs::Context& c) : ctx(c) {}

void WaterSceneOnJoin::OnJoinedRoom() {
    bs::net::Network::Of(ctx)->LoadLevel("Gameplay");
}

WaterRoom::WaterRoom(int gameMode) : gameMode_(gameMode) {
    host_ = &Join("host", gameMode, hostTitles_);
    guest_ = &Join("guest", gameMode, guestTitles_);
}

bs::Context& WaterRoom::JoinLate(const std::string& name) {
    return Join(name, gameMode_, lateTitles_);
}

bs::Context& WaterRoom::Join(const std::string& name, int gameMode, std::vector<std::string>& titles) {
    bs::Context& c = world_.AddClient(name, name == "host" ? 5 : name == "guest" ? 6 : 7);
    // The hooks go in before JoinRoom, because joining loads the level and a hook added later
    // would miss it.
    c.OnSceneLoaded([&c](const std::string& scene) {
        if (scene == "Gameplay") AddWaterScene(c, true);
    });
    // The listener keeps a reference to the title list, which the class declares before world_ so
    // that it outlives the clients.
    c.log().AddListener([&titles](bs::LogLevel, const std::string& line) {
        // In "dialog: Survivors / ..." the separator sits at index 17, and 17 - 8 gives the nine
        // letters of the title.
        if (line.rfind("dialog: ", 0) == 0) titles.push_back(line.substr(8, line.find(" / ") - 8));
    });
    bs::net::Network& net = bs::LoopbackWorld::Net(c);
    net.SetNickname(name);
    // The callbacks are registered by raw pointer; the unique_ptr keeps the loader's address fixed
    // while the vector grows.
    loaders_.push_back(std::make_unique<WaterSceneOnJoin>(c));
    net.AddCallbacks(loaders_.back().get());
    if (!world_.JoinRoom(c, "water", {{GameResources::Keys::KEY_GAME_MODE, gameMode}}))
        throw std::runtime_error(name + " did not join");
    // A timeout is not reported here, so LocalStatus can still be null after the join.
    world_.RunUntil([&c] { return PlayerStatus::currentPlayerStatus(c).Get() != nullptr; }, 5.0);
    // The scenarios start their own disaster; the driver's own cycle would draw another one.
    if (auto* waiter = PlayerWaiter::GetPlayerWaiter(c)) waiter->ClearEvents();
    return c;
}

PlayerStatus* WaterRoom::LocalStatus(bs::Context& ctx) {
    return PlayerStatus::currentPlayerStatus(ctx).Get();
}

std::vector<int> WaterRoom::Alive(bs::Context& ctx) {
    std::vector<int> actors;
    for (const auto& p : Driver(ctx).alivePlayers) actors.push_back(p.actor);
    return actors;
}
