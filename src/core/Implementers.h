#pragma once
// Finds the scene's component behind one of the small interfaces through which
// the core reaches the layers above it (the build tool, the look controller):
// the first enabled one on an active object, in creation order of the objects,
// as a component kind's own lookup finds it.

#include "platform/engine/Component.h"
#include "platform/engine/Context.h"

template <class Interface>
Interface* FindEnabled(bs::Context& ctx) {
    for (Interface* found : ctx.FindObjectsOfType<Interface>())
        if (auto* component = dynamic_cast<bs::Component*>(found); component && component->Enabled())
            return found;
    return nullptr;
}
