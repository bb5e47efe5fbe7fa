#pragma once
// The room server on ENet over UDP: channel 0 reliable ordered (control, remote calls),
// channel 1 unreliable sequenced (state streams). A thin pump around a ServerCore; no thread:
// the owner calls Service() from its loop. ENet stays inside the source file.

#include <cstdint>
#include <memory>
#include <string>

#include "server/ServerCore.h"

namespace bs::server {

struct EnetServerOptions {
    std::string bindAddress = "0.0.0.0";
    uint16_t port = 5055;    // 0: any free port (see Port())
    size_t maxPeers = 4095;  // ENet's own ceiling
    // Connections from one IP address at once: a household or a school shares one, a flood of
    // connections that never speak must not take every place.
    size_t peersPerAddress = 32;
    // Connections still in ENet's own handshake (a connect request answered, its acknowledgement
    // not back yet). Requests from forged addresses never finish it, and would hold every place
    // until ENet gives up on them: past this many, or half the places the players leave free, the
    // oldest go, and none waits longer than handshakeSeconds. A real client answers in one round
    // trip, well within the time a flood leaves the oldest.
    size_t maxHandshakes = 1024;
    double handshakeSeconds = 2.0;
    // What may wait for one peer, queued or sent but not acknowledged. Past it the peer is dropped:
    // its link does not carry what its room sends. State records skip it past a sixteenth of it.
    size_t maxQueuedBytesPerPeer = 1024 * 1024;
};

class EnetServer {
public:
    EnetServer(ServerCore& core, LogSink log = {});
    ~EnetServer();
    EnetServer(const EnetServer&) = delete;
    EnetServer& operator=(const EnetServer&) = delete;

    // Binds the socket. False, with the reason in error, when that fails.
    bool Start(const EnetServerOptions& options, std::string& error);
    bool Running() const;
    uint16_t Port() const;

    // Waits up to timeoutMs for traffic, hands everything that arrived to the core, ticks it at
    // now (seconds) and sends its answers, batched per peer and channel.
    void Service(uint32_t timeoutMs, double now);
    // Disconnects every peer once it has what was sent to it (or after a second) and closes the socket.
    void Stop();

    proto::TrafficCounters Traffic() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bs::server
