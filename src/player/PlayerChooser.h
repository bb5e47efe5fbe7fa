#pragma once
// Marks where a chosen character would stand; it has no behaviour.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class GameObject;
}

class PlayerChooser : public bs::Component {
public:
    bs::Ref<bs::GameObject> characterSpawnPoint;
};
