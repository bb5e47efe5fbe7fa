#pragma once
// The prop hunt's local side as the match reaches it: modes/MPropController
// implements it, so a remote call of the core turns this client's player into
// a prop without a mode header.

class PropDisguise {
public:
    // Creates a random prop body for this client's player and hands the controls to it.
    virtual void SpawnRandomProp() = 0;

    virtual ~PropDisguise() = default;
};
