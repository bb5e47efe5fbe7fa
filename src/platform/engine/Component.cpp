/*
 * Component keeps only flags and forwards the work through its object to the Context, which runs
 * the hooks and the routines. The flags are set by Context as it calls those hooks, and the two
 * state queries here combine them.
 */
#include "platform/engine/Component.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

namespace bs {

Transform& Component::transform() const { return object_->transform(); }

Context& Component::Ctx() const { return object_->Ctx(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // With no object yet, only the flag is stored; Context::RunCreated reads it when the component
    // is first activated.
    if (object_) object_->Ctx().EnableCallbacks(*this, enabled);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && enabledCalled_ && !destroying_; }

// OnStart must have been reached too, unlike in IsActiveAndEnabled.
bool Component::Runs() const { return enabledCalled_ && started_ && !destroying_; }

const std::string& Component::ClassName() const {
    static const std::string kNone;
    return type_ ? type_->name : kNone;
}

RoutineId Component::StartRoutine(Routine routine) {
    if (destroying_ || !object_ || !object_->ActiveInHierarchy()) {
        Ctx().log().Warn("a routine was started on an inactive or destroyed component and does not run");
        return RoutineId{};
    }
    return Ctx().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (object_) Ctx().routines().Stop(id);
}

void Component::StopAllRoutines() {
    if (object_ && routineCount_ > 0) Ctx().routines().StopAllOf(*this);
}

}  // namespace bs
