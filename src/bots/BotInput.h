#pragma once
// `brickstorm --bot` and `--bots N`, and the menu's bots: a client that plays
// by itself. The brain it attaches (bots/BotBrain.h) plays through the same
// joystick axes, jump button, look drags and taps a person uses.

namespace bs {
class Context;
}
class BotBrain;

struct BotInput {
    // A bot on an object of its own that lives through scene loads; the client joins rooms as
    // a bot from now on. skillLevel -1 draws one from the client's seeded random source.
    static BotBrain* Attach(bs::Context& ctx, int skillLevel = -1);
};
