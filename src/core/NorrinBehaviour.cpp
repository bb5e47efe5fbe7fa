/*
 * Gives match scripts shared remote calls, spawning, observing and random choices. The shared
 * calls go out through the network identity on the scene's RPCs_NorrinBehaviour object, which
 * GetRPCs finds and keeps in rpcNetView, so a script needs no identity of its own for them.
 * Setting the clock and teleporting players do nothing unless this client is the master; the other
 * shared calls make no such test here. The random choices all draw from the context's generator
 * through N_RandomInteger.
 */
#include "core/NorrinBehaviour.h"

#include "core/FloatVector.h"
#include "core/MatchLinks.h"
#include "core/ModeManager.h"
#include "core/MultiTag.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"

using bs::net::Target;
namespace calls = bs::proto::calls;

void NorrinBehaviour::OnStart() {
    // Looks the shared identity up early. A miss here is not final, since each later send tries
    // again.
    GetRPCs();
}

bs::net::Network* NorrinBehaviour::Net() const {
    return bs::net::Network::Of(Ctx());
}

// The identity on this script's own object, which is not the one that the shared calls are sent
// through.
bs::net::NetworkIdentity* NorrinBehaviour::OwnIdentity() const {
    return object().GetComponent<bs::net::NetworkIdentity>();
}

// Returns the kept identity while its reference still resolves and searches the scene again
// otherwise. A failed search stores nothing, so the search and its debug line are repeated on each
// call until the object exists.
bs::net::NetworkIdentity* NorrinBehaviour::GetRPCs() {
    if (auto* known = rpcNetView.Get()) return known;
    auto* rpcs = Ctx().FindObjectOfType<RPCs_NorrinBehaviour>();
    auto* id = rpcs ? rpcs->object().GetComponent<bs::net::NetworkIdentity>() : nullptr;
    if (!id) {
        Ctx().log().Debug(
            "no RPCs_NorrinBehaviour with a network identity in the scene; shared call not sent");
        return nullptr;
    }
    rpcNetView = id;
    return id;
}

ModeManager* NorrinBehaviour::N_GetModeManager() const {
    return Ctx().FindObjectOfType<ModeManager>();
}

bool NorrinBehaviour::N_IsMaster() const {
    auto* net = Net();
    // Without a network the answer is false, so the calls reserved for the master then do nothing.
    return net && net->IsMasterClient();
}

std::optional<bs::net::Player> NorrinBehaviour::N_GetNetPlayerFromID(int id) const {
    auto* net = Net();
    if (!net) return std::nullopt;
    return net->FindPlayer(id);
}

// Both send helpers are templates defined in this source file, so only code here can instantiate
// them; scripts elsewhere go through the N_ methods. Without a shared identity the call is
// dropped, and GetRPCs has already logged it.
template <class... A, class... U>
void NorrinBehaviour::SendShared(const bs::proto::Call<A...>& call, Target target, U&&... args) {
    if (auto* rpcs = GetRPCs()) rpcs->Send(call, target, std::forward<U>(args)...);
}

template <class... A, class... U>
void NorrinBehaviour::SendSharedTo(const bs::proto::Call<A...>& call, int actor, U&&... args) {
    if (auto* rpcs = GetRPCs()) rpcs->SendTo(call, actor, std::forward<U>(args)...);
}

// ---------------------------------------------------------------- shared remote calls

void NorrinBehaviour::N_SetTimeText(int minutes, int seconds, Target target) {
    // When the same script runs on every client, this leaves one sender for the clock.
    if (!N_IsMaster()) return;
    SendShared(calls::SetTimeText, target, minutes, seconds);
}

void NorrinBehaviour::N_ShowTopAlert(const std::string& str, Target target) {
    SendShared(calls::ShowTopAlert, target, str);
}

void NorrinBehaviour::N_ShowTopAlert(const std::string& str, const bs::net::Player& player) {
    SendSharedTo(calls::ShowTopAlert, player.actor, str);
}

void NorrinBehaviour::N_ShowAlert(const std::string& title, const std::string& message, Target target) {
    SendShared(calls::ShowAlert, target, title, message);
}

void NorrinBehaviour::N_StartIconSorting() {
    SendShared(calls::StartIconSortingRPC, Target::All);
}

void NorrinBehaviour::N_SetIconSorting(const std::string& disaster) {
    SendShared(calls::SetIconSortingRPC, Target::All, disaster);
}

void NorrinBehaviour::N_SpawnAsPlayer(const std::vector<float>& f_vector3, Target target) {
    SendShared(calls::SpawnAsPlayer, target, f_vector3);
}

void NorrinBehaviour::N_SpawnAsPlayer(const std::vector<float>& f_vector3,
                                      const bs::net::Player& player) {
    SendSharedTo(calls::SpawnAsPlayer, player.actor, f_vector3);
}

void NorrinBehaviour::N_SpawnAsProp(Target target) {
    SendShared(calls::SpawnAsProp, target);
}

void NorrinBehaviour::N_SpawnAsProp(const bs::net::Player& player) {
    SendSharedTo(calls::SpawnAsProp, player.actor);
}

void NorrinBehaviour::N_SetHunterDoor(bool b, Target target) {
    SendShared(calls::SetHunterDoor, target, b);
}

void NorrinBehaviour::N_SetHunterDoor(bool b, const bs::net::Player& player) {
    SendSharedTo(calls::SetHunterDoor, player.actor, b);
}

void NorrinBehaviour::N_TeleporEveryoneTo(const std::vector<float>& f_vector3) {
    if (!N_IsMaster()) return;
    SendShared(calls::TeleportTo, Target::All, f_vector3);
}

void NorrinBehaviour::N_TeleporNetPlayerTo(int id, const std::vector<float>& f_vector3) {
    if (!N_IsMaster()) return;
    // The id is resolved first, so a player who has left leads to a debug line instead of a send
    // to an absent actor.
    auto player = N_GetNetPlayerFromID(id);
    if (!player) {
        Ctx().log().Debug("teleport of actor " + std::to_string(id) + ", who is not in the room, not sent");
        return;
    }
    SendSharedTo(calls::TeleportTo, player->actor, f_vector3);
}

void NorrinBehaviour::N_TeleportPlayerCollection(const std::vector<int>& ids,
                                                 const std::vector<float>& f_vector3) {
    if (!N_IsMaster()) return;
    // Each id is resolved by itself, so one absent player does not hold up the rest: with ids 2, 5
    // and 7 and player 5 gone, 2 and 7 are still moved. An id listed twice is sent twice.
    for (int id : ids) N_TeleporNetPlayerTo(id, f_vector3);
}

void NorrinBehaviour::N_TeleportObjectTo(const bs::net::NetworkIdentity& identity, const glm::vec3& position,
                                         Target target) {
    // The object travels as its view id and the position as plain floats, because a reference to a
    // local object means nothing on another client.
    SendShared(calls::TeleportObjectRPC, target, identity.viewId, FloatVector::ToFloatArray(position));
}

// ---------------------------------------------------------------- spawning and observing

void NorrinBehaviour::N_SpawnProp(const std::string& resource, const glm::vec3& pos, const glm::quat& rot) {
    auto* net = Net();
    if (!net) {
        Ctx().log().Warn("N_SpawnProp without a network: \"" + resource + "\" not created");
        return;
    }
    std::string error;
    // The template is fetched first to learn whether the puff exists and which rotation it has. A
    // missing puff costs only the effect: the prop below is created either way.
    const bs::ObjectDesc* puff = Ctx().resources().Template(kSmokePuffTemplate, error);
    // The puff's template carries its scale of 15, so every client draws it alike (a scale set
    // here would reach this client only).
    if (puff) {
        net->Instantiate(kSmokePuffTemplate, pos, puff->rotation, 0);
    } else {
        Ctx().log().Debug("smoke puff not shown: " + error);
    }
    net->Instantiate(resource, pos, rot, netCreationByteGroup.Get());
}

void NorrinBehaviour::N_ObserverPlayer(int playerId) {
    // Compares the owner of each object tagged "Player" with playerId. The loop does not stop at a
    // match, so if one owner has several such objects, the call is made for each in creation
    // order. Without a match nothing happens.
    for (MultiTag* tag : MultiTag::FindMultiTagsContainingTag(Ctx(), "Player")) {
        auto* id = tag->object().GetComponent<bs::net::NetworkIdentity>();
        if (id && id->OwnerActorNr() == playerId) MatchLinks::ObservePlayerBody(Ctx(), tag->object());
    }
}

// ---------------------------------------------------------------- random choices

int NorrinBehaviour::N_RandomInteger(int min, int max) {
    // The callers below rely on max being left out of the range: 0 and 4 must give 0 to 3, or
    // their array indexes would run past the end.
    return Ctx().random().Range(min, max);
}

void NorrinBehaviour::N_RandomAndCheck(int min, int max, int expected, const std::function<void()>& action) {
    // The number is drawn before action is tested, so an empty action still uses up one draw. With
    // min 0, max 10 and expected 3 the action has one chance in ten; an expected value outside the
    // range never runs it.
    if (N_RandomInteger(min, max) == expected && action) action();
}

bool NorrinBehaviour::N_TrueOrFalse() {
    static constexpr bool kPicks[] = {false, false, true, true};
    // Two of the four entries are true, which makes the chances even.
    return kPicks[N_RandomInteger(0, 4)];
}

bs::net::NetworkIdentity* NorrinBehaviour::RandomIdentityOf(const std::vector<bs::GameObject*>& objects) {
    // An empty list has no valid index to draw, so it has to be caught before the draw.
    if (objects.empty()) return nullptr;
    bs::GameObject* chosen =
        objects[static_cast<size_t>(N_RandomInteger(0, static_cast<int>(objects.size())))];
    // A chosen object without a network identity also gives nullptr, and no second draw is made,
    // so callers must test the result even when the scene has candidates.
    return chosen->GetComponent<bs::net::NetworkIdentity>();
}

bs::net::NetworkIdentity* NorrinBehaviour::N_GetRandomProp() {
    return RandomIdentityOf(MatchLinks::Props(Ctx()));
}

bs::net::NetworkIdentity* NorrinBehaviour::N_GetRandomPlayerBody() {
    return RandomIdentityOf(MatchLinks::PlayerBodies(Ctx()));
}

glm::vec3 NorrinBehaviour::N_f_vector3ToVector3(const std::vector<float>& f_vector3) {
    return FloatVector::ToVector3(f_vector3);
}
