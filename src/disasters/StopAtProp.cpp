/*
 * On a trigger contact that HazardContact does not skip, destroys its own object if the prop test
 * handed to OnPropOrParent succeeds; other contacts leave it in place.
 */
#include "disasters/StopAtProp.h"

#include "building/Prop.h"
#include "disasters/HazardContact.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"

BS_COMPONENT(StopAtProp, [](bs::TypeBuilder<StopAtProp>&) {});

void StopAtProp::OnTriggerEnter(bs::Collider& other) {
    if (HazardContact::Skips(other.object())) return;
    if (HazardContact::OnPropOrParent(other.object(),
                                      [](bs::GameObject& o) { return Prop::Of(o) != nullptr; }))
        Ctx().Destroy(&object());
}
