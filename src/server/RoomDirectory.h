#pragma once
// Where every room lives, and the one lobby list of all of them.
//
// A room lives on exactly one service loop (one thread, one ENet host, one socket); its state is
// that loop's alone, so relaying needs no locks. The directory is what the loops share: room
// names and the loop each belongs to, the lobby listing of every room, where a new room goes,
// the players of each game version, and the one-time tokens that hand a client over to another
// loop. In one process it is InMemoryDirectory; across machines the same calls stand on a shared
// store, with nodes in place of loops. Every call may come from any loop's thread, and none is
// on the relay path: only requests that create, join or leave rooms, and the lobby's updates.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Messages.h"

namespace bs::server {

using LoopId = uint32_t;

// Where a client reaches a loop. An empty host: the one the client already talks to.
struct LoopAddress {
    std::string host;
    uint16_t port = 0;
};

struct Listing {
    LoopId loop = 0;
    proto::RoomInfo info;
    bool joinable = false;  // open and not full
    uint64_t revision = 0;  // different whenever the listing changed
};

// What a hand-over token lets its holder do at the loop it names: repeat `request` for `room`
// (for a random join, the room picked for it).
struct HandOverGrant {
    std::string version;
    proto::MsgType request = proto::MsgType::None;
    std::string room;
    LoopId loop = 0;
};

// How a directory shared with other nodes stands, for the operator's metrics.
struct DirectoryHealth {
    bool shared = false;  // the directory reaches other nodes at all
    bool linkUp = false;
    double snapshotAgeSeconds = 0;  // since the other nodes' rooms and load were last read
    size_t otherNodes = 0;          // live nodes it may place rooms on and hand players over to
};

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;

    // ---- the node as a whole ----
    // The node is draining before a restart: the other nodes place no new room on it and hand no
    // player over to it from now on. Its own loops go on using the directory as before.
    virtual void Withdraw() {}
    virtual DirectoryHealth Health() const { return {}; }
    // Rooms may live on another loop or node than the one a client reached.
    virtual bool RoomsLiveElsewhere() const = 0;

    // ---- loops ----
    // Adds a loop of this process before any loop runs; its id is the number of loops before it.
    virtual LoopId AddLoop(LoopAddress address) = 0;
    virtual LoopAddress AddressOf(LoopId loop) const = 0;
    // A loop's own view of itself, reported as it changes: its players, and whether it takes new
    // rooms and players at all.
    virtual void ReportLoad(LoopId loop, size_t players, bool accepting) = 0;
    // The loop a new room should live on, for a request that reached `asking`: the accepting loop
    // with the fewest rooms, but `asking` itself while it holds no more than a sixteenth above
    // that fewest (so on a tie, and in a storm of joins that came straight to their loops). None
    // when no loop accepts rooms.
    virtual std::optional<LoopId> PlaceRoom(LoopId asking) = 0;

    // ---- rooms (per game version) ----
    // Reserves the name for a room on `loop`. False when another room has it, or another loop
    // claimed it. A claim that never becomes a listed room lapses after kHandOverSeconds.
    virtual bool Claim(const std::string& version, const std::string& name, LoopId loop, double now) = 0;
    virtual std::optional<LoopId> Locate(const std::string& version, const std::string& name) const = 0;
    // The room exists on `loop` with this listing; invisible rooms are kept but never listed.
    virtual void Publish(const std::string& version, LoopId loop, const proto::RoomInfo& info,
                         bool joinable) = 0;
    // The room is gone: its name is free again.
    virtual void Remove(const std::string& version, const std::string& name, LoopId loop) = 0;
    // The visible rooms, for the lobby.
    virtual std::vector<Listing> Listings(const std::string& version) const = 0;
    // A visible, joinable room chosen by `random`; none when there is no such room.
    virtual std::optional<Listing> PickJoinable(const std::string& version, uint32_t random) const = 0;

    // ---- players of a game version, on every loop ----
    virtual void CountPlayers(const std::string& version, int delta) = 0;
    virtual int Players(const std::string& version) const = 0;

    // ---- hand-over ----
    virtual std::string IssueToken(const HandOverGrant& grant, double now) = 0;
    // The grant of a token, once: none when unknown, expired, used, or meant for another loop.
    virtual std::optional<HandOverGrant> Redeem(const std::string& token, LoopId loop, double now) = 0;
    // Drops tokens and claims older than kHandOverSeconds.
    virtual void Expire(double now) = 0;
};

// The directory of one process: a table under one lock, shared by its loops.
class InMemoryDirectory : public RoomDirectory {
public:
    InMemoryDirectory();
    ~InMemoryDirectory() override;

    LoopId AddLoop(LoopAddress address) override;
    bool RoomsLiveElsewhere() const override;

    LoopAddress AddressOf(LoopId loop) const override;
    void ReportLoad(LoopId loop, size_t players, bool accepting) override;
    std::optional<LoopId> PlaceRoom(LoopId asking) override;
    bool Claim(const std::string& version, const std::string& name, LoopId loop, double now) override;
    std::optional<LoopId> Locate(const std::string& version, const std::string& name) const override;
    void Publish(const std::string& version, LoopId loop, const proto::RoomInfo& info,
                 bool joinable) override;
    void Remove(const std::string& version, const std::string& name, LoopId loop) override;
    std::vector<Listing> Listings(const std::string& version) const override;
    std::optional<Listing> PickJoinable(const std::string& version, uint32_t random) const override;
    void CountPlayers(const std::string& version, int delta) override;
    int Players(const std::string& version) const override;
    std::string IssueToken(const HandOverGrant& grant, double now) override;
    std::optional<HandOverGrant> Redeem(const std::string& token, LoopId loop, double now) override;
    void Expire(double now) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace bs::server
