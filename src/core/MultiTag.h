#pragma once
// Any number of string tags per scene object, searched over active objects.
// "The first object with tag X" always means the first result of a search.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace bs {
class Context;
class GameObject;
}  // namespace bs

class MultiTag : public bs::Component {
public:
    std::vector<std::string> tags;

    bool Contains(std::string_view tag) const;
    // Appends (duplicates allowed) and returns this, to tag in one expression.
    MultiTag* AddTag(std::string tag);

    // Every MultiTag on an active object whose tags contain tag, in creation order.
    static std::vector<MultiTag*> FindMultiTagsContainingTag(bs::Context& ctx, std::string_view tag);
    static int CountObjectsWithTag(bs::Context& ctx, std::string_view tag);
    // The object of the first search result, or nullptr.
    static bs::GameObject* FindFirst(bs::Context& ctx, std::string_view tag);
    // Destroys, on this client only, every object that the search finds.
    static void DestroyContainingTag(bs::Context& ctx, std::string_view tag);
    // Every object that the search finds goes: the ones this client owns through the room (so the
    // room forgets them and no joiner receives them), the others' copies on this client only.
    static void DestroyContainingTagNetwork(bs::Context& ctx, std::string_view tag);
};

namespace SceneObjectExtensions {
// True when the target exists and is active in the hierarchy.
bool GetActive(const bs::GameObject* target);
}  // namespace SceneObjectExtensions
