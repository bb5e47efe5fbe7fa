#include "server/EnetServer.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>
#include <vector>

#include "protocol/MessageCodec.h"
#include "server/LoopMetrics.h"

namespace bs::server {

namespace {

// The kernel caps this at net.core.rmem_max; a burst of state streams from a thousand rooms
// must not overflow the default buffer (unreliable packets would be lost wholesale).
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;
constexpr size_t kMaxWaitingBytesPerPeer = 4 * proto::kMaxPacketBytes;
// A peer that acknowledges nothing for this long is gone (a crashed client, a phone off the
// network): ENet's own 5-30 s kept its seat and its place in the room long after the player had
// noticed.
constexpr enet_uint32 kSilenceMs = 3500;
// A peer that acknowledged nothing for this long is pinged, so a live one is heard at least this
// often: ENet pings by itself only while nothing else of ours awaits an acknowledgement, and this
// while something does.
constexpr enet_uint32 kPingMs = 500;
// ENet itself looks for silence only when a resend falls due, and the waits between resends
// double from the round trip it measured: on a young connection that came to 6 s and more. So
// silence is measured directly, this often.
constexpr enet_uint32 kSilenceCheckMs = 100;
// ENet's own timeout only backs that up. It counts from a packet's resends, whose waits double:
// with a short one, a packet lost four times in a row (one in a thousand on a phone's link that
// loses a tenth each way) took a connection down that was carrying everything else.
constexpr enet_uint32 kEnetTimeoutMinimumMs = 10000;
constexpr enet_uint32 kEnetTimeoutMaximumMs = 30000;
// On stopping, how long peers have to acknowledge what was last sent to them.
constexpr std::chrono::milliseconds kStopGrace{1000};

bool InitialiseEnet() {
    static const bool ok = enet_initialize() == 0;
    return ok;
}

// ENet throttles unreliable packets when round trips vary, and a batching tick makes them
// vary: it dropped a tenth of the state streams at 500 rooms on loopback. Streams of a few
// kilobytes a second are no congestion worth shedding, so the throttle never closes.
void KeepUnreliableFlowing(ENetPeer* peer) {
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

PeerId IdOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data));
}

// Each packet handed to ENet counts against its peer slot's backlog until ENet lets it go: an
// unreliable one once sent, a reliable one once acknowledged (or its peer reset).
void ReleaseQueued(ENetPacket* packet) {
    auto* backlog = static_cast<size_t*>(packet->userData);
    if (backlog) *backlog -= std::min(*backlog, packet->dataLength);
}

}  // namespace

struct EnetServer::Impl {
    Impl(ServerCore& c, LogSink l) : core(c), log(std::move(l)) {}
    ServerCore& core;
    LogSink log;
    EnetServerOptions options;
    ENetHost* host = nullptr;
    PeerId nextId = 1;
    std::unordered_map<PeerId, ENetPeer*> peers;
    // ENet's own byte totals (32 bits, they wrap) when the metrics last took them.
    uint32_t countedSent = 0;
    uint32_t countedReceived = 0;
    double nextWalkAt = 0;
    // By peer slot: bytes handed to ENet and not let go yet; when a handshake was first seen.
    std::vector<size_t> backlog;
    struct Handshake {
        bool seen = false;
        enet_uint32 connectID = 0;
        double since = 0;
    };
    std::vector<Handshake> handshakes;
    std::vector<size_t> open;  // slots in their handshake, scratch of TrimHandshakes
    // Seconds on the steady clock: a handshake waits for a network, in real time whatever clock
    // the core runs on (an embedded server's is its game's).
    double now = 0;
    uint64_t handshakesDropped = 0;     // in this walk
    uint64_t handshakesUnreported = 0;  // since the last log line
    double handshakesReportedAt = -1e9;

    enet_uint32 nextSilenceCheck = 0;
    bool silenceChecked = false;
    // By peer slot: when it was last pinged (ENet's clock).
    std::vector<enet_uint32> pingedAt;
    // Peers not heard for kSilenceMs are dropped as timed out; those quiet for kPingMs pinged.
    void DropSilent();
    void Log(LogLevel level, const std::string& text) const {
        if (log) log(level, text);
    }
    size_t Slot(const ENetPeer* peer) const { return static_cast<size_t>(peer - host->peers); }
    void Handle(ENetEvent& ev);
    void SendQueued();
    void UpdateMetrics();
    void TrimHandshakes();
    void DropBehind(PeerId id, ENetPeer* peer);
};

void EnetServer::Impl::UpdateMetrics() {
    LoopMetrics& metrics = core.Metrics();
    metrics.bytesOut.Add(static_cast<uint32_t>(host->totalSentData - countedSent));
    metrics.bytesIn.Add(static_cast<uint32_t>(host->totalReceivedData - countedReceived));
    countedSent = host->totalSentData;
    countedReceived = host->totalReceivedData;
}

void EnetServer::Impl::TrimHandshakes() {
    // A walk over every peer slot: every pass while handshakes are under way, else a few times a
    // second, which is soon enough to catch the start of a flood.
    if (open.empty() && now < nextWalkAt) return;
    nextWalkAt = now + 0.05;
    open.clear();
    size_t busy = 0;
    uint64_t connecting = 0;
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        Handshake& h = handshakes[i];
        switch (peer.state) {
            case ENET_PEER_STATE_CONNECTING:
            case ENET_PEER_STATE_ACKNOWLEDGING_CONNECT:
            case ENET_PEER_STATE_CONNECTION_PENDING:
            case ENET_PEER_STATE_CONNECTION_SUCCEEDED:
                ++connecting;
                break;
            default:
                break;
        }
        if (peer.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
            h.seen = false;
            busy += peer.state != ENET_PEER_STATE_DISCONNECTED;
            continue;
        }
        if (!h.seen || h.connectID != peer.connectID) h = Handshake{true, peer.connectID, now};
        if (now - h.since >= options.handshakeSeconds) {
            enet_peer_reset(&peer);
            h.seen = false;
            ++handshakesDropped;
            --connecting;
            continue;
        }
        open.push_back(i);
    }
    // Half of what is free stays free for the requests that arrive before the next pass.
    const size_t allowed = std::min(options.maxHandshakes, (host->peerCount - busy) / 2);
    if (open.size() > allowed) {
        const size_t excess = open.size() - allowed;
        std::nth_element(open.begin(), open.begin() + static_cast<ptrdiff_t>(excess), open.end(),
                         [&](size_t a, size_t b) { return handshakes[a].since < handshakes[b].since; });
        for (size_t k = 0; k < excess; ++k) {
            enet_peer_reset(&host->peers[open[k]]);
            handshakes[open[k]].seen = false;
        }
        handshakesDropped += excess;
        connecting -= excess;
    }
    core.Metrics().connecting.Set(connecting);
    if (handshakesDropped > 0) {
        core.Metrics().drops[static_cast<size_t>(DropReason::UnfinishedHandshakes)].Add(handshakesDropped);
        handshakesUnreported += handshakesDropped;
        handshakesDropped = 0;
    }
    if (handshakesUnreported > 0 && now - handshakesReportedAt >= 10.0) {
        Log(LogLevel::Warn, std::to_string(handshakesUnreported) +
                                " connection requests dropped unfinished (too many at once, or silent for " +
                                std::to_string(options.handshakeSeconds) + " s)");
        handshakesUnreported = 0;
        handshakesReportedAt = now;
    }
}

void EnetServer::Impl::DropSilent() {
    const enet_uint32 t = host->serviceTime;
    // ENet's clock may start anywhere in its 32 bits.
    if (silenceChecked && static_cast<int32_t>(t - nextSilenceCheck) < 0) return;
    silenceChecked = true;
    nextSilenceCheck = t + kSilenceCheckMs;
    std::vector<PeerId> silent;
    for (const auto& [id, peer] : peers) {
        const enet_uint32 quiet = t - peer->lastReceiveTime;
        if (peer->state != ENET_PEER_STATE_CONNECTED || quiet >= 0x80000000u) continue;
        if (quiet >= kSilenceMs) {
            silent.push_back(id);
        } else if (enet_uint32& pinged = pingedAt[Slot(peer)];
                   quiet >= kPingMs && !enet_list_empty(&peer->sentReliableCommands) &&
                   t - pinged >= kPingMs) {
            enet_peer_ping(peer);
            pinged = t;
        }
    }
    for (PeerId id : silent) {
        ENetPeer* peer = peers.at(id);
        Log(LogLevel::Debug, "peer " + std::to_string(id) + " timed out: nothing heard for " +
                                 std::to_string(kSilenceMs) + " ms");
        core.OnDisconnect(id);
        peers.erase(id);
        peer->data = nullptr;
        enet_peer_reset(peer);
    }
}

void EnetServer::Impl::DropBehind(PeerId id, ENetPeer* peer) {
    Log(LogLevel::Warn, "peer " + std::to_string(id) + " dropped: more than " +
                            std::to_string(options.maxQueuedBytesPerPeer / 1024) +
                            " KB wait for it, its link does not carry its room's traffic");
    core.Metrics().Count(DropReason::PeersBehind);
    core.OnDisconnect(id);
    peers.erase(id);
    peer->data = nullptr;
    // Drops everything queued for it at once; its disconnect event, if any, is ignored.
    enet_peer_disconnect(peer, 0);
}

void EnetServer::Impl::Handle(ENetEvent& ev) {
    switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const PeerId id = nextId++;
            ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            peers[id] = ev.peer;
            KeepUnreliableFlowing(ev.peer);
            enet_peer_timeout(ev.peer, 0, kEnetTimeoutMinimumMs, kEnetTimeoutMaximumMs);
            char host[64] = {};
            if (enet_address_get_host_ip(&ev.peer->address, host, sizeof host) != 0) host[0] = '\0';
            core.OnConnect(id, host);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const PeerId id = IdOf(ev.peer);
            if (id != 0) {
                const auto channel =
                    ev.channelID == 0 ? proto::Channel::Reliable : proto::Channel::Unreliable;
                core.OnReceive(id, channel, {ev.packet->data, ev.packet->dataLength});
            }
            enet_packet_destroy(ev.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const PeerId id = IdOf(ev.peer);
            if (id != 0) {
                core.OnDisconnect(id);
                peers.erase(id);
                ev.peer->data = nullptr;
            }
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

void EnetServer::Impl::SendQueued() {
    std::vector<PeerId> behind;
    core.DrainOutgoing([&](PeerId id, proto::Channel channel, std::span<const uint8_t> frames) {
        auto it = peers.find(id);
        if (it == peers.end()) return;
        const bool reliable = channel == proto::Channel::Reliable;
        size_t& waiting = backlog[Slot(it->second)];
        if (!reliable && waiting > options.maxQueuedBytesPerPeer / 16) {
            // A newer record follows; the backlog is what must get through first.
            return;
        }
        if (reliable && waiting + frames.size() > options.maxQueuedBytesPerPeer) {
            behind.push_back(id);
            return;
        }
        const size_t limit = reliable ? proto::kMaxPacketBytes : proto::kMaxDatagramBytes;
        proto::ForEachPacket(frames, limit, [&](std::span<const uint8_t> packet) {
            ENetPacket* p =
                enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
            if (!p) return;
            p->userData = &waiting;
            p->freeCallback = ReleaseQueued;
            waiting += p->dataLength;
            if (enet_peer_send(it->second, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
        });
    });
    for (PeerId id : behind) {
        if (auto it = peers.find(id); it != peers.end()) DropBehind(id, it->second);
    }
    for (PeerId id : core.TakeClosed()) {
        // Later: what was queued for it goes out first; its disconnect event then cleans up.
        if (auto it = peers.find(id); it != peers.end()) enet_peer_disconnect_later(it->second, 0);
    }
    enet_host_flush(host);
}

EnetServer::EnetServer(ServerCore& core, LogSink log) : impl_(std::make_unique<Impl>(core, std::move(log))) {}

EnetServer::~EnetServer() {
    Stop();
}

bool EnetServer::Start(const EnetServerOptions& options, std::string& error) {
    if (!InitialiseEnet()) {
        error = "ENet could not be initialised";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, options.bindAddress.c_str()) != 0) {
        error = "unknown bind address '" + options.bindAddress + "'";
        return false;
    }
    address.port = options.port;
    impl_->options = options;
    impl_->host = enet_host_create(&address, options.maxPeers, 2, 0, 0);
    if (!impl_->host) {
        error = "cannot bind " + options.bindAddress + ":" + std::to_string(options.port) + " (in use?)";
        return false;
    }
    // ENet reassembles a packet before a byte of it reaches the core: nothing over the protocol's
    // limit is worth the memory, nor more than a few packets waiting per peer.
    impl_->host->maximumPacketSize = proto::kMaxPacketBytes;
    impl_->host->maximumWaitingData = kMaxWaitingBytesPerPeer;
    impl_->host->duplicatePeers = options.peersPerAddress;
    impl_->backlog.assign(impl_->host->peerCount, 0);
    impl_->handshakes.assign(impl_->host->peerCount, {});
    impl_->pingedAt.assign(impl_->host->peerCount, 0);
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    impl_->Log(LogLevel::Info, "listening on " + options.bindAddress + ":" + std::to_string(Port()));
    return true;
}

bool EnetServer::Running() const {
    return impl_->host != nullptr;
}

uint16_t EnetServer::Port() const {
    if (!impl_->host) return 0;
    ENetAddress bound{};
    if (enet_socket_get_address(impl_->host->socket, &bound) != 0) return impl_->host->address.port;
    return bound.port;
}

void EnetServer::Service(uint32_t timeoutMs, double now) {
    if (!impl_->host) return;
    // Each service call walks every peer slot twice, which costs more than the messages it
    // brings: one call takes in a whole batch of datagrams, and only what already arrived is
    // drained after it. Another pass follows only while a backlog is coming in.
    constexpr int kBacklogEvents = 128;
    using Clock = std::chrono::steady_clock;
    impl_->now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    ENetEvent ev;
    uint32_t wait = timeoutMs;
    // The pass's work is timed from the end of the wait for traffic.
    std::optional<Clock::time_point> busyFrom;
    for (int handled = kBacklogEvents; handled >= kBacklogEvents; wait = 0) {
        handled = 0;
        int r = enet_host_service(impl_->host, &ev, wait);
        if (!busyFrom) busyFrom = Clock::now();
        for (; r > 0; r = enet_host_check_events(impl_->host, &ev)) {
            impl_->Handle(ev);
            ++handled;
        }
    }
    impl_->TrimHandshakes();
    impl_->DropSilent();
    impl_->core.Tick(now);
    impl_->SendQueued();
    impl_->UpdateMetrics();
    impl_->core.Metrics().tickSeconds.Observe(
        std::chrono::duration<double>(Clock::now() - *busyFrom).count());
}

void EnetServer::Stop() {
    if (!impl_->host) return;
    // Each peer is let go once what was sent to it has arrived. A disconnect at once would also
    // cost the last replies: a client that gets them in the same datagrams as the disconnect
    // drops them undelivered, and one told its leave is done would think its link broke instead.
    for (auto& [id, peer] : impl_->peers) {
        impl_->core.OnDisconnect(id);
        peer->data = nullptr;
        enet_peer_disconnect_later(peer, 0);
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + kStopGrace;
    auto anyLeft = [&] {
        return std::any_of(impl_->peers.begin(), impl_->peers.end(),
                           [](const auto& p) { return p.second->state != ENET_PEER_STATE_DISCONNECTED; });
    };
    while (anyLeft() && Clock::now() < until) {
        ENetEvent ev;
        int r = enet_host_service(impl_->host, &ev, 5);
        for (; r > 0; r = enet_host_check_events(impl_->host, &ev)) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        if (r < 0) break;
    }
    // A peer that has not answered within the grace (a dark link) goes at once.
    for (auto& [id, peer] : impl_->peers) {
        if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, 0);
    }
    impl_->peers.clear();
    enet_host_destroy(impl_->host);
    impl_->host = nullptr;
    impl_->backlog.clear();
    impl_->handshakes.clear();
}

proto::TrafficCounters EnetServer::Traffic() const {
    if (!impl_->host) return {};
    const ENetHost& h = *impl_->host;
    return {h.totalSentData, h.totalReceivedData, h.totalSentPackets, h.totalReceivedPackets};
}

}  // namespace bs::server
