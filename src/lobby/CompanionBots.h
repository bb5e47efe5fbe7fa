#pragma once
// Companion bots come from the program that hosts the client (they are clients of their own),
// so the menu asks for them through this hook instead of knowing how they are made.

#include <functional>
#include <string>

namespace bs {
class Context;
}

struct CompanionBots {
    // Sends `count` bots into the named room; unset where the program has no bots to give.
    std::function<void(const std::string& room, int count)> add;

    static CompanionBots& Of(bs::Context& ctx);
    bool Available() const { return static_cast<bool>(add); }
};
