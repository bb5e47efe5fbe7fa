#pragma once
// The room directory of a cluster of room servers, kept in Redis.
//
// Every node keeps a record of itself (public address, players, rooms) that lives for `ttl`
// seconds unless renewed, and one record per room it holds, renewed with it: a node that dies
// takes its rooms out of every lobby within the time-to-live. Room names are claimed with
// SET NX, so a name is unique across the cluster. Updates of a room are owner-checked (a
// script compares the node id), so a node never overwrites a room that another node holds.
//
// Redis I/O runs on the directory's own thread (renewals, publishing, refreshing the snapshot
// that lobbies read), so a slow or dead Redis never stalls a service loop. The few requests
// that need an answer (claim, find, tokens) use a second connection, only while the worker
// reports Redis reachable; otherwise they answer "unavailable" at once and the node serves its
// own rooms alone.
//
// Keys (prefix "bs:" by default): node:<id> (hash), nodes (set of ids), room:<version>:<name>
// (node id, node address, encoded RoomInfo), rooms:<version> (set of names), token:<token>.

#include <cstdint>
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
    double ttl = 3.0;            // seconds a silent node and its rooms stay listed
    double renewInterval = 1.0;  // how often the node renews itself and its rooms
    double refreshInterval = 0.5;
    double tokenTtl = 10.0;
};

struct ClusterNode {
    std::string id;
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
    // Seconds since the snapshot was last read whole (a very large number before the first).
    double SnapshotAge() const;
    // The node leaves the directory for good (it drains before a restart): its node record and
    // its rooms are deleted at once and never published again, so no other node places a room
    // on it or hands a player over to it. Its questions (claims, tokens, the snapshot) still work.
    void Withdraw();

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

    // ---- the snapshot, refreshed every refreshInterval ----
    // The lobby lists of these versions are kept; a version is watched from its first call.
    std::vector<ClusterRoom> Rooms(const std::string& version);
    // Live nodes, the least loaded first (fewest players, then fewest rooms, then id).
    std::vector<ClusterNode> Nodes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bs::cluster
