/*
 * Starts a countdown routine in OnStart and passes the object to BuildingLinks::DestroyInRoom when
 * the time is up.
 */
#include "building/NetworkDestroyAfter.h"

#include "building/BuildingLinks.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"

BS_COMPONENT(NetworkDestroyAfter,
             [](bs::TypeBuilder<NetworkDestroyAfter>& t) { t.Field("time", &NetworkDestroyAfter::time); });

void NetworkDestroyAfter::OnStart() {
    auto* id = object().GetComponent<bs::net::NetworkIdentity>();
    // An object without a network identity has no owner to wait for, so it counts down as well.
    if (!id || id->IsMine()) StartRoutine(DestroyLater());
}

bs::Routine NetworkDestroyAfter::DestroyLater() {
    co_await bs::Wait(time);
    BuildingLinks::DestroyInRoom(object());
}
