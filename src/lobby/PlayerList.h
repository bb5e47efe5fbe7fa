#pragma once
// The room's players with the host marked "[HOST] ", rebuilt once a second when someone has
// joined or left since the last refresh.

#include <string>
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
    std::vector<bs::net::Player> currentPlayers;
    float count = 0;

    void OnStart() override { UpdateList(); }
    void OnFrame() override;
    void UpdateList();
    void ClearList();
    void BeginRefresh();

    // The room's players, none outside a room.
    static std::vector<bs::net::Player> RoomPlayers(bs::Context& ctx);
    // A row from the template under parent, showing text as child 0, tagged for the next rebuild.
    static void AddRow(bs::Context& ctx, const std::string& templateName, bs::GameObject* parent,
                       const std::string& text, const char* tag);

private:
    bool listed_ = false;  // currentPlayers holds a refresh
};
