#pragma once
// Hard limits of the wire format. Decoders check them before allocating anything,
// and encoders refuse to produce what a peer would have to reject.

#include <cstddef>
#include <cstdint>

namespace bs::proto {

// Raised whenever a message changes shape; client and server must agree exactly.
// 5: the lobby's room list in pages (ListRooms); 6: DestroyOwnObjects; 7: held seats (Rejoin,
// Rejoined, PlayerAway, PlayerBack, PlayerInfo.away, the rejoin secret in RoomJoined); 8: a room's
// loop told ahead of the join (LocateRoom, RoomLocation, Welcome.roomsElsewhere).
inline constexpr uint32_t kProtocolVersion = 8;

inline constexpr size_t kMaxPacketBytes = 64 * 1024;   // one datagram or reliable packet
inline constexpr size_t kMaxMessageBytes = 16 * 1024;  // one message inside a packet
// Requests leave room for what the server adds when it relays them (the sender's actor number).
inline constexpr size_t kMaxRequestBytes = kMaxMessageBytes - 64;
// Batches of unreliable messages stay inside one UDP datagram, so a loss costs one batch only.
inline constexpr size_t kMaxDatagramBytes = 1200;

inline constexpr size_t kMaxNameBytes = 64;    // room, method, template names, keys, nicknames, versions
inline constexpr size_t kMaxTextBytes = 4096;  // string values and error texts
inline constexpr size_t kMaxBytesLength = 8192;
inline constexpr size_t kMaxArrayLength = 1024;
inline constexpr size_t kMaxValues = 32;  // arguments of a call, values of a state record, creation data
inline constexpr size_t kMaxTableEntries = 64;
inline constexpr int kMaxNesting = 4;           // tables inside tables
inline constexpr size_t kMaxListEntries = 256;  // rooms, names or players in one message
inline constexpr int32_t kRoomsPerLobbyPage = 64;

inline constexpr int32_t kMaxPlayersPerRoom = 32;

// How long a hand-over token (and the room name claimed with it) waits for the client.
inline constexpr double kHandOverSeconds = 10.0;

// View ids actor * 1000 + 1 .. actor * 1000 + 999 are that actor's; 1 .. 999 are scene objects,
// fixed by the scene data and controlled by the master client.
inline constexpr int32_t kViewIdsPerActor = 1000;
inline constexpr int32_t kFirstDynamicViewId = kViewIdsPerActor;
inline constexpr int32_t kMaxActorNumber = 2'000'000;

}  // namespace bs::proto
