/*
 * Gives callers references into the live values kept per context, so a write is seen by later
 * readers of that context.
 */
#include "core/GameResources.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(GameResources);
BS_COMPONENT(SGamePlay);

std::string& GameResources::Game::CHARACTER(bs::Context& ctx) { return ctx.Global<Live>().CHARACTER; }

std::array<std::string, 4>& GameResources::Game::WEAPONS(bs::Context& ctx) { return ctx.Global<Live>().WEAPONS; }

std::string GameResources::Game::ModeName(int index) {
    // Index 3 gives "Prop Hunt"; -1 and 4 give "".
    if (index < 0 || index >= static_cast<int>(GAME_MODES.size())) return "";
    return GAME_MODES[static_cast<size_t>(index)];
}
