#pragma once
// Internals of ServerCore, shared by its two source files (connections and lobby in
// ServerCore.cpp, requests inside a room in RoomRequests.cpp).

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/MessageCodec.h"
#include "server/Room.h"
#include "server/ServerCore.h"

namespace bs::server {

struct Space;

struct Peer {
    PeerId id = 0;
    bool greeted = false;  // Hello accepted
    bool closing = false;  // closed by the server; input is ignored until the transport drops it
    double connectedAt = 0;
    Space* space = nullptr;
    std::optional<std::string> nickname;
    bool inLobby = false;
    Room* room = nullptr;
    int32_t actor = 0;
    std::vector<uint8_t> out[2];  // frames per channel since the last drain
    bool queued = false;
    double errorWindowStart = 0;
    int errorsInWindow = 0;
};

// Everything of one game version: players of different versions never meet.
struct Space {
    std::string version;
    int32_t players = 0;
    std::map<std::string, std::unique_ptr<Room>> rooms;
    std::set<PeerId> lobby;
    std::set<std::string> changedRooms;
    bool playersChanged = false;
    double nextListAt = 0;
};

struct CoreState {
    CoreState(ServerConfig config, LogSink log);

    ServerConfig config;
    LogSink log;
    double now = 0;
    std::unordered_map<PeerId, std::unique_ptr<Peer>> peers;
    std::map<std::string, std::unique_ptr<Space>> spaces;
    size_t roomCount = 0;
    std::vector<PeerId> awaitingHello;
    std::vector<PeerId> queuedPeers;
    std::vector<PeerId> closed;
    std::vector<uint8_t> scratch;
    std::mt19937 rng;
    ServerStats stats;

    // ---- plumbing (ServerCore.cpp) ----
    void Log(LogLevel level, const std::string& text) const;
    void Dispatch(Peer& peer, std::span<const uint8_t> message);
    void QueueEncoded(Peer& peer, proto::Channel channel, std::span<const uint8_t> message);
    template <class M>
    void Send(Peer& peer, const M& m) {
        proto::Encode(m, scratch);
        QueueEncoded(peer, proto::ChannelOf(M::kType), scratch);
    }
    // To every member of the room but `except` (0: everyone). Returns the copies queued.
    size_t SendEncodedToRoom(Room& room, proto::Channel channel, std::span<const uint8_t> message,
                             int32_t except = 0);
    template <class M>
    size_t SendToRoom(Room& room, const M& m, int32_t except = 0) {
        proto::Encode(m, scratch);
        return SendEncodedToRoom(room, proto::ChannelOf(M::kType), scratch, except);
    }
    void Refuse(Peer& peer, proto::MsgType request, proto::ErrorCode code, const std::string& text);
    // `text` tells the player more than the reason's own words.
    void Fail(Peer& peer, proto::MsgType request, proto::FailReason reason, std::string text = {});
    void Close(Peer& peer, const std::string& reason);
    void Forget(Peer& peer);  // leaves room, lobby and space
    std::string Who(const Peer& peer) const;

    // ---- handshake and lobby (ServerCore.cpp) ----
    void OnHello(Peer& peer, const proto::Hello& m);
    void OnSetNickname(Peer& peer, const proto::SetNickname& m);
    void OnJoinLobby(Peer& peer, const proto::JoinLobby& m);
    void SendRoomList(Peer& peer, bool reset, const std::vector<proto::RoomInfo>& rooms,
                      const std::vector<std::string>& removed);
    void PublishRoomLists(Space& space);
    void RoomChanged(Room& room, Space& space) const { space.changedRooms.insert(room.Name()); }

    // ---- joining and leaving (RoomRequests.cpp) ----
    void OnCreateRoom(Peer& peer, const proto::CreateRoom& m);
    void OnJoinRoom(Peer& peer, const proto::JoinRoom& m);
    void OnJoinOrCreateRoom(Peer& peer, const proto::JoinOrCreateRoom& m);
    void OnJoinRandomRoom(Peer& peer, const proto::JoinRandomRoom& m);
    void OnLeaveRoom(Peer& peer, const proto::LeaveRoom& m);
    // A reason when these options cannot make a room.
    std::optional<proto::FailReason> CheckNewRoom(const std::string& name, const proto::RoomOptions& o) const;
    void Create(Peer& peer, proto::MsgType request, const std::string& name, const proto::RoomOptions& o);
    void Enter(Peer& peer, Room& room, proto::MsgType request, bool created);
    void Leave(Peer& peer);

    // ---- inside a room (RoomRequests.cpp) ----
    void OnSetRoomProperties(Peer& peer, const proto::SetRoomProperties& m);
    void OnCloseConnection(Peer& peer, const proto::CloseConnection& m);
    void OnRemoteCall(Peer& peer, const proto::RemoteCall& m);
    void OnCreateObject(Peer& peer, const proto::CreateObject& m);
    void OnDestroyObject(Peer& peer, const proto::DestroyObject& m);
    void OnStateStream(Peer& peer, const proto::StateStream& m);
    bool WithinPropertyLimits(const proto::RoomOptions& options) const;
    void DestroyEverywhere(Room& room, int32_t viewId, int32_t except);
};

// Text from a peer made safe for one log line.
std::string Printable(std::string_view text);

}  // namespace bs::server
