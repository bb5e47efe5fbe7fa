/*
 * Builds counting, first-match lookup and both destroy calls on one search that collects the
 * matching components. A tag matches only as a whole string, case included. The search returns a
 * vector of its own, so destroying objects while walking the result does not change the sequence
 * being walked.
 */
#include "core/MultiTag.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"

BS_COMPONENT(MultiTag, [](bs::TypeBuilder<MultiTag>& t) { t.Field("tags", &MultiTag::tags).Listed(); });

bool MultiTag::Contains(std::string_view tag) const {
    return std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return t == tag; });
}

MultiTag* MultiTag::AddTag(std::string tag) {
    tags.push_back(std::move(tag));
    return this;
}

std::vector<MultiTag*> MultiTag::FindMultiTagsContainingTag(bs::Context& ctx, std::string_view tag) {
    std::vector<MultiTag*> out;
    for (MultiTag* m : ctx.FindListed<MultiTag>())
        if (m->Contains(tag)) out.push_back(m);
    return out;
}

// A component enters the result once however often it repeats the tag: {"Prop", "Prop"} counts as
// 1.
int MultiTag::CountObjectsWithTag(bs::Context& ctx, std::string_view tag) {
    return static_cast<int>(FindMultiTagsContainingTag(ctx, tag).size());
}

bs::GameObject* MultiTag::FindFirst(bs::Context& ctx, std::string_view tag) {
    auto found = FindMultiTagsContainingTag(ctx, tag);
    return found.empty() ? nullptr : &found.front()->object();
}

void MultiTag::DestroyContainingTag(bs::Context& ctx, std::string_view tag) {
    for (MultiTag* m : FindMultiTagsContainingTag(ctx, tag)) ctx.Destroy(&m->object());
}

void MultiTag::DestroyContainingTagNetwork(bs::Context& ctx, std::string_view tag) {
    auto* net = bs::net::Network::Of(ctx);
    for (MultiTag* m : FindMultiTagsContainingTag(ctx, tag)) {
        auto* id = m->object().GetComponent<bs::net::NetworkIdentity>();
        // The room-wide destroy needs a network, a nonzero view id and ownership; if one is
        // lacking, only the local object is destroyed.
        if (net && id && id->viewId != 0 && id->IsMine())
            net->Destroy(&m->object());
        else
            ctx.Destroy(&m->object());
    }
}

bool SceneObjectExtensions::GetActive(const bs::GameObject* target) {
    return target && target->ActiveInHierarchy();
}
