#pragma once
// A room server inside the client process, on 127.0.0.1, pumped from the client's own main
// loop (no thread): one command plays a whole match on one machine.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/GameServerConfig.h"
#include "server/ServerCore.h"

namespace bs::server {
class EnetServer;
}

namespace bs::net {

class EmbeddedServer {
public:
    explicit EmbeddedServer(server::ServerConfig config = {}, proto::LogSink log = {});
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port, see Port()). False, with the reason, on failure.
    bool Start(uint16_t port, std::string& error);
    bool Running() const;
    uint16_t Port() const;
    // Handles what arrived and sends the answers; call once per frame, or more often.
    void Service(uint32_t timeoutMs = 0);
    // The same, for a client whose game time (seconds, never going back) may run faster than
    // real time: its players send that much faster, so the server's clock (sending budgets,
    // timeouts, room lists) keeps up with whichever of game and real time runs faster.
    void Service(uint32_t timeoutMs, double gameNow);
    void Stop();

    server::ServerCore& Core() { return core_; }

private:
    double RealNow() const;

    server::ServerCore core_;
    std::unique_ptr<server::EnetServer> enet_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    double clock_ = 0;  // the server's own clock, seconds
    double lastReal_ = 0;
    double lastGame_ = 0;
};

}  // namespace bs::net
