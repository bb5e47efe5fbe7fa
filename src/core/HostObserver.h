#pragma once
// Notices a change of the room's master client. Every match decision is the
// master's, so a change restarts the match: the loading overlay shows, and
// 4 s later (a clock of 0:03) the gameplay scene is reloaded and the player
// is told "Host left".

#include <optional>

#include "core/Clock.h"
#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetTypes.h"

class HostObserver : public bs::Component {
public:
    static constexpr float kCheckSeconds = 0.5f;
    static constexpr const char* kGameplayScene = "Gameplay";

    bs::Ref<bs::GameObject> loading;                 // the scene's loading overlay
    std::optional<bs::net::Player> currentHost;  // the master client as last seen

    static HostObserver* GetHostObserver(bs::Context& ctx);

    void OnStart() override;
    void OnDestroy() override;

    // True when the host as last seen is the local player.
    bool IsPlayerHost() const;

private:
    void Check();
    std::optional<bs::net::Player> RoomMaster() const;

    bs::Ref<Norrin::Timers::Interval> hostInterval_;
};
