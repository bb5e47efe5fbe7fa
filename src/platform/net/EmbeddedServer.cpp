/*
 * Wraps a server core and the ENet server that refers to it, passing calls through and supplying
 * the clock that each Service call advances first.
 */
#include "platform/net/EmbeddedServer.h"

#include <algorithm>

#include "server/EnetServer.h"

namespace bs::net {

EmbeddedServer::EmbeddedServer(server::ServerConfig config, proto::LogSink log)
    : core_(std::move(config), log), enet_(std::make_unique<server::EnetServer>(core_, log)) {}

// Defined here because unique_ptr needs the complete EnetServer type to delete it.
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

double EmbeddedServer::RealNow() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void EmbeddedServer::Service(uint32_t timeoutMs) {
    // Repeating the last game time makes its step zero, so only real time advances the clock.
    Service(timeoutMs, lastGame_);
}

void EmbeddedServer::Service(uint32_t timeoutMs, double gameNow) {
    const double real = RealNow();
    // The larger step wins per call: 0.016 s real and 0.05 s game add 0.05.
    clock_ += std::max({0.0, real - lastReal_, gameNow - lastGame_});
    lastReal_ = real;
    lastGame_ = std::max(lastGame_, gameNow);
    enet_->Service(timeoutMs, clock_);
}

void EmbeddedServer::Stop() {
    enet_->Stop();
}

}  // namespace bs::net
