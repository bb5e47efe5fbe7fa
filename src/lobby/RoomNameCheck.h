#pragma once
// Names the menu sends to the room service (room names): what the service would refuse is
// refused here first, with a reason the player can read, so nothing is sent for it.

#include <string>

namespace RoomNameCheck {

// "" when the name may be sent; otherwise the reason, for the player.
std::string Problem(const std::string& name);

}  // namespace RoomNameCheck
