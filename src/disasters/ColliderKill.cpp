/*
 * Turns the object's collider into a trigger at start and kills what enters it. A contact passes
 * the shared hazard filter, then the ignored tags, and is then tried as a player before it is
 * tried as a prop.
 */
#include "disasters/ColliderKill.h"

#include <algorithm>

#include "core/MatchLinks.h"
#include "core/MultiTag.h"
#include "disasters/HazardContact.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"

BS_COMPONENT(ColliderKill, [](bs::TypeBuilder<ColliderKill>& t) {
    t.Field("ignoreFromTags", &ColliderKill::ignoreFromTags);
});

void ColliderKill::OnStart() {
    if (auto* collider = object().GetComponent<bs::Collider>()) collider->isTrigger = true;
}

void ColliderKill::OnTriggerEnter(bs::Collider& other) {
    HandleContact(other.object());
}

void ColliderKill::HandleContact(bs::GameObject& other) {
    if (HazardContact::Skips(other)) return;
    if (const auto* tags = other.GetComponent<MultiTag>();
        tags && std::any_of(ignoreFromTags.begin(), ignoreFromTags.end(),
                            [&](const std::string& t) { return tags->Contains(t); }))
        return;
    // A contact taken as a player ends here, so the prop path does not run for the same body.
    if (MatchLinks::KillPlayer(other)) return;
    HazardContact::OnPropOrParent(other, MatchLinks::KillProp);
}
