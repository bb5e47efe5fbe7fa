#pragma once
// The list of the lobby's rooms, rebuilt at once when shown and every 2 s after. Its own object
// is the parent of the rows.

#include "platform/engine/Component.h"

class ServerList : public bs::Component {
public:
    static constexpr float kRefreshSeconds = 2.0f;
    static constexpr const char* kRowTemplate = "NServerButton2";
    static constexpr const char* kRowTag = "ServerButton";

    void OnEnable() override;
    void Up();

private:
    bs::Routine Refresh();
};
