#pragma once
// The room server as a state machine: bytes in from a peer, messages out to peers.
// No sockets and no clock of its own: a transport adapter (ENet, or the in-process loopback
// of the tests) feeds it packets and the time, and sends what it queued.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "protocol/Diagnostics.h"
#include "protocol/Messages.h"

namespace bs::server {

using PeerId = uint32_t;

using proto::LogLevel;
using proto::LogSink;

inline constexpr const char* kRestartingText = "This server restarts soon";

struct ServerConfig {
    // Of this loop; a new room goes to the loop with the fewest rooms.
    size_t maxRooms = 10000;
    // Greeted players of this loop; beyond it Hello is answered "the server is full". Below the
    // ENet host's own ceiling (4,095), so a full loop says so instead of staying silent.
    size_t maxPeers = 4000;
    // A connection that has not said Hello by then is closed: a client sends it as soon as it is
    // connected, and connections that never do hold places that players need.
    double handshakeTimeout = 3.0;
    // Lobby members get the room list changes at most this often: with the cluster directory's
    // own 0.1-0.2 s, a change on any node reaches every lobby within a second.
    double roomListInterval = 0.5;
    // Per room: encoded creations and buffered calls kept for joiners, networked objects,
    // encoded room properties, and the part of them listed in the lobby.
    size_t maxReplayBytes = 512 * 1024;
    size_t maxObjectsPerRoom = 4096;
    size_t maxPropertyBytes = 8 * 1024;
    size_t maxLobbyPropertyBytes = 512;
    // Error replies (and their log lines) per peer and second; the rest are only counted.
    int maxErrorsPerSecond = 10;
    // What one member may send a second, well above honest play (a master in a storm of hazards
    // with a held weapon); a second's worth may come at once. The excess is dropped and the
    // sender told, once a second.
    double maxCallsPerSecond = 500;  // remote calls, creations, destructions
    double maxStreamRecordsPerSecond = 2000;
    // Bytes of all of those together, as encoded: a member relaying the largest calls at the
    // allowed rate would send each other member 8 MB a second.
    double maxBytesPerSecond = 128 * 1024;
    // Requests that create, join or find a room, list the lobby or present a hand-over token:
    // each reaches the directory the loops share. A refused one is answered as failed.
    double maxRoomRequestsPerSecond = 5;
    // Rooms of this loop made by players of one address (a household or a school shares one).
    size_t maxRoomsPerAddress = 16;
    // A member whose connection is lost keeps its seat this long (seconds) for a rejoin; 0: it
    // leaves at once.
    double playerTtl = 20;
    // Per seat: what was sent to it in the last seconds (a connection is found lost a few seconds
    // after the link went), and all of it while held, up to this many bytes; a held seat that
    // misses more is released.
    double seatLogSeconds = 8;
    size_t maxSeatLogBytes = 256 * 1024;
    uint32_t randomSeed = 1;
    // Templates that only the master client may create (match controllers, disasters, the scene's
    // parts); see ReadReservedTemplates.
    std::set<std::string> reservedTemplates;
    // Templates that any member may create (see ReadMemberTemplates); none: all that are not reserved.
    std::optional<std::set<std::string>> memberTemplates;
    // Buffered calls that replace earlier ones on their object (see ReadReplacingCalls).
    std::map<std::string, std::set<std::string>> replacingCalls;
};

struct ServerStats {
    size_t peers = 0;
    size_t rooms = 0;
    // Copies of remote calls and state records delivered to peers.
    uint64_t relayedMessages = 0;
    uint64_t refusedRequests = 0;
    uint64_t droppedOverBudget = 0;
    size_t replayBytes = 0;  // kept for late joiners, all rooms together
    size_t objects = 0;  // networked objects (each holds a view id), all rooms together  // calls and stream
                         // records past a member's budget
    uint64_t handOvers = 0;  // requests sent on to another loop
};

struct CoreState;
class RoomDirectory;
struct LoopMetrics;
using LoopId = uint32_t;

class ServerCore {
public:
    // A server on its own, or one service loop of several that share `directory` (which must
    // outlive the core). The loop's id and address come from the directory.
    explicit ServerCore(ServerConfig config = {}, LogSink log = {}, RoomDirectory* directory = nullptr,
                        LoopId loop = 0);
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    // `address`: the peer's host as the transport knows it (rooms per address are counted by it).
    void OnConnect(PeerId peer, std::string address = {});
    // A packet of frames from a peer; malformed input is answered with an error, never thrown.
    void OnReceive(PeerId peer, proto::Channel channel, std::span<const uint8_t> packet);
    // The transport lost the peer (it left or timed out): everything of it is cleaned up.
    void OnDisconnect(PeerId peer);
    // Advances the core's time (seconds, any origin): handshake timeouts, room list updates.
    void Tick(double now);
    // Before a restart: the loop takes no new rooms and no new members (requests fail with
    // kRestartingText, or go to another loop or node that takes them), and tells the players of
    // its rooms, which play on until they empty.
    void Drain();

    using SendFn = std::function<void(PeerId, proto::Channel, std::span<const uint8_t>)>;
    // Hands over everything queued since the last call: per peer and channel one run of frames
    // (cut it into datagrams with proto::ForEachPacket).
    void DrainOutgoing(const SendFn& send);
    // Peers the transport must disconnect once their last packets are out.
    std::vector<PeerId> TakeClosed();

    ServerStats Stats() const;
    // The loop's counters and gauges, readable from any thread (the transport adds its own).
    LoopMetrics& Metrics();

private:
    std::unique_ptr<CoreState> impl_;
};

}  // namespace bs::server
