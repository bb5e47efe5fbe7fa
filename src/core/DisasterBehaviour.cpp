/*
 * Turns what a disaster asks for into calls on the match driver, which is looked up each time;
 * without one the request is logged and dropped. The driver passes building, tint and stage on to
 * all clients, while colorRawImage is written directly and changes on this client only. The game
 * mode is read afresh from the room, and Protector mode alters how End and SetCanBuild behave.
 */
#include "core/DisasterBehaviour.h"

#include "core/DisasterManager.h"
#include "core/DisasterRegistry.h"
#include "core/GameResources.h"
#include "core/MatchLinks.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"

namespace {
constexpr const char* kProtector = "Protector";

DisasterManager* Driver(bs::Context& ctx, const char* operation) {
    auto* manager = DisasterManager::GetDisasterManager(ctx);
    if (!manager) ctx.log().Warn(std::string(operation) + ": no DisasterManager in the scene");
    return manager;
}
}  // namespace

int& DisasterBehaviour::stage(bs::Context& ctx) {
    return ctx.Global<Shared>().stage;
}

const Disaster& DisasterBehaviour::Descriptor() const {
    // Static, so the reference handed out for a class without a descriptor stays valid after the
    // return.
    static constexpr Disaster kNone{};
    const Disaster* d = DisasterRegistry::Descriptor(ClassName());
    return d ? *d : kNone;
}

void DisasterBehaviour::End() {
    // Without a Protector controller the driver carries on, rather than the match stopping for good.
    if (GetGameMode() == kProtector && MatchLinks::ModeEndMatch(Ctx())) return;
    if (auto* manager = Driver(Ctx(), "End")) manager->OnDisasterStop();
}

void DisasterBehaviour::SetCanBuild(bool b) {
    // Logs the value asked for; in Protector mode the line can read False while true is sent.
    Ctx().log().Info(std::string("Can Build: ") + (b ? "True" : "False"));
    if (GetGameMode() == kProtector) b = true;
    if (auto* manager = Driver(Ctx(), "SetCanBuild")) {
        manager->SetCanBuild(b);
        manager->SetCanSpawnProp(b);
    }
}

void DisasterBehaviour::SetScreenColor(const glm::u8vec4& color) {
    SetScreenColor(color, kDefaultTintAlpha);
}

void DisasterBehaviour::SetScreenColor(const glm::u8vec4& color, uint8_t alpha) {
    // The colour's own alpha is dropped: (0, 255, 23, 255) with the default 45 is sent as (0, 255,
    // 23, 45), about 18 percent opaque.
    const glm::u8vec4 tint(color.r, color.g, color.b, alpha);
    if (auto* manager = Driver(Ctx(), "SetScreenColor")) manager->SetScreenColor(tint);
    if (auto* image = colorRawImage.Get()) image->color = glm::vec4(tint) / 255.0f;
}

void DisasterBehaviour::DisableScreenColor() {
    if (auto* manager = Driver(Ctx(), "DisableScreenColor")) manager->DisableScreenColor();
    if (auto* image = colorRawImage.Get()) image->color = glm::vec4(0.0f);
}

void DisasterBehaviour::SetStage(int newStage) {
    if (auto* manager = Driver(Ctx(), "SetStage")) manager->SetStageMethod(newStage);
}

std::string DisasterBehaviour::GetGameMode() const {
    const std::string fallback = GameResources::Game::GAME_MODES[GameResources::Game::Classic];
    auto* net = bs::net::Network::Of(Ctx());
    if (!net || !net->InRoom()) return fallback;
    const bs::proto::Value* mode = net->RoomProperties().Find(GameResources::Keys::KEY_GAME_MODE);
    const int32_t* index = mode ? mode->Get<int32_t>() : nullptr;
    // A missing property, one without a readable int32 and an index without a name all end in an
    // empty name, and so in Classic.
    const std::string name = index ? GameResources::Game::ModeName(*index) : "";
    return name.empty() ? fallback : name;
}

bool DisasterBehaviour::IsUltra() const {
    return GetGameMode() == GameResources::Game::GAME_MODES[GameResources::Game::Ultra];
}
