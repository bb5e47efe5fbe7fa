/*
 * Drives a panel of debugging aids: it prints the local body's position every frame and offers
 * methods, registered by name, that switch walls, hide dialogs and shift the stage. Two flags
 * shared through the context decide in OnCreate whether the panel stays. Walls, dialogs or a
 * coordinate text that are missing are skipped, so the rest of the panel works without them.
 */
#include "core/DebugTools.h"

#include <charconv>

#include "core/HudLinks.h"
#include "core/MultiTag.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Text.h"

BS_COMPONENT(DebugTools, [](bs::TypeBuilder<DebugTools>& t) {
    t.Field("coordsText", &DebugTools::coordsText)
        .Field("invisibleWalls", &DebugTools::invisibleWalls)
        .Method("EnableWalls", &DebugTools::EnableWalls)
        .Method("DiableWalls", &DebugTools::DiableWalls)
        .Method("HideWaitingDialogs", &DebugTools::HideWaitingDialogs)
        .Method("PlusStage", &DebugTools::PlusStage)
        .Method("MinusStage", &DebugTools::MinusStage);
});

namespace {

#ifdef NDEBUG
constexpr bool kDevelopmentCompile = false;
#else
constexpr bool kDevelopmentCompile = true;
#endif

// Held per Context through Global, so the accessors hand out references to one shared copy and a
// write through them is seen by later readers.
struct DebugToolsStatics {
    bool enableDebugModeOnPlayer = false;
    bool developmentBuild = kDevelopmentCompile;
};

// A float in its shortest exact decimal form: 1.5, 0, -3.25.
std::string Shortest(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

void Deactivate(bs::GameObject* object) {
    if (object) object->SetActive(false);
}

}  // namespace

bool& DebugTools::enableDebugModeOnPlayer(bs::Context& ctx) {
    return ctx.Global<DebugToolsStatics>().enableDebugModeOnPlayer;
}

bool& DebugTools::developmentBuild(bs::Context& ctx) {
    return ctx.Global<DebugToolsStatics>().developmentBuild;
}

void DebugTools::OnCreate() {
    // Either flag is enough to keep the panel; it is destroyed only when both are false.
    if (developmentBuild(Ctx()) || enableDebugModeOnPlayer(Ctx())) return;
    Ctx().Destroy(&object());
}

void DebugTools::OnStart() {
    // A wall object set in the scene data wins; the tag search is only a fallback.
    if (!invisibleWalls) invisibleWalls = MultiTag::FindFirst(Ctx(), "InvisibleWall");
    Ctx().log().Info("Gamemode: " + HudLinks::GameMode(Ctx()));
}

void DebugTools::OnFrame() {
    if (!coordsText) return;
    // With no local body the last coordinates stay on screen.
    if (bs::GameObject* body = HudLinks::LocalCharacterBody(Ctx())) {
        glm::vec3 p = body->transform().Position();
        coordsText->text = "Coords: " + Shortest(p.x) + " " + Shortest(p.y) + " " + Shortest(p.z);
    }
}

void DebugTools::EnableWalls() {
    if (invisibleWalls) invisibleWalls->SetActive(true);
}

void DebugTools::DiableWalls() {
    Deactivate(invisibleWalls.Get());
}

void DebugTools::HideWaitingDialogs() {
    Deactivate(MultiTag::FindFirst(Ctx(), "WaitPlayersBackground"));
    Deactivate(MultiTag::FindFirst(Ctx(), "WaitPlayers"));
}

void DebugTools::PlusStage() {
    HudLinks::SetStageLocally(Ctx(), HudLinks::Stage(Ctx()) + 1);
}

void DebugTools::MinusStage() {
    HudLinks::SetStageLocally(Ctx(), HudLinks::Stage(Ctx()) - 1);
}
