#pragma once
// The development panel of the gameplay scene: the local character's
// coordinates, the level's invisible walls, the waiting panels and the stage
// on this client. A player build removes it on creation.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Context;
class GameObject;
class Text;
}  // namespace bs

class DebugTools : public bs::Component {
public:
    bs::Ref<bs::Text> coordsText;
    bs::Ref<bs::GameObject> invisibleWalls;

    // Keeps the panel in a player build; nothing sets it.
    static bool& enableDebugModeOnPlayer(bs::Context& ctx);
    // Whether this client is a development build: a debug compile is, an optimised one is not.
    static bool& developmentBuild(bs::Context& ctx);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    void EnableWalls();
    void DiableWalls();
    void HideWaitingDialogs();
    void PlusStage();
    void MinusStage();
};
