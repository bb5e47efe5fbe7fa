#pragma once
// The local build tool as the match driver reaches it: building/PropSpawner
// implements it, so the core switches building on and off without a building header.

namespace bs {
class Context;
}

class BuildTool {
public:
    // Whether the player may place blocks now.
    virtual void SetCanBuild(bool canBuild) = 0;
    // Shows or hides the block list and the build controls.
    virtual void SetEnabledProps(bool enabled) = 0;
    // Switches into build mode unless the tool is there already.
    virtual void OpenInventory() = 0;

    virtual ~BuildTool() = default;

    // The scene's build tool, or nullptr.
    static BuildTool* Of(bs::Context& ctx);
};
