#pragma once
// One row of the room list: the room's name, its mode and its players; pressing it joins the room.

#include <string>

#include "platform/engine/Component.h"

class ServerButton : public bs::Component {
public:
    std::string serverName;

    void SetRoom(const std::string& room);
    void SetMode(const std::string& mode);
    void SetPlayers(int current, int max);
    void InitRoomButton();

private:
    void SetChildText(int child, const std::string& text);
};
