/*
 * Joins client transports to a server core in one process through queue pairs, the links, which a
 * shared hub lists. A transport adds a link on Open, fills toServer on Send and empties toClient
 * on Poll. Step numbers and opens new links, feeds the core and queues its answers. A client ends
 * a link through closedByClient, the server by setting it Gone, and Step removes it once no
 * transport holds it.
 */
#include "platform/net/LoopbackTransport.h"

#include <algorithm>
#include <deque>

#include "protocol/MessageCodec.h"

namespace bs::net {

struct LoopbackLink {
    enum class State : uint8_t { Opening, Open, Gone };
    State state = State::Opening;
    server::PeerId peer = 0;
    // Kept apart from state so that Step can still deliver what was sent before the close and then
    // tell the core.
    bool closedByClient = false;
    struct Packet {
        proto::Channel channel;
        std::vector<uint8_t> data;
    };
    std::deque<Packet> toServer;
    std::vector<TransportEvent> toClient;
};

struct LoopbackHub {
    std::vector<std::shared_ptr<LoopbackLink>> links;
    server::PeerId nextPeer = 1;

    // A link that Step has not opened yet has peer 0, so Find(0) may return one; Drop turns it
    // away by its state.
    LoopbackLink* Find(server::PeerId peer) {
        for (auto& l : links) {
            if (l->peer == peer) return l.get();
        }
        return nullptr;
    }
};

namespace {

void Disconnect(LoopbackLink& link, const char* reason) {
    TransportEvent ev;
    ev.kind = TransportEvent::Kind::Disconnected;
    ev.reason = reason;
    link.toClient.push_back(std::move(ev));
    link.state = LoopbackLink::State::Gone;
}

}  // namespace

LoopbackTransport::LoopbackTransport(std::shared_ptr<LoopbackHub> hub) : hub_(std::move(hub)) {}

LoopbackTransport::~LoopbackTransport() {
    Close();
}

void LoopbackTransport::Open() {
    // Step reports the old link's end to the core, and the new link gets a number of its own.
    // Events not yet polled from the old link are lost.
    Close();
    link_ = std::make_shared<LoopbackLink>();
    hub_->links.push_back(link_);
}

void LoopbackTransport::Close() {
    if (!link_) return;
    link_->closedByClient = true;
    link_.reset();
}

void LoopbackTransport::Send(proto::Channel channel, std::span<const uint8_t> packet) {
    // Packets sent while the link is still Opening are kept: Step opens the link before it empties
    // this queue.
    if (!link_ || link_->state == LoopbackLink::State::Gone) return;
    link_->toServer.push_back({channel, std::vector<uint8_t>(packet.begin(), packet.end())});
}

void LoopbackTransport::Poll(std::vector<TransportEvent>& out) {
    if (!link_) return;
    for (TransportEvent& ev : link_->toClient) out.push_back(std::move(ev));
    link_->toClient.clear();
}

server::PeerId LoopbackTransport::Peer() const {
    return link_ ? link_->peer : 0;
}

LoopbackServer::LoopbackServer(server::ServerConfig config, server::LogSink log)
    : hub_(std::make_shared<LoopbackHub>()), core_(std::move(config), std::move(log)) {}

LoopbackServer::~LoopbackServer() = default;

std::unique_ptr<LoopbackTransport> LoopbackServer::NewTransport() {
    return std::make_unique<LoopbackTransport>(hub_);
}

size_t LoopbackServer::Step() {
    size_t moved = 0;
    for (auto& link : hub_->links) {
        if (link->state == LoopbackLink::State::Opening && !link->closedByClient) {
            link->peer = hub_->nextPeer++;
            link->state = LoopbackLink::State::Open;
            core_.OnConnect(link->peer);
            link->toClient.push_back(TransportEvent{TransportEvent::Kind::Connected, {}, {}, {}});
        }
        // The queue is emptied in any state, but only an Open link's packets reach the core. A
        // link closed before its first Step never opens, so its packets are counted and discarded.
        for (; !link->toServer.empty(); link->toServer.pop_front(), ++moved) {
            if (link->state == LoopbackLink::State::Open) {
                const auto& packet = link->toServer.front();
                if (onReceive) onReceive(link->peer, packet.channel, packet.data);
                core_.OnReceive(link->peer, packet.channel, packet.data);
            }
        }
        // Comes after the packets, so the core sees a client's last words before its end. The
        // state test spares it a second report after Drop.
        if (link->closedByClient && link->state == LoopbackLink::State::Open) core_.OnDisconnect(link->peer);
        if (link->closedByClient) link->state = LoopbackLink::State::Gone;
    }
    core_.Tick(now_);
    core_.DrainOutgoing([&](server::PeerId peer, proto::Channel channel, std::span<const uint8_t> frames) {
        LoopbackLink* link = hub_->Find(peer);
        if (!link || link->state != LoopbackLink::State::Open) return;
        const size_t limit =
            channel == proto::Channel::Unreliable ? proto::kMaxDatagramBytes : proto::kMaxPacketBytes;
        proto::ForEachPacket(frames, limit, [&](std::span<const uint8_t> packet) {
            TransportEvent ev;
            ev.channel = channel;
            ev.data.assign(packet.begin(), packet.end());
            link->toClient.push_back(std::move(ev));
            ++moved;
        });
    });
    // Runs after the draining, so a closed client finds the core's last answers ahead of its
    // disconnection.
    for (server::PeerId peer : core_.TakeClosed()) {
        if (LoopbackLink* link = hub_->Find(peer)) Disconnect(*link, "closed by the server");
        core_.OnDisconnect(peer);
    }
    // A use count of 1 means only the hub holds the link. While a transport still holds it, its
    // last events can be polled.
    std::erase_if(hub_->links,
                  [](const auto& l) { return l->state == LoopbackLink::State::Gone && l.use_count() == 1; });
    return moved;
}

void LoopbackServer::Drop(const LoopbackTransport& transport) {
    LoopbackLink* link = hub_->Find(transport.Peer());
    if (!link || link->state != LoopbackLink::State::Open) return;
    Disconnect(*link, "timed out");
    core_.OnDisconnect(link->peer);
}

}  // namespace bs::net
