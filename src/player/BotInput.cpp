/*
 * Passes the context and skill level straight to BotBrain::Attach.
 */
#include "player/BotInput.h"

#include "bots/BotBrain.h"

BotBrain* BotInput::Attach(bs::Context& ctx, int skillLevel) {
    return BotBrain::Attach(ctx, skillLevel);
}
