#include "platform/net/EmbeddedServer.h"

#include <chrono>

#include "server/EnetServer.h"
#include "server/ServerData.h"

namespace bs::net {

server::ServerConfig GameServerConfig(const std::string& assetsDir) {
    server::ServerConfig config;
    std::string error;
    if (auto reserved = server::ReadReservedTemplates(assetsDir + "/server/reserved-templates.txt", error))
        config.reservedTemplates = std::move(*reserved);
    if (auto replacing = server::ReadReplacingCalls(assetsDir + "/server/replacing-calls.txt", error))
        config.replacingCalls = std::move(*replacing);
    return config;
}

EmbeddedServer::EmbeddedServer(server::ServerConfig config, proto::LogSink log)
    : core_(std::move(config), log), enet_(std::make_unique<server::EnetServer>(core_, log)) {}

EmbeddedServer::~EmbeddedServer() = default;

bool EmbeddedServer::Start(uint16_t port, std::string& error) {
    server::EnetServerOptions options;
    options.bindAddress = "127.0.0.1";
    options.port = port;
    options.maxPeers = 64;
    return enet_->Start(options, error);
}

bool EmbeddedServer::Running() const {
    return enet_->Running();
}

uint16_t EmbeddedServer::Port() const {
    return enet_->Port();
}

void EmbeddedServer::Service(uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point kStart = Clock::now();
    enet_->Service(timeoutMs, std::chrono::duration<double>(Clock::now() - kStart).count());
}

void EmbeddedServer::Stop() {
    enet_->Stop();
}

}  // namespace bs::net
