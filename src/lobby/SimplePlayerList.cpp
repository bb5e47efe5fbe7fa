/*
 * Keeps player-name rows current with an endless routine: each pass waits, destroys the rows
 * carrying the tag and builds new ones from the room's players.
 */
#include "lobby/SimplePlayerList.h"

#include "core/MultiTag.h"
#include "lobby/PlayerList.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(SimplePlayerList, [](bs::TypeBuilder<SimplePlayerList>& t) {
    t.Field("playerButtonResource", &SimplePlayerList::playerButtonResource);
});

void SimplePlayerList::OnStart() {
    StartRoutine(Rebuild());
}

bs::Routine SimplePlayerList::Rebuild() {
    while (true) {
        co_await bs::Wait(2.0);
        bs::Context& ctx = Ctx();
        MultiTag::DestroyContainingTag(ctx, kRowTag);
        bs::GameObject* parent = object().Parent();
        // A player without a nickname still gets a row, made with an empty name.
        for (const bs::net::Player& player : PlayerList::RoomPlayers(ctx))
            PlayerList::AddRow(ctx, playerButtonResource, parent, player.nickname.value_or(""), kRowTag);
    }
}
