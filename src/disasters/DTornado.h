#pragma once
// A disaster kind kept for later: it is never drawn, and its operations do nothing.

#include "core/DisasterBehaviour.h"

class DTornado : public DisasterBehaviour {
public:
    void StartDisaster() override {}
    void OnHostLeft() override {}
};
