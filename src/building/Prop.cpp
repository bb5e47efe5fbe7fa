#include "building/Prop.h"

#include <string>

#include "building/BuildingLinks.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/Rigidbody.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(Prop, [](bs::TypeBuilder<Prop>& t) {
    t.Field("kinematicHealth", &Prop::kinematicHealth).Field("generalHealth", &Prop::generalHealth);
});

using bs::net::Target;

bs::net::NetworkIdentity* Prop::Identity() const {
    return object().GetComponent<bs::net::NetworkIdentity>();
}

Prop* Prop::Of(bs::GameObject& object) {
    return object.CompareTag("Prop") ? object.GetComponent<Prop>() : nullptr;
}

// Handlers go in at creation: a joiner's buffered calls for this block are
// dispatched right after its creation, before it ever becomes started.
void Prop::OnCreate() {
    auto* id = Identity();
    if (!id) {
        Ctx().log().Debug("block \"" + object().Name() + "\" has no network identity; its calls stay local");
        return;
    }
    id->Handle(calls::DisableKinematixRPC, this, &Prop::DisableKinematixRPC);
    id->Handle(calls::DestroyxRPC, this, &Prop::DestroyxRPC);
}

void Prop::OnStart() {
    TakeDefaults();
}

void Prop::TakeDefaults() {
    if (defaultsTaken_) return;
    defaultsTaken_ = true;
    defaultKinematicHealth = kinematicHealth;
    defaultGeneralHealth = generalHealth;
}

void Prop::MakeLoose() {
    if (auto* body = object().GetComponent<bs::Rigidbody>()) {
        body->isKinematic = false;
        body->WakeUp();
    }
}

// One buffered call per client and block is enough for every joiner; repeating
// it on every further hit would only fill the room's replay buffer.
void Prop::MakeLooseEverywhere() {
    MakeLoose();
    if (looseSent_) return;
    looseSent_ = true;
    if (auto* id = Identity()) id->Send(calls::DisableKinematixRPC, Target::AllBuffered, 0);
}

void Prop::Batter(int damage) {
    KinematicHealth(KinematicHealth() - static_cast<float>(damage));
    GeneralHealth(GeneralHealth() - static_cast<float>(damage));
}

void Prop::KinematicHealth(float value) {
    TakeDefaults();
    kinematicHealth = value;
    if (value <= 0.0f) MakeLooseEverywhere();
}

void Prop::GeneralHealth(float value) {
    TakeDefaults();
    generalHealth = value;
    if (value > 0.0f) return;
    if (onDieEvent) return onDieEvent(*this);
    if (object().IsDestroying()) return;  // already on its way out here
    auto* id = Identity();
    if (!id || id->IsMine()) {
        BuildingLinks::DestroyInRoom(object());
        return;
    }
    // Only the owner may remove it from the room: ask them, once per exhausting hit.
    id->SendTo(calls::DestroyxRPC, id->OwnerActorNr(), 0);
}

void Prop::DisableKinematixRPC(int) {
    MakeLoose();
}

void Prop::DestroyxRPC(int) {
    auto* id = Identity();
    if (id && id->IsMine()) BuildingLinks::DestroyInRoom(object());
}

void Prop::OnDestroy() {
    auto* net = bs::net::Network::Of(Ctx());
    // Leaving the room, or a scene load (which holds the room's messages back),
    // clears blocks silently.
    if (!net || !net->InRoom() || net->DispatchPaused()) return;
    std::string error;
    const bs::ObjectDesc* fx = Ctx().resources().Template(kDestroyFx, error);
    if (!fx) {
        Ctx().log().Debug("no block destruction effect: " + error);
        return;
    }
    Ctx().Instantiate(kDestroyFx, transform().Position(), fx->rotation);
}
