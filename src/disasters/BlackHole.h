#pragma once
// The hole itself. While its object is active it draws every physical object
// that existed when it switched on (except "Protected" ones) straight towards
// it; switching it off lets them go where they are.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class GameObject;
}
class FollowObject;

class BlackHole : public bs::Component {
public:
    static constexpr float kPlayerSpeed = 6.0f;
    static constexpr float kObjectSpeed = 8.0f;
    static constexpr float kArrivalDistance = 2.0f;
    static constexpr const char* kProtectedTag = "Protected";

    std::vector<bs::Ref<bs::GameObject>> targetObjects;  // pulled since the hole last switched on

    void OnEnable() override;
    void OnDisable() override;

private:
    void Pull(bs::GameObject& o);
    // The follower this hole gave the object, or nullptr when it is gone.
    FollowObject* FollowerOf(const bs::GameObject& o) const;
};
