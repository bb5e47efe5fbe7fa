#pragma once
// Puts together one game client: a context with every engine system it needs,
// in the order the frame runs them (network dispatch before the interface
// events, physics, then drawing and sound when a display is wanted).

#include <memory>
#include <string>

#include "platform/engine/Context.h"
#include "platform/net/Transport.h"

namespace bs {

struct ClientSetup {
    std::string name = "client";
    std::string assetsDir;
    uint64_t seed = 0;
    // The way to the room server; without one the client plays offline, on a room server of its
    // own in this process.
    std::unique_ptr<net::Transport> transport;
    std::string gameVersion = "1.0";
};

// A context with the network, interface event and physics systems installed.
std::unique_ptr<Context> MakeClient(ClientSetup setup);

}  // namespace bs
