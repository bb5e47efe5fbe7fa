#include "bots/BotInput.h"

#include "bots/BotBrain.h"
#include "platform/net/Network.h"

BotBrain* BotInput::Attach(bs::Context& ctx, int skillLevel) {
    // The room service hears it is a bot, so a person who finds its room full takes its place.
    if (auto* net = bs::net::Network::Of(ctx)) net->SetBot(true);
    return BotBrain::Attach(ctx, skillLevel);
}
