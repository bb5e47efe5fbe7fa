#pragma once
// The room server on several cores: N service loops, each a thread with its own ServerCore, ENet
// host and socket (loop i on port + i), sharing one in-memory room directory. A room lives on
// one loop; a client whose request is for another loop's room is handed over to it (see
// HandOver in protocol/Messages.h). With one loop this is the single-loop server.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/EnetServer.h"
#include "server/ServerCore.h"

namespace bs::server {

class RoomDirectory;
struct DirectoryHealth;
struct LoopMetrics;
// Makes the directory the loops share: by default the in-memory one of this process; a node of a
// cluster passes one that reaches the other nodes.
using DirectoryFactory = std::function<std::unique_ptr<RoomDirectory>()>;

struct ServiceLoopsOptions {
    // bindAddress for every loop; port is the first loop's (0: each loop any free port).
    EnetServerOptions net;
    size_t loops = 1;
    // Shortest service tick: what arrives within one is answered in one batch (0: none).
    double tickMs = 4.0;
};

class ServiceLoops {
public:
    // config is each loop's (maxRooms and maxPeers are per loop).
    explicit ServiceLoops(ServerConfig config, LogSink log = {}, DirectoryFactory makeDirectory = {});
    ~ServiceLoops();
    ServiceLoops(const ServiceLoops&) = delete;
    ServiceLoops& operator=(const ServiceLoops&) = delete;

    // Binds every loop's socket, then starts the loops. False, with the reason, when a socket
    // cannot be bound (nothing runs then).
    bool Start(const ServiceLoopsOptions& options, std::string& error);
    // Stops every loop and disconnects its peers.
    void Stop();
    std::vector<uint16_t> Ports() const;
    // Summed over the loops; only once they are stopped.
    ServerStats Stats() const;

    // Before a restart, from any thread: the node leaves the directory the other nodes read, and
    // every loop drains (see ServerCore::Drain) as soon as it next comes round.
    void Drain();
    bool Draining() const;
    // Every loop has been draining for a whole service pass: no room comes into being any more,
    // and Rooms() counts every room there is.
    bool Drained() const;
    // Rooms open on every loop together, as the loops last counted them (any thread).
    size_t Rooms() const;
    // Each loop's counters, readable from any thread while the loops run.
    std::vector<const LoopMetrics*> Metrics() const;
    DirectoryHealth Directory() const;

private:
    struct Loop;
    void Run(Loop& loop, double tickMs);

    ServerConfig config_;
    LogSink log_;
    DirectoryFactory makeDirectory_;
    std::unique_ptr<RoomDirectory> directory_;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::atomic<bool> draining_{false};
};

}  // namespace bs::server
