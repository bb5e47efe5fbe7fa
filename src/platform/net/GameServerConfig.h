#pragma once
// The settings of the room servers a game client runs itself (offline, embedded, or in process
// in tests): the reserved and member templates and the replacing calls listed in the game's
// assets under server/ (none of a list the assets lack).

#include <string>

#include "server/ServerCore.h"

namespace bs::net {

server::ServerConfig GameServerConfig(const std::string& assetsDir);

}  // namespace bs::net
