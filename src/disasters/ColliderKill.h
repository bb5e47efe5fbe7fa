#pragma once
// An instant-kill trigger volume: a player body that enters dies (on its
// owner's client), a block that enters loses all its health.

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace bs {
class GameObject;
}

class ColliderKill : public bs::Component {
public:
    // Multi-tags of the objects that are left alone.
    std::vector<std::string> ignoreFromTags;

    void OnStart() override;
    void OnTriggerEnter(bs::Collider& other) override;
    // What a contact with that object does.
    void HandleContact(bs::GameObject& other);
};
