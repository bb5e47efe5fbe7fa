// Any sequence of packets from a server into the client side of the wire (the RoomClient the
// game's Network speaks through), between the game's own requests: the client never crashes,
// and every event it hands the game is one the game can take.

#include <cstdlib>
#include <deque>

#include "platform/net/RoomClient.h"
#include "platform/net/Transport.h"
#include "protocol/MessageCodec.h"

namespace {

using namespace bs;

// A server that says whatever the input says.
class FuzzTransport : public net::Transport {
public:
    std::deque<net::TransportEvent>* incoming = nullptr;
    void Open() override { incoming->push_back({net::TransportEvent::Kind::Connected, {}, {}, {}}); }
    void Close() override {}
    void Send(proto::Channel, std::span<const uint8_t>) override {}
    void Poll(std::vector<net::TransportEvent>& out) override {
        while (!incoming->empty()) {
            out.push_back(std::move(incoming->front()));
            incoming->pop_front();
        }
    }
    std::unique_ptr<net::Transport> Redirect(const std::string&, uint16_t) override {
        auto next = std::make_unique<FuzzTransport>();
        next->incoming = incoming;
        return next;
    }
};

template <class M>
std::vector<uint8_t> Packet(const M& m) {
    std::vector<uint8_t> packet, scratch;
    proto::AppendMessage(packet, m, scratch);
    return packet;
}

// What the game does with a room between two packets.
void Play(net::RoomClient& client, uint8_t action, int viewId) {
    switch (action % 8) {
        case 0:
            client.SendRemoteCall(viewId, "Hit", proto::Target::AllBuffered, {1, std::string("x")});
            break;
        case 1:
            client.Instantiate("Box", {}, {1, 0, 0, 0}, 0, {});
            break;
        case 2:
            client.Destroy(viewId);
            break;
        case 3:
            client.SendState(viewId, {1.5f});
            break;
        case 4:
            client.JoinOrCreateRoom("r", {});
            break;
        case 5:
            client.LeaveRoom();
            break;
        case 6:
            client.CloseConnection(viewId % 8);
            break;
        case 7:
            client.SetNickname("p");
            break;
    }
    for (const net::Player& p : client.Players()) {
        if (p.actor <= 0) std::abort();
    }
    (void)client.RoomList();
    (void)client.RoomProperties();
}

}  // namespace

// Input: the first byte chooses whether the client starts in a room (a welcome and a room joined
// arrive first); then records of [control byte][length byte][length bytes]. Control: bit 0 the
// channel, bit 1 a lost connection instead of a packet, bits 2-7 what the game does next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::deque<net::TransportEvent> incoming;
    auto transport = std::make_unique<FuzzTransport>();
    transport->incoming = &incoming;
    net::RoomClient client(std::move(transport));
    client.Connect("1.0", "p");
    if (data[0] & 1) {
        proto::RoomJoined joined;
        joined.name = "r";
        joined.localActor = 2;
        joined.masterActor = 1;
        joined.players = {{1, "a"}, {2, "p"}};
        auto welcome = Packet(proto::Welcome{proto::kProtocolVersion, 2});
        auto room = Packet(joined);
        welcome.insert(welcome.end(), room.begin(), room.end());
        incoming.push_back({net::TransportEvent::Kind::Received, proto::Channel::Reliable, welcome, {}});
    }
    size_t pos = 1;
    while (pos + 2 <= size) {
        const uint8_t control = data[pos];
        const size_t length = std::min<size_t>(data[pos + 1], size - pos - 2);
        const uint8_t* bytes = data + pos + 2;
        if (control & 2) {
            incoming.push_back({net::TransportEvent::Kind::Disconnected, {}, {}, "lost"});
        } else {
            const auto channel = (control & 1) ? proto::Channel::Unreliable : proto::Channel::Reliable;
            incoming.push_back({net::TransportEvent::Kind::Received, channel, {bytes, bytes + length}, {}});
        }
        client.Service();
        while (client.NextEvent()) {
        }
        Play(client, static_cast<uint8_t>(control >> 2), length > 0 ? 1000 + bytes[0] : 1);
        pos += 2 + length;
    }
    return 0;
}
