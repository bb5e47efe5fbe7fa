/*
 * Passes its stored position to the shared FollowStep at each physics step.
 */
#include "disasters/FollowVector.h"

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(FollowVector, [](bs::TypeBuilder<FollowVector>& t) {
    t.Field("target", &FollowVector::target);
    DescribeFollowerFields(t);
});

void FollowVector::OnPhysicsStep() {
    FollowStep(target);
}
