#pragma once
// Client transports over ENet/UDP: channel 0 reliable ordered, channel 1 unreliable sequenced.
// A game client uses EnetTransport::Connect (its own socket, pumped by RoomClient::Service).
// A load generator runs many connections over one socket: one EnetClientHost, pumped by the
// owner, and a transport per connection. ENet stays inside the source file.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/Transport.h"
#include "protocol/Diagnostics.h"

namespace bs::net {

struct EnetHostState;

class EnetClientHost {
public:
    // A client that follows hand-overs holds two connections for a moment.
    explicit EnetClientHost(size_t maxConnections = 2);
    ~EnetClientHost();
    EnetClientHost(const EnetClientHost&) = delete;
    EnetClientHost& operator=(const EnetClientHost&) = delete;

    // False when the socket could not be made (the transports then report a disconnection).
    bool Ok() const;
    // A transport to host:port over this socket; it connects when opened.
    std::unique_ptr<Transport> NewTransport(const std::string& host, uint16_t port);
    // Sends what the transports queued and sorts what arrived to them. Waits up to timeoutMs for
    // the first event.
    void Service(uint32_t timeoutMs = 0);
    // Sends what the transports queued, now.
    void Flush();
    proto::TrafficCounters Traffic() const;

private:
    std::shared_ptr<EnetHostState> state_;
};

// Finds the IPv4 address (network byte order) of a host name; nothing when there is none. It
// may take seconds, so it runs on a thread of its own, never on the caller's frame.
using HostResolver = std::function<std::optional<uint32_t>(const std::string& host)>;
// The system's own lookup (DNS, /etc/hosts).
std::optional<uint32_t> ResolveHost(const std::string& host);

class EnetTransport : public Transport {
public:
    // A transport with a socket of its own; Poll() pumps it. A host given by name is looked up
    // with `resolve` when the transport opens, also by the transports of its hand-overs.
    static std::unique_ptr<EnetTransport> Connect(const std::string& host, uint16_t port,
                                                  HostResolver resolve = ResolveHost);

    EnetTransport(std::shared_ptr<EnetHostState> state, std::string host, uint16_t port, bool pumpsHost,
                  HostResolver resolve = ResolveHost);
    ~EnetTransport() override;

    void Open() override;
    void Close() override;
    void Send(proto::Channel channel, std::span<const uint8_t> packet) override;
    void Poll(std::vector<TransportEvent>& out) override;
    // A transport over a shared socket leaves that to the socket's owner (EnetClientHost::Flush).
    void Flush() override;
    // Over the same socket.
    std::unique_ptr<Transport> Redirect(const std::string& host, uint16_t port) override;

private:
    friend struct EnetHostState;
    struct Lookup;
    void ConnectTo(uint32_t address);
    void Fail(std::string reason);
    std::shared_ptr<EnetHostState> state_;
    std::string host_;
    uint16_t port_ = 0;
    bool pumpsHost_ = false;
    HostResolver resolve_;
    std::shared_ptr<Lookup> lookup_;  // a host name being looked up
    void* peer_ = nullptr;  // ENetPeer of the current connection
    std::vector<TransportEvent> inbox_;
};

}  // namespace bs::net
