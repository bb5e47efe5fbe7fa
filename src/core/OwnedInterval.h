#pragma once
// An Interval whose ticks run a method of one component for as long as that
// component exists; the HUD texts and the disaster icon refresh this way.

#include "core/Interval.h"
#include "platform/engine/Context.h"
#include "platform/engine/Handle.h"

template <class C>
bs::Ref<Norrin::Timers::Interval> StartOwnedInterval(C& owner, void (C::*tick)(), float seconds) {
    bs::Ref<C> self(&owner);
    return Norrin::Timers::Interval::Start(
        owner.Ctx(),
        [self, tick] {
            if (C* c = self.Get()) (c->*tick)();
        },
        seconds);
}
