#include "cluster/RedisDirectory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "protocol/MessageCodec.h"

namespace bs::cluster {

namespace {

using Args = std::vector<std::string_view>;

// A room record is "<node id>\n<node address>\n<encoded RoomInfo>". Updates and removals only
// touch a record that is missing or this node's own.
constexpr const char* kPublishScript = R"(
local v = redis.call('GET', KEYS[1])
if v and string.sub(v, 1, string.len(ARGV[1]) + 1) ~= ARGV[1] .. '\n' then return 0 end
redis.call('SET', KEYS[1], ARGV[2], 'PX', ARGV[3])
redis.call('SADD', KEYS[2], ARGV[4])
return 1
)";

constexpr const char* kRemoveScript = R"(
local v = redis.call('GET', KEYS[1])
if v and string.sub(v, 1, string.len(ARGV[1]) + 1) ~= ARGV[1] .. '\n' then return 0 end
redis.call('DEL', KEYS[1])
redis.call('SREM', KEYS[2], ARGV[2])
return 1
)";

std::vector<Args> Views(const std::vector<std::vector<std::string>>& commands) {
    std::vector<Args> views;
    views.reserve(commands.size());
    for (const auto& c : commands) views.emplace_back(c.begin(), c.end());
    return views;
}

std::string RandomHex(size_t bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<uint8_t>(device());
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string EncodeRecord(const std::string& nodeId, const std::string& address, const proto::RoomInfo& info) {
    std::vector<uint8_t> bytes;
    proto::Writer w(bytes);
    proto::FieldWriter fields(w);
    fields(info);
    std::string out = nodeId + "\n" + address + "\n";
    if (w.Ok()) out.append(bytes.begin(), bytes.end());
    return out;
}

// nullopt for a record that does not parse. A name only claimed so far (the room is being made)
// has its holder and an empty info.
uint64_t Fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return h;
}

std::optional<ClusterRoom> DecodeRecord(const std::string& value) {
    const size_t a = value.find('\n');
    if (a == std::string::npos) return std::nullopt;
    const size_t b = value.find('\n', a + 1);
    if (b == std::string::npos) return std::nullopt;
    ClusterRoom room;
    room.nodeId = value.substr(0, a);
    room.address = value.substr(a + 1, b - a - 1);
    room.revision = Fnv1a(value);
    if (b + 1 == value.size()) return room;
    const auto* data = reinterpret_cast<const uint8_t*>(value.data()) + b + 1;
    proto::Reader r(std::span<const uint8_t>(data, value.size() - b - 1));
    proto::FieldReader fields(r);
    fields(room.info);
    if (!r.Ok() || r.Remaining() != 0) return std::nullopt;
    return room;
}

}  // namespace

struct RedisDirectory::Impl {
    DirectoryConfig config;
    proto::LogSink log;
    RedisLink worker;   // the worker thread's own connection
    RedisLink request;  // for the answers a loop waits for; guarded by requestMutex
    std::mutex requestMutex;
    std::atomic<bool> connected{false};

    // What this node publishes (guarded by stateMutex).
    std::mutex stateMutex;
    int32_t roomCount = 0;
    std::map<std::string, int32_t> players;  // by game version
    struct OwnRoom {
        proto::RoomInfo info;
        std::string address;
    };
    std::map<std::pair<std::string, std::string>, OwnRoom> ownRooms;  // (version, name)
    std::set<std::pair<std::string, std::string>> dirty;
    std::set<std::pair<std::string, std::string>> removed;
    std::set<std::string> watched;
    bool republishAll = true;
    bool withdrawn = false;

    // The snapshot (guarded by snapshotMutex).
    mutable std::mutex snapshotMutex;
    std::map<std::string, std::vector<ClusterRoom>> rooms;  // by version
    std::vector<ClusterNode> nodes;
    std::atomic<double> refreshedAt{-1e18};

    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;

    Impl(DirectoryConfig c, proto::LogSink l)
        : config(std::move(c)),
          log(l),
          worker(config.redis, l, "directory"),
          request(config.redis, l, "directory requests") {}

    std::string Key(const std::string& kind, const std::string& rest = {}) const {
        return config.keyPrefix + kind + (rest.empty() ? "" : ":" + rest);
    }
    std::string RoomKey(const std::string& version, const std::string& name) const {
        return Key("room", version + ":" + name);
    }
    std::string Ttl() const { return std::to_string(static_cast<long long>(config.ttl * 1000)); }

    void Log(proto::LogLevel level, const std::string& text) const {
        if (log) log(level, text);
    }

    void Run();
    void Renew();
    void Refresh();
};

void RedisDirectory::Impl::Run() {
    double nextRenew = 0;
    double nextRefresh = 0;
    while (true) {
        {
            std::unique_lock lock(wakeMutex);
            wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping; });
            if (stopping) return;
        }
        const double now = Now();
        const bool wasUp = worker.Connected();
        if (!worker.Ensure(now)) {
            connected = false;
            continue;
        }
        if (!wasUp) {
            // Redis may have restarted empty: publish everything again.
            std::lock_guard lock(stateMutex);
            republishAll = true;
        }
        {
            std::lock_guard lock(requestMutex);
            request.Ensure(now);
        }
        bool due = now >= nextRenew;
        {
            std::lock_guard lock(stateMutex);
            due = due || !dirty.empty() || !removed.empty() || republishAll;
        }
        if (due) {
            Renew();
            if (now >= nextRenew) nextRenew = now + config.renewInterval;
        }
        if (worker.Connected() && now >= nextRefresh) {
            Refresh();
            nextRefresh = now + config.refreshInterval;
        }
        connected = worker.Connected();
    }
}

// Renews the node record and every room of this node (owner-checked), and applies removals.
// Renewing a room rewrites it whole, so after a Redis restart every room is back at once.
void RedisDirectory::Impl::Renew() {
    std::vector<std::vector<std::string>> commands;
    {
        std::lock_guard lock(stateMutex);
        const std::string nodeKey = Key("node", config.nodeId);
        if (withdrawn) {
            commands.push_back({"DEL", nodeKey});
            commands.push_back({"SREM", Key("nodes"), config.nodeId});
        }
        // Rewritten whole, so a version nobody plays any more leaves the record; in one
        // transaction, so no other node ever reads it half-written.
        if (!withdrawn) {
            commands.push_back({"MULTI"});
            commands.push_back({"DEL", nodeKey});
            std::vector<std::string> hset{
                "HSET", nodeKey, "address", config.publicAddress, "rooms", std::to_string(roomCount)};
            for (const auto& [version, count] : players) {
                hset.push_back("players:" + version);
                hset.push_back(std::to_string(count));
            }
            commands.push_back(std::move(hset));
            commands.push_back({"PEXPIRE", nodeKey, Ttl()});
            commands.push_back({"SADD", Key("nodes"), config.nodeId});
            commands.push_back({"EXEC"});
        }
        for (const auto& [key, room] : ownRooms) {
            commands.push_back({"EVAL", kPublishScript, "2", RoomKey(key.first, key.second),
                                Key("rooms", key.first), config.nodeId,
                                EncodeRecord(config.nodeId, room.address, room.info), Ttl(), key.second});
        }
        for (const auto& key : removed) {
            commands.push_back({"EVAL", kRemoveScript, "2", RoomKey(key.first, key.second),
                                Key("rooms", key.first), config.nodeId, key.second});
        }
        dirty.clear();
        removed.clear();
        republishAll = false;
    }
    if (!worker.Pipeline(Views(commands))) {
        std::lock_guard lock(stateMutex);
        republishAll = true;
    }
}

void RedisDirectory::Impl::Refresh() {
    auto ids = worker.Command({"SMEMBERS", Key("nodes")});
    if (!ids || ids->kind != RedisReply::Kind::Array) return;
    std::vector<std::string> nodeIds;
    std::vector<std::vector<std::string>> gets;
    for (const auto& id : ids->items) {
        if (!id) continue;
        nodeIds.push_back(*id);
        gets.push_back({"HGETALL", Key("node", *id)});
    }
    std::vector<ClusterNode> liveNodes;
    if (!gets.empty()) {
        auto replies = worker.Pipeline(Views(gets));
        if (!replies) return;
        for (size_t i = 0; i < replies->size(); ++i) {
            const RedisReply& r = (*replies)[i];
            ClusterNode node;
            node.id = nodeIds[i];
            for (size_t f = 0; f + 1 < r.items.size(); f += 2) {
                if (!r.items[f] || !r.items[f + 1]) continue;
                const std::string& field = *r.items[f];
                const std::string& value = *r.items[f + 1];
                if (field == "address") {
                    node.address = value;
                } else if (field == "rooms") {
                    node.rooms = std::atoi(value.c_str());
                } else if (field.rfind("players:", 0) == 0) {
                    const int32_t n = std::atoi(value.c_str());
                    node.playersByVersion[field.substr(8)] = n;
                    node.players += n;
                }
            }
            if (node.address.empty()) {
                worker.Command({"SREM", Key("nodes"), nodeIds[i]});  // expired: the node is gone
                continue;
            }
            liveNodes.push_back(std::move(node));
        }
    }
    std::sort(liveNodes.begin(), liveNodes.end(), [](const ClusterNode& a, const ClusterNode& b) {
        return std::tie(a.players, a.rooms, a.id) < std::tie(b.players, b.rooms, b.id);
    });

    std::set<std::string> versions;
    {
        std::lock_guard lock(stateMutex);
        versions = watched;
    }
    std::map<std::string, std::vector<ClusterRoom>> lists;
    for (const std::string& version : versions) {
        auto names = worker.Command({"SMEMBERS", Key("rooms", version)});
        if (!names || names->kind != RedisReply::Kind::Array) return;
        std::vector<std::string> keys{"MGET"};
        std::vector<std::string> roomNames;
        for (const auto& n : names->items) {
            if (!n) continue;
            roomNames.push_back(*n);
            keys.push_back(RoomKey(version, *n));
        }
        auto& list = lists[version];
        if (roomNames.empty()) continue;
        auto values = worker.Command(Args(keys.begin(), keys.end()));
        if (!values || values->items.size() != roomNames.size()) return;
        for (size_t i = 0; i < roomNames.size(); ++i) {
            if (!values->items[i]) {
                worker.Command({"SREM", Key("rooms", version), roomNames[i]});  // expired with its node
                continue;
            }
            if (auto room = DecodeRecord(*values->items[i])) list.push_back(std::move(*room));
        }
    }
    std::lock_guard lock(snapshotMutex);
    nodes = std::move(liveNodes);
    for (auto& [version, list] : lists) rooms[version] = std::move(list);
    refreshedAt = Now();
}

RedisDirectory::RedisDirectory(DirectoryConfig config, proto::LogSink log) {
    if (config.nodeId.empty()) config.nodeId = RandomHex(8);
    impl_ = std::make_unique<Impl>(std::move(config), std::move(log));
    // A node that starts knows its cluster before its first player does.
    const double now = Now();
    impl_->connected = impl_->worker.Ensure(now) && impl_->request.Ensure(now);
    impl_->thread = std::thread([this] { impl_->Run(); });
}

RedisDirectory::~RedisDirectory() {
    {
        std::lock_guard lock(impl_->wakeMutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

const std::string& RedisDirectory::NodeId() const {
    return impl_->config.nodeId;
}

const std::string& RedisDirectory::PublicAddress() const {
    return impl_->config.publicAddress;
}

bool RedisDirectory::Connected() const {
    return impl_->connected;
}

double RedisDirectory::SnapshotAge() const {
    return Now() - impl_->refreshedAt;
}

void RedisDirectory::Withdraw() {
    {
        std::lock_guard lock(impl_->stateMutex);
        if (impl_->withdrawn) return;
        impl_->withdrawn = true;
        for (const auto& [key, room] : impl_->ownRooms) impl_->removed.insert(key);
        impl_->ownRooms.clear();
        impl_->dirty.clear();
        impl_->republishAll = true;  // due at once
    }
    impl_->wake.notify_all();
}

void RedisDirectory::SetLoad(int32_t rooms, const std::map<std::string, int32_t>& playersByVersion) {
    std::lock_guard lock(impl_->stateMutex);
    impl_->roomCount = rooms;
    impl_->players = playersByVersion;
}

void RedisDirectory::PublishRoom(const std::string& version, const proto::RoomInfo& info,
                                 const std::string& address) {
    std::lock_guard lock(impl_->stateMutex);
    if (impl_->withdrawn) return;
    const auto key = std::make_pair(version, info.name);
    impl_->ownRooms[key] = Impl::OwnRoom{info, address};
    impl_->removed.erase(key);
    impl_->dirty.insert(key);
    impl_->watched.insert(version);
}

void RedisDirectory::RemoveRoom(const std::string& version, const std::string& name) {
    std::lock_guard lock(impl_->stateMutex);
    const auto key = std::make_pair(version, name);
    impl_->ownRooms.erase(key);
    impl_->dirty.erase(key);
    impl_->removed.insert(key);
}

ClaimResult RedisDirectory::ClaimRoom(const std::string& version, const std::string& name,
                                      ClusterRoom* holder, const std::string& address,
                                      const std::string& forNode) {
    Impl& m = *impl_;
    if (!m.connected) return ClaimResult::Unavailable;
    std::lock_guard lock(m.requestMutex);
    const std::string key = m.RoomKey(version, name);
    const std::string owner = (forNode.empty() ? m.config.nodeId : forNode) + "\n";
    const std::string claim = owner + (address.empty() ? m.config.publicAddress : address) + "\n";
    auto reply = m.request.Command({"SET", key, claim, "NX", "PX", m.Ttl()});
    if (!reply || reply->IsError()) return ClaimResult::Unavailable;
    if (reply->kind == RedisReply::Kind::Status) return ClaimResult::Claimed;
    auto current = m.request.Command({"GET", key});
    if (current && current->kind == RedisReply::Kind::String) {
        // The owner's own claim (a retry after a lost answer, or made for it by the node that
        // placed the room there) still counts as its own.
        if (current->text.rfind(owner, 0) == 0) return ClaimResult::Claimed;
        if (holder) {
            const size_t a = current->text.find('\n');
            const size_t b = current->text.find('\n', a + 1);
            holder->nodeId = current->text.substr(0, a);
            if (b != std::string::npos) holder->address = current->text.substr(a + 1, b - a - 1);
            holder->info.name = name;
        }
    }
    return ClaimResult::Taken;
}

std::optional<ClusterRoom> RedisDirectory::FindRoom(const std::string& version, const std::string& name) {
    Impl& m = *impl_;
    if (!m.connected) return std::nullopt;
    std::lock_guard lock(m.requestMutex);
    auto reply = m.request.Command({"GET", m.RoomKey(version, name)});
    if (!reply || reply->kind != RedisReply::Kind::String) return std::nullopt;
    return DecodeRecord(reply->text);
}

std::string RedisDirectory::IssueToken(const std::string& payload) {
    Impl& m = *impl_;
    if (!m.connected) return {};
    std::lock_guard lock(m.requestMutex);
    const std::string token = RandomHex(16);
    const std::string ttl = std::to_string(static_cast<long long>(m.config.tokenTtl * 1000));
    auto reply = m.request.Command({"SET", m.Key("token", token), payload, "NX", "PX", ttl});
    if (!reply || reply->kind != RedisReply::Kind::Status) return {};
    return token;
}

std::optional<std::string> RedisDirectory::RedeemToken(const std::string& token) {
    Impl& m = *impl_;
    if (!m.connected || token.empty() || token.size() > 64) return std::nullopt;
    std::lock_guard lock(m.requestMutex);
    auto reply = m.request.Command({"GETDEL", m.Key("token", token)});
    if (!reply || reply->kind != RedisReply::Kind::String) return std::nullopt;
    return reply->text;
}

std::vector<ClusterRoom> RedisDirectory::Rooms(const std::string& version) {
    {
        std::lock_guard lock(impl_->stateMutex);
        impl_->watched.insert(version);
    }
    if (!impl_->connected) return {};
    std::lock_guard lock(impl_->snapshotMutex);
    auto it = impl_->rooms.find(version);
    return it == impl_->rooms.end() ? std::vector<ClusterRoom>{} : it->second;
}

std::vector<ClusterNode> RedisDirectory::Nodes() const {
    if (!impl_->connected) return {};
    std::lock_guard lock(impl_->snapshotMutex);
    return impl_->nodes;
}

}  // namespace bs::cluster
