#pragma once
// The room directory of a cluster of room servers, kept in Redis, that costs by change.
//
// A node writes a room's record when the room changes, never to say it still exists: liveness
// is one small heartbeat a second (the node's score in a sorted set, a time-to-live ahead of
// Redis's clock). A node whose score falls behind is reaped by the next heartbeat of any node:
// its records go, and every node drops its rooms. Room names are claimed with SET NX, so a name
// is unique across the cluster; writes are owner-checked (a script compares the node id), so a
// node never overwrites a room that another node holds.
//
// Every write also appends the change to one stream, a few dozen bytes each: a whole room, only
// its players and open flag, a removal, a node's arrival or load, a node reaped. Nodes read the
// stream from where they left off, and read everything only when they start and after a lost
// link, so an idle cluster costs each node well under a kilobyte a second however many rooms it
// holds. Changes of this node's rooms are batched for up to `publishInterval`.
//
// Redis I/O runs on the directory's own thread (heartbeats, writes, reading the stream into the
// view that lobbies read), so a slow or dead Redis never stalls a service loop. The few requests
// that need an answer (claim, find, tokens) use a second connection, only while the worker
// reports Redis reachable; otherwise they answer "unavailable" at once and the node serves its
// own rooms alone.
//
// Keys (prefix "bs:" by default): alive (sorted set of node ids by expiry), node:<id> (hash:
// number, address, load), nodeseq, room:<version>:<name> (node id, loop address, encoded
// RoomInfo), rooms:<version> (set of names), versions, owned:<id> (the node's rooms), changes
// (the stream), token:<token>. The scripts name keys they compute, so all keys must live on one
// Redis (see docs/structure.md for a Redis Cluster).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cluster/RedisLink.h"
#include "protocol/Diagnostics.h"
#include "protocol/Messages.h"

namespace bs::cluster {

struct DirectoryConfig {
    RedisEndpoint redis;
    std::string nodeId;         // unique per node process; random when empty
    std::string publicAddress;  // HOST:PORT under which players reach this node
    std::string keyPrefix = "bs:";
    double ttl = 3.0;              // seconds a silent node and its rooms stay listed
    double renewInterval = 1.0;    // how often the node says it is alive (and writes its load, if changed)
    double publishInterval = 0.1;  // changes of this node's rooms wait at most this long
    double pollInterval = 0.1;     // how often the node reads the other nodes' changes
    size_t streamLength = 100000;  // changes Redis keeps (about): minutes of a busy cluster
    double tokenTtl = 10.0;
};

struct ClusterNode {
    std::string id;
    uint32_t number = 0;  // what the node is called in the change stream, new at every connection
    std::string address;
    int32_t players = 0;
    int32_t rooms = 0;
    std::map<std::string, int32_t> playersByVersion;
};

struct ClusterRoom {
    std::string nodeId;
    std::string address;  // HOST:PORT of the service loop that holds the room
    proto::RoomInfo info;
    uint64_t revision = 0;  // changes whenever the record does
};

// What the directory has done since it started, for tests and benchmarks.
struct DirectoryStats {
    uint64_t fullReads = 0;     // of every node and room, at start and after a lost link
    uint64_t changesRead = 0;   // other nodes' changes taken from the stream
    uint64_t batchesWritten = 0;
};

enum class ClaimResult : uint8_t {
    Claimed,      // the name is this node's now
    Taken,        // another node holds a room of that name (see `holder`)
    Unavailable,  // Redis is unreachable: the node may only trust its own rooms
};

class RedisDirectory {
public:
    RedisDirectory(DirectoryConfig config, proto::LogSink log);
    ~RedisDirectory();
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    const std::string& NodeId() const;
    const std::string& PublicAddress() const;
    // True while the worker last reached Redis.
    bool Connected() const;
    // Seconds since the view of the other nodes was last brought up to date (read whole, or
    // from the change stream); a very large number before the first time.
    double SnapshotAge() const;

    // ---- this node's state, published by the worker ----
    void SetLoad(int32_t rooms, const std::map<std::string, int32_t>& playersByVersion);
    // Adds or updates one of this node's rooms, held by the loop at `address` (the name must
    // have been claimed, or Redis was unreachable when the room was made: it is claimed as soon
    // as Redis is back).
    void PublishRoom(const std::string& version, const proto::RoomInfo& info, const std::string& address);
    void RemoveRoom(const std::string& version, const std::string& name);

    // ---- questions with an answer now ----
    // Claims the name for this node's loop at `address` (default: the node's public address), or,
    // with `forNode`, for that node (a room placed there, whose creator is on the way). A claim
    // that never becomes a published room lapses after the time-to-live.
    ClaimResult ClaimRoom(const std::string& version, const std::string& name, ClusterRoom* holder = nullptr,
                          const std::string& address = {}, const std::string& forNode = {});
    // The room of that name wherever it lives (fresh from Redis), if any.
    std::optional<ClusterRoom> FindRoom(const std::string& version, const std::string& name);
    // A one-time token that carries `payload` to another node; empty when Redis is unreachable.
    std::string IssueToken(const std::string& payload);
    // The payload of a token, once: a second redemption (or an expired token) gives nullopt.
    std::optional<std::string> RedeemToken(const std::string& token);

    // ---- the view of every other node, kept current from the change stream ----
    // The rooms of other nodes in one game version (this node's own are not in it).
    std::vector<ClusterRoom> Rooms(const std::string& version) const;
    std::optional<ClusterRoom> ListedRoom(const std::string& version, const std::string& name) const;
    size_t RoomCount(const std::string& version) const;
    // Live nodes, this one included, the least loaded first (fewest players, then fewest rooms,
    // then id).
    std::vector<ClusterNode> Nodes() const;
    // Called on the directory's thread for every change of another node's room that reaches the
    // view (name of the room); set it before it matters, it is not called for a full read.
    using ChangeListener = std::function<void(const std::string& version, const std::string& name)>;
    void OnChange(ChangeListener listener);

    // Takes this node and its rooms out of the cluster now, as if it had died (it drains before a
    // restart): no other node places a room here, hands a player over to it or lists one of its
    // rooms any more, and nothing of it is published again until Resume. Its questions (claims,
    // tokens, the view) still work.
    void Withdraw();
    void Resume();
    bool Withdrawn() const;

    DirectoryStats Stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bs::cluster
