#pragma once
// What the hazard volumes share about the objects they touch.

#include <functional>
#include <string_view>

namespace bs {
class GameObject;
}

namespace HazardContact {

constexpr std::string_view kSkipTag = "SkipOnCollider";

// True for an object that every hazard ignores.
bool Skips(const bs::GameObject& other);
// Runs actOnProp on the object, and when it is no block, on its parent (a
// block's child collider); true when either was a block.
bool OnPropOrParent(bs::GameObject& other, const std::function<bool(bs::GameObject&)>& actOnProp);

}  // namespace HazardContact
