#pragma once
// An in-process room server and the transports that reach it, for tests and offline tools.
// Nothing moves by itself: Step() carries what the clients sent to the server core and what the
// core answered back to the clients, so several clients and a server run deterministically on
// one thread under a virtual clock.

#include <functional>
#include <memory>
#include <vector>

#include "platform/net/Transport.h"
#include "server/ServerCore.h"

namespace bs::net {

struct LoopbackHub;
struct LoopbackLink;

class LoopbackTransport : public Transport {
public:
    explicit LoopbackTransport(std::shared_ptr<LoopbackHub> hub);
    ~LoopbackTransport() override;

    void Open() override;
    void Close() override;
    void Send(proto::Channel channel, std::span<const uint8_t> packet) override;
    void Poll(std::vector<TransportEvent>& out) override;

    // The server's id of the current connection (0 before the server has seen it).
    server::PeerId Peer() const;

private:
    std::shared_ptr<LoopbackHub> hub_;
    std::shared_ptr<LoopbackLink> link_;
};

class LoopbackServer {
public:
    explicit LoopbackServer(server::ServerConfig config = {}, server::LogSink log = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // A transport to this server; its connection starts when it is opened.
    std::unique_ptr<LoopbackTransport> NewTransport();

    // Delivers everything the clients sent (connections, packets, closes) to the core, ticks it
    // at the virtual time, and hands its answers to the clients. Returns the packets moved.
    size_t Step();
    // Moves the virtual clock of the core on (room list updates, handshake timeouts).
    void Advance(double seconds) { now_ += seconds; }
    double Now() const { return now_; }

    // The connection times out: the server cleans up and the client sees a disconnection.
    void Drop(const LoopbackTransport& transport);

    server::ServerCore& Core() { return core_; }

    // Sees every packet the core takes in, just before it does: a test reads off it what a client
    // sent.
    std::function<void(server::PeerId, proto::Channel, std::span<const uint8_t>)> onReceive;

private:
    std::shared_ptr<LoopbackHub> hub_;
    server::ServerCore core_;
    double now_ = 0;
};

}  // namespace bs::net
