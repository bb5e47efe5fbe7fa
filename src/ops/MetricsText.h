#pragma once
// The room server's metrics in the Prometheus text exposition format (version 0.0.4).

#include <string>
#include <vector>

#include "server/LoopMetrics.h"
#include "server/RoomDirectory.h"

namespace bs::ops {

struct ServerReading {
    std::vector<const server::LoopMetrics*> loops;  // loop i at index i
    bool draining = false;
    server::DirectoryHealth directory;
};

std::string MetricsText(const ServerReading& reading);

}  // namespace bs::ops
