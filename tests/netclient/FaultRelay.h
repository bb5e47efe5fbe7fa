#pragma once
// A UDP relay on 127.0.0.1 between clients and a server, pumped by the test: every datagram
// passes through Pump(), which reads the ENet commands it carries and may drop it, as a lossy
// phone link would. One upstream socket per client address, so the server sees each client apart.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <enet/protocol.h>

namespace bs::net::testing {

// What one datagram carries, as far as the tests care.
struct Datagram {
    bool toServer = false;
    int clientIndex = 0;  // which client, in the order they were first heard
    // Channel and reliable sequence number of each reliable send in it (a retransmission repeats one).
    std::vector<std::pair<uint8_t, uint16_t>> reliableSends;
    size_t unreliableSends = 0;
    std::vector<uint8_t> bytes;
};

// The commands of one ENet datagram; false when it holds one this reader does not know (then
// what was read so far is kept).
inline bool ReadCommands(Datagram& d) {
    const std::vector<uint8_t>& b = d.bytes;
    if (b.size() < 2) return false;
    const uint16_t peerId = static_cast<uint16_t>(b[0] << 8 | b[1]);
    if (peerId & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;
    size_t at = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    auto u16 = [&](size_t offset) { return static_cast<uint16_t>(b[offset] << 8 | b[offset + 1]); };
    while (at + sizeof(ENetProtocolCommandHeader) <= b.size()) {
        const uint8_t command = b[at] & ENET_PROTOCOL_COMMAND_MASK;
        const uint8_t channel = b[at + 1];
        const uint16_t sequence = u16(at + 2);
        size_t size = 0;
        switch (command) {
            case ENET_PROTOCOL_COMMAND_ACKNOWLEDGE: size = sizeof(ENetProtocolAcknowledge); break;
            case ENET_PROTOCOL_COMMAND_CONNECT: size = sizeof(ENetProtocolConnect); break;
            case ENET_PROTOCOL_COMMAND_VERIFY_CONNECT: size = sizeof(ENetProtocolVerifyConnect); break;
            case ENET_PROTOCOL_COMMAND_DISCONNECT: size = sizeof(ENetProtocolDisconnect); break;
            case ENET_PROTOCOL_COMMAND_PING: size = sizeof(ENetProtocolPing); break;
            case ENET_PROTOCOL_COMMAND_BANDWIDTH_LIMIT: size = sizeof(ENetProtocolBandwidthLimit); break;
            case ENET_PROTOCOL_COMMAND_THROTTLE_CONFIGURE: size = sizeof(ENetProtocolThrottleConfigure); break;
            case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
                if (at + sizeof(ENetProtocolSendReliable) > b.size()) return false;
                size = sizeof(ENetProtocolSendReliable) + u16(at + 4);
                d.reliableSends.emplace_back(channel, sequence);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
                if (at + sizeof(ENetProtocolSendUnreliable) > b.size()) return false;
                size = sizeof(ENetProtocolSendUnreliable) + u16(at + 6);
                ++d.unreliableSends;
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
                if (at + sizeof(ENetProtocolSendUnsequenced) > b.size()) return false;
                size = sizeof(ENetProtocolSendUnsequenced) + u16(at + 6);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
                if (at + sizeof(ENetProtocolSendFragment) > b.size()) return false;
                size = sizeof(ENetProtocolSendFragment) + u16(at + 6);
                break;
            default:
                return false;
        }
        at += size;
    }
    return at == b.size();
}

class FaultRelay {
public:
    // Returns true to drop the datagram.
    using Fault = std::function<bool(const Datagram&)>;

    explicit FaultRelay(uint16_t serverPort) {
        server_.sin_family = AF_INET;
        server_.sin_port = htons(serverPort);
        server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        front_ = Bind();
    }
    ~FaultRelay() {
        if (front_ >= 0) close(front_);
        for (auto& c : clients_) close(c.socket);
    }
    FaultRelay(const FaultRelay&) = delete;
    FaultRelay& operator=(const FaultRelay&) = delete;

    uint16_t Port() const {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        getsockname(front_, reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }
    void SetFault(Fault fault) { fault_ = std::move(fault); }
    // Every datagram that came through, dropped or not, in order.
    const std::vector<Datagram>& Seen() const { return seen_; }
    const std::vector<bool>& Dropped() const { return dropped_; }

    // Moves whatever is waiting, both ways, without blocking.
    void Pump() {
        uint8_t buffer[4096];
        for (;;) {
            sockaddr_in from{};
            socklen_t n = sizeof from;
            const ssize_t got =
                recvfrom(front_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &n);
            if (got < 0) break;
            const int index = ClientOf(from);
            Pass(true, index, buffer, static_cast<size_t>(got));
        }
        for (size_t i = 0; i < clients_.size(); ++i) {
            for (;;) {
                const ssize_t got = recv(clients_[i].socket, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got < 0) break;
                Pass(false, static_cast<int>(i), buffer, static_cast<size_t>(got));
            }
        }
    }

private:
    struct Client {
        sockaddr_in address{};
        int socket = -1;
    };

    static int Bind() {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return s;
    }

    int ClientOf(const sockaddr_in& from) {
        for (size_t i = 0; i < clients_.size(); ++i) {
            if (clients_[i].address.sin_port == from.sin_port &&
                clients_[i].address.sin_addr.s_addr == from.sin_addr.s_addr)
                return static_cast<int>(i);
        }
        clients_.push_back(Client{from, Bind()});
        return static_cast<int>(clients_.size() - 1);
    }

    void Pass(bool toServer, int index, const uint8_t* data, size_t size) {
        Datagram d;
        d.toServer = toServer;
        d.clientIndex = index;
        d.bytes.assign(data, data + size);
        ReadCommands(d);
        const bool drop = fault_ && fault_(d);
        seen_.push_back(std::move(d));
        dropped_.push_back(drop);
        if (drop) return;
        const Client& c = clients_[static_cast<size_t>(index)];
        if (toServer)
            sendto(c.socket, data, size, 0, reinterpret_cast<const sockaddr*>(&server_), sizeof server_);
        else
            sendto(front_, data, size, 0, reinterpret_cast<const sockaddr*>(&c.address), sizeof c.address);
    }

    sockaddr_in server_{};
    int front_ = -1;
    std::vector<Client> clients_;
    Fault fault_;
    std::vector<Datagram> seen_;
    std::vector<bool> dropped_;
};

}  // namespace bs::net::testing
