#pragma once
// The data fields every graphic shares, for the registration of each kind.

#include <glm/vec4.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Graphic.h"

namespace bs {

template <class G>
TypeBuilder<G>& GraphicFields(TypeBuilder<G>& t) {
    return t.Field("color", static_cast<glm::vec4 G::*>(&Graphic::color))
        .Field("raycastTarget", static_cast<bool G::*>(&Graphic::raycastTarget));
}

}  // namespace bs
