#pragma once
// Stacks the active children of an element from its top edge down, each as wide as the element,
// in child order: lists whose rows come and go (rooms, players) stay tidy without positions of
// their own.

#include "platform/engine/Component.h"

namespace bs {

class VerticalLayout : public Component {
public:
    float spacing = 8.0f;
    float padding = 0.0f;  // above the first row and at both sides

    void OnLateFrame() override { Arrange(); }
    void Arrange();
};

}  // namespace bs
