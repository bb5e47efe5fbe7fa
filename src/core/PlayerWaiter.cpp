/*
 * Keeps a snapshot of the room's player list and hands each poll's outcome to one of two handlers.
 * Every tick refreshes the list before a handler runs, and HasPlayers reads only that snapshot, so
 * its answer can lag behind the room until the next tick. Destroying the component stops the
 * interval.
 */
#include "core/PlayerWaiter.h"

#include "core/OwnedInterval.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"

using Norrin::Timers::Interval;

BS_COMPONENT(PlayerWaiter);

PlayerWaiter* PlayerWaiter::GetPlayerWaiter(bs::Context& ctx) {
    return ctx.FindObjectOfType<PlayerWaiter>();
}

void PlayerWaiter::OnStart() {
    playerListInterval = StartOwnedInterval(*this, &PlayerWaiter::Poll, kPollSeconds);
}

void PlayerWaiter::OnDestroy() {
    Interval::Stop(playerListInterval);
}

void PlayerWaiter::SetEvents(MoreThan1Players moreThan1Players, LessThan2PlayersEvent lessThan2Players) {
    moreThan1PlayersEvent = std::move(moreThan1Players);
    lessThan2PlayersEvent = std::move(lessThan2Players);
}

void PlayerWaiter::ClearEvents() {
    moreThan1PlayersEvent = nullptr;
    lessThan2PlayersEvent = nullptr;
}

bool PlayerWaiter::HasPlayers(int amount, bool exactly) const {
    const int count = static_cast<int>(players.size());
    // With three players listed, HasPlayers(2, false) is true and HasPlayers(2, true) is false.
    return exactly ? count == amount : count >= amount;
}

void PlayerWaiter::Poll() {
    auto* net = bs::net::Network::Of(Ctx());
    // Without a network the list becomes empty, which counts as fewer than two players.
    players = net ? net->PlayerList() : std::vector<bs::net::Player>{};
    moreThan1Player = players.size() > 1;
    Interval* interval = playerListInterval.Get();
    if (!interval) return;
    // A handler may clear or replace the handlers: run copies.
    if (moreThan1Player) {
        if (auto handler = moreThan1PlayersEvent) handler(*interval);
    } else if (auto handler = lessThan2PlayersEvent) {
        handler(*interval);
    }
}
