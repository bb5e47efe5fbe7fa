/*
 * Passes the target's current position to FollowStep on each physics step, so a moving target is
 * chased.
 */
#include "core/FollowObject.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(FollowObject, [](bs::TypeBuilder<FollowObject>& t) {
    t.Field("target", &FollowObject::target);
    DescribeFollowerFields(t);
});

void FollowObject::OnPhysicsStep() {
    bs::GameObject* goal = target.Get();
    if (!goal) {
        // Only this component goes, and returning avoids dereferencing the null goal.
        Ctx().Destroy(this);
        return;
    }
    FollowStep(goal->transform().Position());
}
