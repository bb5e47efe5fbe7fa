#pragma once
// Turns collected experience into levels: every frame in which the experience reaches the target,
// one level up and the level-up dialog. Surplus experience leads to more level ups on later frames.

#include "core/NorrinBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class XPObserver : public NorrinBehaviour {
public:
    bs::Ref<bs::GameObject> levelUpObject;  // the level-up dialog, inactive until a level up

    void OnFrame() override;
    // One level up with its dialog (the argument is not used).
    void LevelUp(int currentXp);

private:
    // The level-up panel waits while a dialog is showing (the survivors), then opens by itself.
    void ShowPanel();
    bool panelWaiting_ = false;
};
