#pragma once
// An element that takes touches only while its object is active.

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"
#include "platform/ui/Pointer.h"

class IgnoreUiRaycastWhenInactive : public bs::Component, public bs::RaycastFilter {
public:
    bool IsRaycastLocationValid(glm::vec2 screenPoint) const override;
};
