// The baseline: a minimal ENet broadcast relay and its clients. A client's first packet names
// its room; every later packet goes, as it is, to the other members of that room.

#include <enet/enet.h>

#include <csignal>
#include <cstring>
#include <map>
#include <vector>

#include "LoadRun.h"

namespace bs::bench {

namespace {

// Set by the SIGTERM handler and read by the relay loop; volatile sig_atomic_t is the type a
// signal handler may portably write.
volatile std::sig_atomic_t gStop = 0;
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;  // as the real server asks

// A packet shorter than four bytes reads as 0. memcpy avoids an unaligned read.
int32_t ReadStamp(const ENetPacket* p) {
    int32_t v = 0;
    if (p->dataLength >= sizeof v) std::memcpy(&v, p->data, sizeof v);
    return v;
}

// The stamp fills the first four bytes, so bytes must be at least 4. ENet leaves the body
// uninitialised when given no data, hence the memset.
ENetPacket* StampedPacket(size_t bytes, int32_t stamp, enet_uint32 flags) {
    ENetPacket* p = enet_packet_create(nullptr, bytes, flags);
    std::memset(p->data, 0, bytes);
    std::memcpy(p->data, &stamp, sizeof stamp);
    return p;
}

// Each peer joins by itself inside Pump: on connect it sends its room number, and the relay's
// one-byte answer counts it in acked_.
class RawFleet : public Fleet {
public:
    RawFleet(int firstRoom, int rooms) : firstRoom_(firstRoom), rooms_(rooms) {}
    ~RawFleet() override {
        if (host_) enet_host_destroy(host_);
    }

    void Start(uint16_t port) override {
        enet_initialize();
        const size_t n = static_cast<size_t>(rooms_) * 4;
        host_ = enet_host_create(nullptr, n, 2, 0, 0);
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        for (size_t i = 0; i < n; ++i) {
            ENetPeer* peer = enet_host_connect(host_, &address, 2, 0);
            // The peer's index travels in its data pointer, so that Pump can work out the room
            // once the connection is up.
            peer->data = reinterpret_cast<void*>(i);
            peers_.push_back(peer);
        }
        stateBytes_ = StateFrameBytes();
        callBytes_ = CallFrameBytes();
    }
    // A relay only reaches members already registered, so the fleet is ready when every peer has
    // had its answer.
    bool Ready() const override { return acked_ == peers_.size(); }
    size_t Clients() const override { return peers_.size(); }
    size_t Joined() const override { return acked_; }
    // Channel 1 carries states unreliably, channel 0 calls reliably; Pump tells them apart by
    // channel alone.
    void SendState(size_t i, int32_t stamp) override {
        enet_peer_send(peers_[i], 1, StampedPacket(stateBytes_, stamp, 0));
    }
    void SendCall(size_t i, int32_t stamp) override {
        enet_peer_send(peers_[i], 0, StampedPacket(callBytes_, stamp, ENET_PACKET_FLAG_RELIABLE));
    }
    // All clients share one host, so a flush for one sends what is queued for all.
    void FlushNow(size_t) override { enet_host_flush(host_); }
    void Pump(const std::function<void(int32_t, bool)>& received, int waitMs) override {
        ENetEvent ev;
        // Only the first call may wait up to waitMs; the rest drain what is already there.
        for (int r = enet_host_service(host_, &ev, static_cast<enet_uint32>(waitMs)); r > 0;
             r = enet_host_service(host_, &ev, 0)) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                const auto i = reinterpret_cast<uintptr_t>(ev.peer->data);
                // Four consecutive peers share a room: with firstRoom_ 10, peer 7 goes to room 10
                // + 7 / 4 = 11.
                const int32_t room = firstRoom_ + static_cast<int32_t>(i / 4);
                enet_peer_send(ev.peer, 0, StampedPacket(sizeof room, room, ENET_PACKET_FLAG_RELIABLE));
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                if (ev.packet->dataLength == 1) {
                    ++acked_;
                } else {
                    received(ReadStamp(ev.packet), ev.channelID == 1);
                }
                enet_packet_destroy(ev.packet);
            }
        }
        enet_host_flush(host_);
    }
    proto::TrafficCounters Traffic() const override {
        return {host_->totalSentData, host_->totalReceivedData, host_->totalSentPackets,
                host_->totalReceivedPackets};
    }

private:
    int firstRoom_;
    int rooms_;
    ENetHost* host_ = nullptr;
    std::vector<ENetPeer*> peers_;
    size_t acked_ = 0;
    size_t stateBytes_ = 0;
    size_t callBytes_ = 0;
};

}  // namespace

std::unique_ptr<Fleet> MakeRawFleet(int firstRoom, int rooms) {
    return std::make_unique<RawFleet>(firstRoom, rooms);
}

int RunRawRelayServer(uint16_t port) {
    if (enet_initialize() != 0) return 1;
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    ENetHost* host = enet_host_create(&address, 4095, 2, 0, 0);
    if (!host) return 1;
    // Set after enet_host_create, which applies buffer sizes of its own.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    std::signal(SIGTERM, [](int) { gStop = 1; });
    std::map<int32_t, std::vector<ENetPeer*>> rooms;
    ENetEvent ev;
    while (!gStop) {
        for (int r = enet_host_service(host, &ev, 5); r > 0; r = enet_host_service(host, &ev, 0)) {
            // A null data pointer marks a peer that has not named its room yet.
            if (ev.type == ENET_EVENT_TYPE_RECEIVE && !ev.peer->data) {
                const int32_t room = ReadStamp(ev.packet);
                rooms[room].push_back(ev.peer);
                // std::map never moves its elements, so this pointer stays valid as other rooms
                // are added; emptied rooms are kept for the same reason.
                ev.peer->data = &rooms[room];
                enet_packet_destroy(ev.packet);
                enet_peer_send(ev.peer, 0, enet_packet_create("k", 1, ENET_PACKET_FLAG_RELIABLE));
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                bool sent = false;
                // One packet is queued to several peers without copying: ENet counts the
                // references and frees it after the last send. If no send took it, as when the
                // sender is alone in its room, it is still ours to destroy.
                for (ENetPeer* other : *static_cast<std::vector<ENetPeer*>*>(ev.peer->data)) {
                    if (other != ev.peer) sent |= enet_peer_send(other, ev.channelID, ev.packet) == 0;
                }
                if (!sent) enet_packet_destroy(ev.packet);
            } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer->data) {
                // ENet reuses peer slots and leaves data alone, so both the membership and the
                // pointer must go, or the slot's next client would be taken for a member of the
                // old room.
                std::erase(*static_cast<std::vector<ENetPeer*>*>(ev.peer->data), ev.peer);
                ev.peer->data = nullptr;
            }
        }
        enet_host_flush(host);
    }
    enet_host_destroy(host);
    return 0;
}

}  // namespace bs::bench
