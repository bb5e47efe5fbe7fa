#pragma once
// Polls the room's player list every 2 s and reports, through two handlers
// that the match driver installs, whether the room holds more than one player.

#include <functional>
#include <vector>

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetTypes.h"

class PlayerWaiter : public bs::Component {
public:
    // Both receive the poll's interval, so that a handler can stop the poll.
    using MoreThan1Players = std::function<void(Norrin::Timers::Interval&)>;
    using LessThan2PlayersEvent = std::function<void(Norrin::Timers::Interval&)>;
    static constexpr float kPollSeconds = 2.0f;

    std::vector<bs::net::Player> players;  // the room's players at the latest poll
    bs::Ref<Norrin::Timers::Interval> playerListInterval;
    bool moreThan1Player = false;
    MoreThan1Players moreThan1PlayersEvent;
    LessThan2PlayersEvent lessThan2PlayersEvent;

    static PlayerWaiter* GetPlayerWaiter(bs::Context& ctx);

    void OnStart() override;
    void OnDestroy() override;

    // Replaces both handlers.
    void SetEvents(MoreThan1Players moreThan1Players, LessThan2PlayersEvent lessThan2Players);
    void ClearEvents();
    // From the latest poll: exactly amount players, or at least amount.
    bool HasPlayers(int amount, bool exactly) const;

private:
    void Poll();
};
