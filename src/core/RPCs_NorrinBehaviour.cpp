/*
 * Receives the shared remote calls and turns each into an action on this client. OnCreate binds
 * the calls to their methods through the component's own network identity. Most methods forward to
 * MatchLinks, while the door and the object teleport act on scene objects directly. Positions
 * arrive as plain float lists and must pass PositionOf before they are used.
 */
#include "core/RPCs_NorrinBehaviour.h"

#include "core/FloatVector.h"
#include "core/MatchLinks.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"

BS_COMPONENT(RPCs_NorrinBehaviour, [](bs::TypeBuilder<RPCs_NorrinBehaviour>& t) {
    t.Field("hunterDoor", &RPCs_NorrinBehaviour::hunterDoor);
});

namespace calls = bs::proto::calls;

namespace {
// A position from a peer; a malformed one is refused with a log line.
std::optional<glm::vec3> PositionOf(bs::Context& ctx, const char* call, const std::vector<float>& f_vector3) {
    // The call's name goes into the log line, so a refusal can be traced to its call; the caller
    // gets an empty optional and must test it.
    auto p = FloatVector::Parse(f_vector3);
    if (!p) ctx.log().Warn(std::string(call) + " refused: a position must be three finite floats");
    return p;
}
}  // namespace

void RPCs_NorrinBehaviour::OnCreate() {
    auto* id = OwnIdentity();
    if (!id) {
        Ctx().log().Warn("RPCs_NorrinBehaviour has no network identity: the shared calls cannot arrive");
        return;
    }
    using Self = RPCs_NorrinBehaviour;
    // The clock and TeleportTo methods take a CallInfo ahead of the call's own arguments; Handle
    // accepts both shapes.
    id->Handle(calls::SetTimeText, this, &Self::SetTimeText);
    id->Handle(calls::ShowTopAlert, this, &Self::ShowTopAlert);
    id->Handle(calls::ShowAlert, this, &Self::ShowAlert);
    id->Handle(calls::StartIconSortingRPC, this, &Self::StartIconSortingRPC);
    id->Handle(calls::SetIconSortingRPC, this, &Self::SetIconSortingRPC);
    id->Handle(calls::SpawnAsPlayer, this, &Self::SpawnAsPlayer);
    id->Handle(calls::SpawnAsProp, this, &Self::SpawnAsProp);
    id->Handle(calls::SetHunterDoor, this, &Self::SetHunterDoor);
    id->Handle(calls::TeleportTo, this, &Self::TeleportTo);
    id->Handle(calls::TeleportObjectRPC, this, &Self::TeleportObjectRPC);
}

void RPCs_NorrinBehaviour::SetTimeText(const bs::net::CallInfo&, int minutes, int seconds) {
    MatchLinks::SetTime(Ctx(), minutes, seconds);
}

void RPCs_NorrinBehaviour::ShowTopAlert(const std::string& str) {
    MatchLinks::ShowTopAlert(Ctx(), str);
}

void RPCs_NorrinBehaviour::ShowAlert(const std::string& title, const std::string& message) {
    MatchLinks::ShowAlert(Ctx(), title, message);
}

void RPCs_NorrinBehaviour::StartIconSortingRPC() {
    MatchLinks::StartIconSorting(Ctx());
}

void RPCs_NorrinBehaviour::SetIconSortingRPC(const std::string& disaster) {
    MatchLinks::SetIconDisaster(Ctx(), disaster);
}

void RPCs_NorrinBehaviour::SpawnAsPlayer(const std::vector<float>& f_vector3) {
    // A refused position drops the whole call: nobody is spawned at a fallback place.
    if (auto p = PositionOf(Ctx(), "SpawnAsPlayer", f_vector3)) MatchLinks::SpawnPlayerAt(Ctx(), *p);
}

void RPCs_NorrinBehaviour::SpawnAsProp() {
    MatchLinks::SpawnAsRandomProp(Ctx());
}

void RPCs_NorrinBehaviour::SetHunterDoor(bool b) {
    // True activates the door object and false deactivates it. A scene may have no door, so that
    // case is logged only at debug level.
    if (auto* door = hunterDoor.Get())
        door->SetActive(b);
    else
        Ctx().log().Debug("SetHunterDoor: no hunter door in this scene");
}

void RPCs_NorrinBehaviour::TeleportTo(const bs::net::CallInfo&, const std::vector<float>& f_vector3) {
    if (auto p = PositionOf(Ctx(), "TeleportTo", f_vector3)) MatchLinks::TeleportLocalCharacter(Ctx(), *p);
}

void RPCs_NorrinBehaviour::TeleportObjectRPC(int viewId, const std::vector<float>& f_vector3) {
    // The position is checked before the lookup, so a malformed call ends here whatever its view
    // id.
    auto p = PositionOf(Ctx(), "TeleportObjectRPC", f_vector3);
    if (!p) return;
    auto* net = Net();
    // A missing network and an unknown view id end the same way: a debug line and no movement.
    auto* target = net ? net->FindIdentity(viewId) : nullptr;
    if (!target) {
        Ctx().log().Debug("TeleportObjectRPC: no object with view id " + std::to_string(viewId));
        return;
    }
    target->transform().SetPosition(*p);
}
