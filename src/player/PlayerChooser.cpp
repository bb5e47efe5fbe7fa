/*
 * Registers the component and its spawn point field by name.
 */
#include "player/PlayerChooser.h"

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(PlayerChooser, [](bs::TypeBuilder<PlayerChooser>& t) {
    t.Field("characterSpawnPoint", &PlayerChooser::characterSpawnPoint);
});
