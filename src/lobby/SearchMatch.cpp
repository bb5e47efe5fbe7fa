/*
 * Enabling starts a countdown, whose end starts an interval of random join requests; disabling
 * stops both. The callbacks hold a Ref instead of a raw pointer and do nothing once it no longer
 * resolves.
 */
#include "lobby/SearchMatch.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"

BS_COMPONENT(SearchMatch);

void SearchMatch::OnEnable() {
    bs::Ref<SearchMatch> self(this);
    startSearching = Norrin::Timers::Clock::StartTick(
        Ctx(), 0, 3, [](int, int) {},
        [self](int, int) {
            if (SearchMatch* search = self.Get()) search->BeginRequests();
        });
}

void SearchMatch::BeginRequests() {
    bs::Ref<SearchMatch> self(this);
    interval = Norrin::Timers::Interval::Start(
        Ctx(),
        [self] {
            SearchMatch* search = self.Get();
            if (!search) return;
            // Asks again at each tick while outside a room, so a failed join is simply retried.
            if (auto* net = bs::net::Network::Of(search->Ctx()); net && !net->InRoom()) net->JoinRandomRoom();
        },
        1.0f);
}

void SearchMatch::OnDisable() {
    Norrin::Timers::Interval::Stop(interval);
    if (Norrin::Timers::Clock* clock = startSearching.Get()) clock->StopTick();
    interval.Reset();
    startSearching.Reset();
}
