/*
 * Joins an in-process directory for this node's loops with a Redis directory shared between nodes,
 * and answers questions about rooms, load and tokens from both. Loops of other nodes get ids from
 * kFirstRemoteLoop upward, handed out when an address is first seen, so callers deal in plain
 * LoopIds and the methods tell the two kinds apart by range. Lookups try the local side first, and
 * entries of this node that come back from Redis are skipped so that nothing counts twice. mutex_
 * guards the remote id tables and the room set and player counts that PushLoad reports.
 */
#include "cluster/ClusterDirectory.h"

#include <charconv>

namespace bs::cluster {

namespace {

// A hand-over grant for a loop of another node, as it travels through Redis.
std::string EncodeGrant(const HandOverGrant& grant, const std::string& address) {
    // Newlines separate the fields, so the address and version must not contain one; the room
    // comes last and may. The loop id is left out because it has meaning only on this node, and
    // the address stands in for it.
    return address + "\n" + grant.version + "\n" + std::to_string(static_cast<int>(grant.request)) + "\n" +
           grant.room;
}

std::optional<HandOverGrant> DecodeGrant(const std::string& text, std::string& address) {
    const size_t a = text.find('\n');
    const size_t b = a == std::string::npos ? a : text.find('\n', a + 1);
    const size_t c = b == std::string::npos ? b : text.find('\n', b + 1);
    // Each search passes on an earlier npos, so this one check covers all three separators.
    if (c == std::string::npos) return std::nullopt;
    HandOverGrant grant;
    address = text.substr(0, a);
    grant.version = text.substr(a + 1, b - a - 1);
    int request = 0;
    const std::string type = text.substr(b + 1, c - b - 1);
    auto [end, ec] = std::from_chars(type.data(), type.data() + type.size(), request);
    // The number must fill its whole field and lie within the enum before it is cast: "12x", an
    // empty field and a negative number are all refused.
    if (ec != std::errc() || end != type.data() + type.size() || request < 0 ||
        request > static_cast<int>(proto::EnumLimit<proto::MsgType>::kMax)) {
        return std::nullopt;
    }
    grant.request = static_cast<proto::MsgType>(request);
    grant.room = text.substr(c + 1);
    return grant;
}

}  // namespace

std::optional<LoopAddress> ParseHostPort(const std::string& text) {
    // Splitting at the last colon lets the host contain colons: "::1:5055" gives host "::1" and
    // port 5055.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    // Wider than 16 bits, so that 70000 is read in full and refused below instead of wrapping to a
    // valid port.
    unsigned port = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, port);
    if (ec != std::errc() || end != last || port < 1 || port > 65535) return std::nullopt;
    return LoopAddress{text.substr(0, colon), static_cast<uint16_t>(port)};
}

ClusterDirectory::ClusterDirectory(DirectoryConfig config, std::string publicHost, uint16_t publicPort,
                                   proto::LogSink log)
    : local_(std::make_unique<server::InMemoryDirectory>()),
      redis_(std::make_unique<RedisDirectory>(std::move(config), std::move(log))),
      publicHost_(std::move(publicHost)),
      publicPort_(publicPort) {}

ClusterDirectory::~ClusterDirectory() = default;

void ClusterDirectory::Withdraw() {
    redis_->Withdraw();
}

server::DirectoryHealth ClusterDirectory::Health() const {
    size_t others = 0;
    for (const ClusterNode& node : redis_->Nodes()) others += node.id != redis_->NodeId() ? 1 : 0;
    return {true, redis_->Connected(), redis_->SnapshotAge(), others};
}

LoopId ClusterDirectory::AddLoop(LoopAddress address) {
    // PublicAddressOf indexes this list by LoopId, so it must grow in the same order as the ids
    // local_ gives out, starting at 0. It is not under mutex_, so loops have to be added before
    // other threads use the directory.
    localLoops_.push_back(address);
    return local_->AddLoop(std::move(address));
}

std::string ClusterDirectory::PublicAddressOf(LoopId loop) const {
    if (loop >= localLoops_.size()) return {};
    // With a public port set, each loop takes the next one: base 5055 and loop 2 give 5057. With
    // 0, the loop's own port is announced.
    const unsigned port = publicPort_ ? publicPort_ + loop : localLoops_[loop].port;
    return publicHost_ + ":" + std::to_string(port);
}

LoopId ClusterDirectory::RemoteLoop(const std::string& address) const {
    std::lock_guard lock(mutex_);
    // The new id comes from the map's size before insertion, so the first address gets
    // kFirstRemoteLoop itself. Entries must never be erased, or a later address could receive an
    // id still in use.
    auto [it, added] =
        remoteIds_.try_emplace(address, kFirstRemoteLoop + static_cast<LoopId>(remoteIds_.size()));
    if (added) remoteAddresses_[it->second] = address;
    return it->second;
}

LoopAddress ClusterDirectory::AddressOf(LoopId loop) const {
    if (loop < kFirstRemoteLoop) return local_->AddressOf(loop);
    std::lock_guard lock(mutex_);
    auto it = remoteAddresses_.find(loop);
    // An unknown id and an address that does not parse both give an empty LoopAddress.
    if (it == remoteAddresses_.end()) return {};
    return ParseHostPort(it->second).value_or(LoopAddress{});
}

void ClusterDirectory::ReportLoad(LoopId loop, size_t players, bool accepting) {
    local_->ReportLoad(loop, players, accepting);
}

std::optional<LoopId> ClusterDirectory::PlaceRoom(LoopId asking) {
    // Another node takes the room when this one holds more than a sixteenth above it (so on a tie,
    // and while the counts of a join storm differ by a few rooms, the room stays here and the
    // client needs no hand-over), or when no loop here takes rooms.
    int32_t ownRooms = 0;
    {
        std::lock_guard lock(mutex_);
        ownRooms = static_cast<int32_t>(rooms_.size());
    }
    const ClusterNode* best = nullptr;
    // best points into this copy of the list, so the copy has to outlive the decision below.
    const std::vector<ClusterNode> nodes = redis_->Nodes();
    for (const ClusterNode& node : nodes) {
        if (node.id == redis_->NodeId()) continue;
        if (!best || node.rooms < best->rooms) best = &node;
    }
    const std::optional<LoopId> here = local_->PlaceRoom(asking);
    // With 32 rooms on the best node the limit is 32 + 2, so a room moves there once this node has
    // 35. Below 16 rooms the margin rounds down to 0 and a lead of one is enough.
    if (best && (best->rooms + best->rooms / 16 < ownRooms || !here)) return RemoteLoop(best->address);
    return here;
}

bool ClusterDirectory::Claim(const std::string& version, const std::string& name, LoopId loop, double now) {
    if (loop >= kFirstRemoteLoop) {
        // A room placed on another node is claimed for that node now, so the players who follow
        // its creator find it there before it is made.
        const LoopAddress at = AddressOf(loop);
        // Rebuilds the host:port text so that it can be matched against the addresses in the node
        // list.
        const std::string address = at.host + ":" + std::to_string(at.port);
        for (const ClusterNode& node : redis_->Nodes()) {
            if (node.address == address)
                return redis_->ClaimRoom(version, name, nullptr, address, node.id) != ClaimResult::Taken;
        }
        // No listed node has this address any more: nothing is written to Redis, and the claim
        // counts as granted.
        return true;
    }
    if (!local_->Claim(version, name, loop, now)) return false;
    // Only Taken refuses the room. The local claim is then undone, since Locate asks local_ first
    // and would keep sending players to this loop for a room held elsewhere.
    if (redis_->ClaimRoom(version, name, nullptr, PublicAddressOf(loop)) == ClaimResult::Taken) {
        local_->Remove(version, name, loop);
        return false;
    }
    return true;
}

std::optional<LoopId> ClusterDirectory::Locate(const std::string& version, const std::string& name) const {
    if (auto loop = local_->Locate(version, name)) return loop;
    auto room = redis_->FindRoom(version, name);
    // An entry under this node's own id that local_ does not know leads to no loop here, so it
    // counts as not found.
    if (!room || room->nodeId == redis_->NodeId() || room->address.empty()) return std::nullopt;
    return RemoteLoop(room->address);
}

void ClusterDirectory::Publish(const std::string& version, LoopId loop, const proto::RoomInfo& info,
                               bool joinable) {
    local_->Publish(version, loop, info, joinable);
    if (loop >= localLoops_.size()) return;
    redis_->PublishRoom(version, info, PublicAddressOf(loop));
    bool added = false;
    {
        std::lock_guard lock(mutex_);
        // Only the first publish of a room changes the room count, so later updates of the same
        // room do not push the load again.
        added = rooms_.emplace(version, info.name).second;
    }
    // Called after the lock's scope has ended, because PushLoad takes mutex_ itself.
    if (added) PushLoad();
}

void ClusterDirectory::Remove(const std::string& version, const std::string& name, LoopId loop) {
    local_->Remove(version, name, loop);
    if (loop >= localLoops_.size()) return;
    redis_->RemoveRoom(version, name);
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        // A room that was claimed but never published is not in the set, so removing it leaves the
        // load as it was.
        removed = rooms_.erase({version, name}) > 0;
    }
    if (removed) PushLoad();
}

std::vector<Listing> ClusterDirectory::Listings(const std::string& version) const {
    std::vector<Listing> all = local_->Listings(version);
    for (const ClusterRoom& room : redis_->Rooms(version)) {
        // Claimed but not made yet, or not for the lobby.
        if (room.nodeId == redis_->NodeId() || room.info.name.empty() || !room.info.visible) continue;
        Listing listing;
        listing.loop = RemoteLoop(room.address);
        listing.info = room.info;
        // Publish does not pass its joinable flag to Redis, so it is worked out from the room
        // info. A maxPlayers of 0 means no limit; a room with 4 of 4 players is full.
        listing.joinable =
            room.info.open && (room.info.maxPlayers == 0 || room.info.playerCount < room.info.maxPlayers);
        listing.revision = room.revision;
        all.push_back(std::move(listing));
    }
    return all;
}

std::optional<Listing> ClusterDirectory::PickJoinable(const std::string& version, uint32_t random) const {
    std::vector<Listing> joinable;
    for (Listing& l : Listings(version)) {
        if (l.joinable) joinable.push_back(std::move(l));
    }
    // Also keeps the modulo below from dividing by zero.
    if (joinable.empty()) return std::nullopt;
    return joinable[random % joinable.size()];
}

void ClusterDirectory::CountPlayers(const std::string& version, int delta) {
    local_->CountPlayers(version, delta);
    {
        std::lock_guard lock(mutex_);
        players_[version] += delta;
        // Versions without players are dropped, so the map pushed to Redis holds only positive
        // counts.
        if (players_[version] <= 0) players_.erase(version);
    }
    PushLoad();
}

int ClusterDirectory::Players(const std::string& version) const {
    int total = local_->Players(version);
    for (const ClusterNode& node : redis_->Nodes()) {
        // local_ has already counted this node's players.
        if (node.id == redis_->NodeId()) continue;
        auto it = node.playersByVersion.find(version);
        if (it != node.playersByVersion.end()) total += it->second;
    }
    return total;
}

std::string ClusterDirectory::IssueToken(const HandOverGrant& grant, double now) {
    if (grant.loop < kFirstRemoteLoop) return local_->IssueToken(grant, now);
    std::string address;
    {
        std::lock_guard lock(mutex_);
        auto it = remoteAddresses_.find(grant.loop);
        // The id was never handed out by RemoteLoop, so there is no address to bind the grant to
        // and the token is empty.
        if (it == remoteAddresses_.end()) return {};
        address = it->second;
    }
    return redis_->IssueToken(EncodeGrant(grant, address));
}

std::optional<HandOverGrant> ClusterDirectory::Redeem(const std::string& token, LoopId loop, double now) {
    // Tokens for loops of this node are settled locally; only a miss there costs a Redis lookup.
    if (auto grant = local_->Redeem(token, loop, now)) return grant;
    auto payload = redis_->RedeemToken(token);
    if (!payload) return std::nullopt;
    std::string address;
    auto grant = DecodeGrant(*payload, address);
    // A grant is good only at the loop whose public address it names, so another loop of this same
    // node refuses it too.
    if (!grant || address != PublicAddressOf(loop)) return std::nullopt;
    // The grant travels without a loop id, so it gets the id this node knows the loop by.
    grant->loop = loop;
    return grant;
}

void ClusterDirectory::Expire(double now) {
    local_->Expire(now);
}

void ClusterDirectory::PushLoad() {
    // Takes the lock itself, so callers must have released it. Holding it through SetLoad keeps
    // the two counts consistent and stops an older load from being handed over after a newer one.
    std::lock_guard lock(mutex_);
    redis_->SetLoad(static_cast<int32_t>(rooms_.size()), players_);
}

}  // namespace bs::cluster
