#pragma once
// The room's players by nickname, rebuilt every 2 s whether or not the room changed; the rows go
// under the parent of the list's own object.

#include <string>

#include "platform/engine/Component.h"

class SimplePlayerList : public bs::Component {
public:
    static constexpr const char* kRowTag = "UserButton";

    std::string playerButtonResource = "NUserButton";

    void OnStart() override;

private:
    bs::Routine Rebuild();
};
