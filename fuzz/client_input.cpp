// Any sequence of packets from a server into the client side of the wire (RoomClient and the
// ServerSession the game sees), between the game's own requests: the client never crashes, and
// every event it hands the game is one the game can take.

#include <cstdlib>
#include <deque>

#include "platform/net/RoomClient.h"
#include "platform/net/ServerSession.h"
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
void Play(net::ServerSession& session, uint8_t action, int viewId) {
    switch (action % 8) {
        case 0:
            session.SendRpc(viewId, "Hit", net::Target::AllBuffered, 0, {1, std::string("x")});
            break;
        case 1:
            session.SendInstantiate("Box", {}, {1, 0, 0, 0}, 0, {});
            break;
        case 2:
            session.SendDestroy(viewId);
            break;
        case 3:
            session.SendStream(viewId, {1.5f});
            break;
        case 4:
            session.JoinOrCreateRoom("r", {});
            break;
        case 5:
            session.LeaveRoom();
            break;
        case 6:
            session.CloseConnection(viewId % 8);
            break;
        case 7:
            session.SetNickName("p");
            break;
    }
    for (const net::PlayerInfo& p : session.Players()) {
        if (p.actorNumber <= 0) std::abort();
    }
    (void)session.RoomList();
    (void)session.RoomProperties();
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
    net::ServerSession session(std::make_unique<net::RoomClient>(std::move(transport)));
    session.Connect("1.0", "p");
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
    net::SessionEvent event;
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
        session.Service();
        while (session.Poll(event)) {
        }
        Play(session, static_cast<uint8_t>(control >> 2), length > 0 ? 1000 + bytes[0] : 1);
        pos += 2 + length;
    }
    return 0;
}
