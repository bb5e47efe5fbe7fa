#pragma once
// The pipe between a RoomClient and a room server: ENet over UDP, or the in-process loopback.
// A transport moves whole packets on two channels and reports its connection; it knows
// nothing of the messages inside. Everything happens on the owner's thread, when it polls.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "protocol/Messages.h"

namespace bs::net {

struct TransportEvent {
    enum class Kind : uint8_t { Connected, Received, Disconnected };
    Kind kind = Kind::Received;
    proto::Channel channel = proto::Channel::Reliable;
    std::vector<uint8_t> data;  // Received: one packet
    std::string reason;         // Disconnected: why, for the log
};

class Transport {
public:
    virtual ~Transport() = default;
    // Starts a new connection; a Connected or a Disconnected event follows. Ends any earlier one.
    virtual void Open() = 0;
    // Ends the connection at once, without a Disconnected event.
    virtual void Close() = 0;
    // Queues one packet; packets of one channel arrive in order (reliable) or in order with
    // losses (unreliable). Dropped when there is no connection.
    virtual void Send(proto::Channel channel, std::span<const uint8_t> packet) = 0;
    // Sends what was queued and appends what arrived since the last call.
    virtual void Poll(std::vector<TransportEvent>& out) = 0;
    // Sends what was queued now, in as few datagrams as it fits, without receiving.
    virtual void Flush() {}
    // A transport of the same kind to another server (a hand-over), not yet opened; an empty
    // host keeps this one's. None when this kind cannot reach another server.
    virtual std::unique_ptr<Transport> Redirect(const std::string& host, uint16_t port);
};

inline std::unique_ptr<Transport> Transport::Redirect(const std::string&, uint16_t) {
    return nullptr;
}

}  // namespace bs::net
