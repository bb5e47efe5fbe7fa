#pragma once
// The room directory of one node of a cluster: this node's loops in an in-memory table, every
// other node's rooms through Redis. The service loops see one RoomDirectory and hand clients
// over to a loop of another node exactly as to a loop of their own.
//
// Loops of other nodes get ids of their own here (from kFirstRemoteLoop up, one per address),
// so a listing, a placement or a hand-over can name them. Tokens for another node travel
// through Redis with the address of the loop they are for; the loop that redeems one checks
// that it is that address.
//
// When Redis is unreachable the node serves its own rooms alone: names are checked against its
// own rooms only, and its lobby lists its own rooms. Everything is published again once Redis
// is back.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "cluster/RedisDirectory.h"
#include "server/RoomDirectory.h"

namespace bs::cluster {

using server::HandOverGrant;
using server::Listing;
using server::LoopAddress;
using server::LoopId;

inline constexpr LoopId kFirstRemoteLoop = 1u << 20;

// "HOST:PORT" with a host and a port of 1-65535; nullopt for anything else.
std::optional<LoopAddress> ParseHostPort(const std::string& text);

class ClusterDirectory : public server::RoomDirectory {
public:
    // Players reach this node's loop i at publicHost:(publicPort + i), or at the loop's own port
    // when publicPort is 0.
    ClusterDirectory(DirectoryConfig config, std::string publicHost, uint16_t publicPort, proto::LogSink log);
    ~ClusterDirectory() override;

    void Withdraw() override;
    server::DirectoryHealth Health() const override;
    bool RoomsLiveElsewhere() const override { return true; }
    LoopId AddLoop(LoopAddress address) override;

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

    // Back into the cluster after Withdraw, with every room of this node.
    void Resume() { redis_->Resume(); }

private:
    std::string PublicAddressOf(LoopId loop) const;
    LoopId RemoteLoop(const std::string& address) const;
    void PushLoad();

    std::unique_ptr<server::InMemoryDirectory> local_;
    std::unique_ptr<RedisDirectory> redis_;
    std::string publicHost_;
    uint16_t publicPort_ = 0;
    std::vector<LoopAddress> localLoops_;

    mutable std::mutex mutex_;  // guards what follows
    mutable std::map<std::string, LoopId> remoteIds_;
    mutable std::map<LoopId, std::string> remoteAddresses_;
    std::map<std::string, int32_t> players_;               // this node's, by game version
    std::set<std::pair<std::string, std::string>> rooms_;  // this node's, (version, name)
};

}  // namespace bs::cluster
