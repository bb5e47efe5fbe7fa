#include "platform/net/EnetTransport.h"

#include <enet/enet.h>

#include <mutex>
#include <thread>
#include <unordered_map>

#include "protocol/Limits.h"

namespace {
// Without an acknowledgement for this long a connection (or an attempt at one) counts as lost.
constexpr enet_uint32 kTimeoutMinimumMs = 2000;
constexpr enet_uint32 kTimeoutMaximumMs = 3000;
// Once connected, that silence is measured here, and a server that acknowledged nothing for this
// long is pinged, so a live one is heard at least this often: ENet pings by itself only while
// nothing else of ours awaits an acknowledgement, and this while something does.
constexpr enet_uint32 kPingMs = 500;
// ENet's own timeout then only backs it up. It counts from a packet's resends, whose waits double:
// with a short one, a packet lost four times in a row (one in a thousand on a phone's link that
// loses a tenth each way) took a connection down that was carrying everything else.
constexpr enet_uint32 kConnectedTimeoutMinimumMs = 10000;
constexpr enet_uint32 kConnectedTimeoutMaximumMs = 30000;
}  // namespace

namespace bs::net {

struct EnetHostState {
    ENetHost* host = nullptr;
    std::unordered_map<const ENetPeer*, enet_uint32> pingedAt;  // ENet's clock

    ~EnetHostState() {
        if (host) enet_host_destroy(host);
    }

    static EnetTransport* Owner(ENetPeer* peer) { return static_cast<EnetTransport*>(peer->data); }

    void Service(uint32_t timeoutMs) {
        if (!host) return;
        ENetEvent ev;
        for (int r = enet_host_service(host, &ev, timeoutMs); r > 0; r = enet_host_service(host, &ev, 0)) {
            EnetTransport* owner = ev.peer ? Owner(ev.peer) : nullptr;
            TransportEvent out;
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    out.kind = TransportEvent::Kind::Connected;
                    // Connected, the same patience: a server gone quiet for 3 s has died or restarted,
                    // and a player is better off reconnecting than staring at a frozen match
                    // (DropSilent).
                    enet_peer_timeout(ev.peer, 0, kConnectedTimeoutMinimumMs, kConnectedTimeoutMaximumMs);
                    // As on the server: state streams are too small to be worth throttling.
                    enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    out.channel = ev.channelID == 0 ? proto::Channel::Reliable : proto::Channel::Unreliable;
                    out.data.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                    enet_packet_destroy(ev.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    out.kind = TransportEvent::Kind::Disconnected;
                    out.reason = "the connection to the server was lost";
                    if (owner) owner->peer_ = nullptr;
                    ev.peer->data = nullptr;
                    break;
                case ENET_EVENT_TYPE_NONE:
                    continue;
            }
            if (owner) owner->inbox_.push_back(std::move(out));
        }
        DropSilent();
        enet_host_flush(host);
    }

    // After what arrived was read, so a game that could not service the connection for a while
    // reads the server's acknowledgements before it judges the silence.
    void DropSilent() {
        const enet_uint32 t = host->serviceTime;
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* peer = &host->peers[i];
            const enet_uint32 quiet = t - peer->lastReceiveTime;
            if (peer->state != ENET_PEER_STATE_CONNECTED || quiet >= 0x80000000u) continue;
            enet_uint32& pinged = pingedAt[peer];
            if (quiet >= kTimeoutMaximumMs) {
                if (EnetTransport* owner = Owner(peer)) {
                    TransportEvent out;
                    out.kind = TransportEvent::Kind::Disconnected;
                    out.reason = "the connection to the server was lost";
                    owner->peer_ = nullptr;
                    owner->inbox_.push_back(std::move(out));
                }
                peer->data = nullptr;
                pingedAt.erase(peer);
                enet_peer_reset(peer);
            } else if (quiet >= kPingMs && !enet_list_empty(&peer->sentReliableCommands) &&
                       t - pinged >= kPingMs) {
                enet_peer_ping(peer);
                pinged = t;
            }
        }
    }
};

namespace {

constexpr size_t kChannels = 2;
constexpr int kSharedSocketBufferBytes = 4 * 1024 * 1024;
// What may wait for the game between two services: well over a joiner's whole replay.
constexpr size_t kMaxWaitingBytes = 4 * 1024 * 1024;

std::shared_ptr<EnetHostState> MakeHost(size_t maxConnections) {
    auto state = std::make_shared<EnetHostState>();
    static const bool initialised = enet_initialize() == 0;
    if (initialised) state->host = enet_host_create(nullptr, maxConnections, kChannels, 0, 0);
    if (state->host) {
        // ENet would reassemble packets of up to 32 MB from a server before a byte of it is
        // checked; ours never sends one over the protocol's limit, and a joiner's replay comes in
        // packets of that size.
        state->host->maximumPacketSize = proto::kMaxPacketBytes;
        state->host->maximumWaitingData = kMaxWaitingBytes;
    }
    // A socket shared by many connections takes many datagrams at once; ENet's own default
    // buffer then overflows and state streams are lost wholesale (the kernel caps this).
    if (state->host && maxConnections > 3) {
        enet_socket_set_option(state->host->socket, ENET_SOCKOPT_RCVBUF, kSharedSocketBufferBytes);
        enet_socket_set_option(state->host->socket, ENET_SOCKOPT_SNDBUF, kSharedSocketBufferBytes);
    }
    return state;
}

}  // namespace

EnetClientHost::EnetClientHost(size_t maxConnections) : state_(MakeHost(maxConnections)) {}

EnetClientHost::~EnetClientHost() = default;

bool EnetClientHost::Ok() const {
    return state_->host != nullptr;
}

std::unique_ptr<Transport> EnetClientHost::NewTransport(const std::string& host, uint16_t port) {
    return std::make_unique<EnetTransport>(state_, host, port, false);
}

void EnetClientHost::Service(uint32_t timeoutMs) {
    state_->Service(timeoutMs);
}

void EnetClientHost::Flush() {
    if (state_->host) enet_host_flush(state_->host);
}

proto::TrafficCounters EnetClientHost::Traffic() const {
    if (!state_->host) return {};
    const ENetHost& h = *state_->host;
    return {h.totalSentData, h.totalReceivedData, h.totalSentPackets, h.totalReceivedPackets};
}

std::optional<uint32_t> ResolveHost(const std::string& host) {
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) return std::nullopt;
    return address.host;
}

// What the lookup thread hands back; the transport lets go of it when it closes first.
struct EnetTransport::Lookup {
    std::mutex lock;
    bool done = false;
    std::optional<uint32_t> address;
};

std::unique_ptr<EnetTransport> EnetTransport::Connect(const std::string& host, uint16_t port,
                                                      HostResolver resolve) {
    // The connection, one being handed over to, and one still saying goodbye.
    constexpr size_t kConnections = 3;
    return std::make_unique<EnetTransport>(MakeHost(kConnections), host, port, true, std::move(resolve));
}

std::unique_ptr<Transport> EnetTransport::Redirect(const std::string& host, uint16_t port) {
    return std::make_unique<EnetTransport>(state_, host.empty() ? host_ : host, port, pumpsHost_, resolve_);
}

EnetTransport::EnetTransport(std::shared_ptr<EnetHostState> state, std::string host, uint16_t port,
                             bool pumpsHost, HostResolver resolve)
    : state_(std::move(state)),
      host_(std::move(host)),
      port_(port),
      pumpsHost_(pumpsHost),
      resolve_(resolve ? std::move(resolve) : HostResolver(ResolveHost)) {}

EnetTransport::~EnetTransport() {
    Close();
}

void EnetTransport::Fail(std::string reason) {
    inbox_.push_back(TransportEvent{TransportEvent::Kind::Disconnected, {}, {}, std::move(reason)});
}

void EnetTransport::Open() {
    Close();
    inbox_.clear();
    if (!state_->host) return Fail("no UDP socket could be opened");
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, host_.c_str()) == 0) return ConnectTo(address.host);
    // A name (the server's, or one a hand-over gave) is looked up on a thread of its own: a slow
    // or dark name server must not freeze the game's frames; Poll() connects once it answers.
    auto lookup = std::make_shared<Lookup>();
    lookup_ = lookup;
    std::thread([lookup, resolve = resolve_, host = host_] {
        std::optional<uint32_t> found = resolve(host);
        std::lock_guard g(lookup->lock);
        lookup->address = found;
        lookup->done = true;
    }).detach();
}

void EnetTransport::ConnectTo(uint32_t host) {
    ENetAddress address{};
    address.host = host;
    address.port = port_;
    ENetPeer* peer = enet_host_connect(state_->host, &address, kChannels, 0);
    if (!peer) return Fail("no free connection slot");
    // A server that died answers nothing: after 2-3 s without an acknowledgement the connection
    // counts as lost (ENet's own 5-30 s leave a player staring at a frozen match), and a connection
    // attempt gives up as soon, so a restarted server is found again within moments
    // (and the menu's watch can try again at its next check).
    enet_peer_timeout(peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
    peer->data = this;
    peer_ = peer;
}

void EnetTransport::Close() {
    lookup_.reset();  // a lookup under way ends unheard
    auto* peer = static_cast<ENetPeer*>(peer_);
    if (!peer) return;
    peer->data = nullptr;
    peer_ = nullptr;
    // What was sent goes first (a leave, say): a plain disconnection would drop it on both sides,
    // also at the server when it arrives in the same breath. The host's next services finish the
    // goodbye; flushing now lets the server hear what was sent even if we quit.
    enet_peer_disconnect_later(peer, 0);
    enet_host_flush(state_->host);
}

void EnetTransport::Send(proto::Channel channel, std::span<const uint8_t> packet) {
    auto* peer = static_cast<ENetPeer*>(peer_);
    if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return;
    const bool reliable = channel == proto::Channel::Reliable;
    ENetPacket* p =
        enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
}

void EnetTransport::Flush() {
    if (pumpsHost_ && state_->host) enet_host_flush(state_->host);
}

void EnetTransport::Poll(std::vector<TransportEvent>& out) {
    if (lookup_) {
        std::optional<std::optional<uint32_t>> answer;
        {
            std::lock_guard g(lookup_->lock);
            if (lookup_->done) answer = lookup_->address;
        }
        if (answer) {
            lookup_.reset();
            if (*answer)
                ConnectTo(**answer);
            else
                Fail("unknown server address '" + host_ + "'");
        }
    }
    if (pumpsHost_) state_->Service(0);
    for (TransportEvent& ev : inbox_) out.push_back(std::move(ev));
    inbox_.clear();
}

}  // namespace bs::net
