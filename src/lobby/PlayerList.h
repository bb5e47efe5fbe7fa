#pragma once
// The room's players with the host marked "[HOST] ", rebuilt once a second when someone has
// joined or left since the last refresh.

#include <vector>

#include "core/Interval.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetTypes.h"

class PlayerList : public bs::Component {
public:
    static constexpr const char* playerButton = "NPlayerButton";
    static constexpr const char* playerButtonTag = "PlayerButton";

    bs::Ref<Norrin::Timers::Interval> updateInterval;
    std::vector<bs::net::PlayerInfo> currentPlayers;
    float count = 0;

    void OnFrame() override;
    void UpdateList();
    void ClearList();
    void BeginRefresh();

private:
    bool listed_ = false;  // currentPlayers holds a refresh
};

// The room's players by nickname, rebuilt every 2 s whether or not the room changed; the rows go
// under the parent of the list's own object.
class SimplePlayerList : public bs::Component {
public:
    static constexpr const char* kRowTag = "UserButton";

    std::string playerButtonResource = "NUserButton";

    void OnStart() override;

private:
    bs::Routine Rebuild();
};
