#pragma once
// The level-up dialog. It dims what lies behind it with a background of its own ("NBlackTransparent"),
// made when it first becomes active and shown and hidden with the dialog. Both templates draw in turns
// of their own above every heads-up canvas, so the controls and the build panel dim with the rest.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class LevelUpDialog : public bs::Component {
public:
    static constexpr const char* kBackgroundTemplate = "NBlackTransparent";

    bs::Ref<bs::GameObject> blackTransparent;

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    // Hides the dialog (its okay button).
    void Close();
};
