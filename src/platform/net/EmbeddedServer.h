#pragma once
// A room server inside the client process, on 127.0.0.1, pumped from the client's own main
// loop (no thread): one command plays a whole match on one machine.

#include <cstdint>
#include <memory>
#include <string>

#include "server/ServerCore.h"

namespace bs::server {
class EnetServer;
}

namespace bs::net {

// The settings of the servers a game client runs itself (embedded, or in-process in tests): the
// reserved templates listed in the game's assets under server/ (none when there is no list).
server::ServerConfig GameServerConfig(const std::string& assetsDir);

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
    void Stop();

    server::ServerCore& Core() { return core_; }

private:
    server::ServerCore core_;
    std::unique_ptr<server::EnetServer> enet_;
};

}  // namespace bs::net
