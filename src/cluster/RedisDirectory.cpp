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
#include <unordered_map>

#include "protocol/MessageCodec.h"

namespace bs::cluster {

namespace {

using Args = std::vector<std::string_view>;
using RoomKey = std::pair<std::string, std::string>;  // (version, name)

// Writes a batch of this node's rooms and appends the changes that passed the owner check to the
// stream, as one entry. A room record is "<node id>\n<loop address>\n<encoded RoomInfo>"; only a
// record that is missing (or a claim made for this node) or this node's own is touched.
// KEYS: stream, owned:<id>, versions, then per room its key and its version's set of names.
// ARGV: node id, stream length, then per room: kind (R whole, P players, X removed), version,
// name, record, change.
constexpr const char* kPublishScript = R"(
local id = ARGV[1]
local entry = {}
local n = (#KEYS - 3) / 2
for i = 0, n - 1 do
  local key = KEYS[4 + 2 * i]
  local set = KEYS[5 + 2 * i]
  local kind = ARGV[3 + 5 * i]
  local version = ARGV[4 + 5 * i]
  local name = ARGV[5 + 5 * i]
  local v = redis.call('GET', key)
  if not v or string.sub(v, 1, string.len(id) + 1) == id .. '\n' then
    if kind == 'X' then
      if v then redis.call('DEL', key) end
      redis.call('SREM', set, name)
      redis.call('SREM', KEYS[2], version .. '\n' .. name)
    else
      redis.call('SET', key, ARGV[6 + 5 * i])
      redis.call('SADD', set, name)
      redis.call('SADD', KEYS[2], version .. '\n' .. name)
      redis.call('SADD', KEYS[3], version)
    end
    entry[#entry + 1] = kind
    entry[#entry + 1] = ARGV[7 + 5 * i]
  end
end
if #entry > 0 then redis.call('XADD', KEYS[1], 'MAXLEN', '~', ARGV[2], '*', unpack(entry)) end
return #entry / 2
)";

// The heartbeat: this node is alive for another time-to-live of Redis's clock, and every node
// whose time is up is reaped (its rooms, records and score go; the stream says G <id>).
// KEYS: alive, node:<id>. ARGV: node id, ttl in ms (negative: reap this node), prefix, stream
// length. Returns 0 when this node's record is gone (reaped, or Redis restarted): it must
// announce itself again.
constexpr const char* kHeartbeatScript = R"(
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local known = redis.call('EXISTS', KEYS[2])
redis.call('ZADD', KEYS[1], now + tonumber(ARGV[2]), ARGV[1])
local prefix = ARGV[3]
for _, dead in ipairs(redis.call('ZRANGEBYSCORE', KEYS[1], '-inf', now)) do
  redis.call('ZREM', KEYS[1], dead)
  local owned = prefix .. 'owned:' .. dead
  for _, room in ipairs(redis.call('SMEMBERS', owned)) do
    local nl = string.find(room, '\n', 1, true)
    if nl then
      local version = string.sub(room, 1, nl - 1)
      local name = string.sub(room, nl + 1)
      local key = prefix .. 'room:' .. version .. ':' .. name
      local v = redis.call('GET', key)
      if not v or string.sub(v, 1, string.len(dead) + 1) == dead .. '\n' then
        redis.call('DEL', key)
        redis.call('SREM', prefix .. 'rooms:' .. version, name)
      end
    end
  end
  redis.call('DEL', owned, prefix .. 'node:' .. dead)
  redis.call('XADD', prefix .. 'changes', 'MAXLEN', '~', ARGV[4], '*', 'G', dead)
end
return known
)";

// Rooms per publishing script call: its arguments stay far below Lua's limits.
constexpr size_t kRoomsPerBatch = 200;
// Changes read per XREAD, and rounds per poll before the worker sees to its other duties.
constexpr int kChangesPerRead = 1000;
constexpr int kReadsPerPoll = 8;
constexpr size_t kKeysPerMget = 1000;

// The views point into the strings of `commands`, which must stay alive and unchanged until the
// pipeline has been sent.
std::vector<Args> Views(const std::vector<std::vector<std::string>>& commands) {
    std::vector<Args> views;
    views.reserve(commands.size());
    for (const auto& c : commands) views.emplace_back(c.begin(), c.end());
    return views;
}

// Two digits per byte: 0xAF gives "af", so 8 bytes make a 16-character node id and 16 bytes a
// 32-character token.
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

// nullopt for a record that does not parse. A name only claimed so far (the room is being made)
// has its holder and an empty info.
uint64_t Fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return h;
}

// The id and the address must not contain a newline, since DecodeRecord splits at the first two;
// the encoded info after them may hold any byte. If encoding fails, the record ends after the
// second newline and reads like a name that is only claimed.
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
std::optional<ClusterRoom> DecodeRecord(const std::string& value) {
    const size_t a = value.find('\n');
    if (a == std::string::npos) return std::nullopt;
    const size_t b = value.find('\n', a + 1);
    if (b == std::string::npos) return std::nullopt;
    ClusterRoom room;
    room.nodeId = value.substr(0, a);
    room.address = value.substr(a + 1, b - a - 1);
    room.revision = Fnv1a(value);
    // A bare claim such as "n1\nh:1\n" has 7 bytes with a = 2 and b = 6, so nothing follows the
    // second newline and the info stays empty.
    if (b + 1 == value.size()) return room;
    const auto* data = reinterpret_cast<const uint8_t*>(value.data()) + b + 1;
    proto::Reader r(std::span<const uint8_t>(data, value.size() - b - 1));
    proto::FieldReader fields(r);
    fields(room.info);
    if (!r.Ok() || r.Remaining() != 0) return std::nullopt;
    return room;
}

// A stream entry id "<ms>-<sequence>", comparable.
std::pair<uint64_t, uint64_t> StreamId(const std::string& id) {
    char* end = nullptr;
    const uint64_t ms = std::strtoull(id.c_str(), &end, 10);
    const uint64_t seq = end && *end == '-' ? std::strtoull(end + 1, nullptr, 10) : 0;
    return {ms, seq};
}

// The changes in the stream, binary in the protocol's own encoding. Each starts with the
// number of the node it is about.
//   R: node, loop port, version, RoomInfo       (a room as it is now)
//   P: node, version, name, players, open        (only these changed)
//   X: node, version, name                       (the room is gone)
//   N: node, id, address                         (a node (re)joined the cluster)
//   L: node, rooms, [version, players]...        (its load)
//   G: the id, as text                           (reaped)
template <class Fn>
std::string Encode(Fn&& fn) {
    std::vector<uint8_t> bytes;
    proto::Writer w(bytes);
    proto::FieldWriter fields(w);
    fn(fields, w);
    return std::string(bytes.begin(), bytes.end());
}

uint16_t PortOf(const std::string& address) {
    const size_t colon = address.rfind(':');
    return colon == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(address.c_str() + colon + 1));
}

std::string HostOf(const std::string& address) {
    const size_t colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

bool SameInfo(const proto::RoomInfo& a, const proto::RoomInfo& b) {
    return a.name == b.name && a.playerCount == b.playerCount && a.maxPlayers == b.maxPlayers &&
           a.open == b.open && a.visible == b.visible && a.lobbyProperties == b.lobbyProperties;
}

// Only the players and the open flag differ: the short change says it.
bool OnlyPlayersDiffer(const proto::RoomInfo& a, const proto::RoomInfo& b) {
    return a.name == b.name && a.maxPlayers == b.maxPlayers && a.visible == b.visible &&
           a.lobbyProperties == b.lobbyProperties;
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
    bool loadChanged = true;
    bool roomCountChanged = false;  // placement reads it: it goes with the next batch of rooms
    struct OwnRoom {
        proto::RoomInfo info;
        std::string address;
        std::optional<proto::RoomInfo> written;  // what the stream last heard of it
    };
    std::map<RoomKey, OwnRoom> ownRooms;
    std::set<RoomKey> dirty;
    std::set<RoomKey> removed;
    bool republishAll = true;
    bool withdrawWanted = false;
    std::atomic<bool> withdrawn{false};

    // The worker's own.
    std::atomic<bool> announced{false};  // since the link last came up
    uint32_t number = 0;
    std::string cursor = "0-0";
    std::string publishSha, heartbeatSha;
    double beatAt = -1e18;  // the last heartbeat
    double fullReadAt = -1e18;
    bool strangerSeen = false;  // a change of a node the view does not know (viewMutex)

    // The view of the other nodes (guarded by viewMutex).
    mutable std::mutex viewMutex;
    std::map<std::string, std::map<std::string, ClusterRoom>> rooms;  // version -> name -> room
    std::map<std::string, ClusterNode> nodes;                         // by id
    std::unordered_map<uint32_t, std::string> numbers;                // node number -> id
    DirectoryStats stats;
    ChangeListener listener;
    std::atomic<double> currentAt{-1e18};  // when the view was last brought up to date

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
    std::string RoomKeyOf(const std::string& version, const std::string& name) const {
        return Key("room", version + ":" + name);
    }
    std::string Ttl() const { return std::to_string(static_cast<long long>(config.ttl * 1000)); }

    void Log(proto::LogLevel level, const std::string& text) const {
        if (log) log(level, text);
    }

    void Run();
    bool Announce();
    bool Heartbeat(bool reapSelf = false);
    void PublishRooms();
    void PublishLoad();
    bool FullRead();
    void Poll();
    bool FellBehindTheStream();
    // Applies one change of the stream to the view (viewMutex held); the room it touched, if any.
    std::optional<RoomKey> Apply(std::string_view kind, const std::string& value);
    std::vector<std::string> NodeRecord() const;
};

std::vector<std::string> RedisDirectory::Impl::NodeRecord() const {
    std::vector<std::string> hset{"HSET",  Key("node", config.nodeId), "number", std::to_string(number),
                                  "address", config.publicAddress,       "rooms",  std::to_string(roomCount)};
    for (const auto& [version, count] : players) {
        hset.push_back("players:" + version);
        hset.push_back(std::to_string(count));
    }
    return hset;
}

// After every new link: the scripts, a new number, the node's record and its announcement, a
// heartbeat, every room again (Redis may have restarted empty), and the whole view.
bool RedisDirectory::Impl::Announce() {
    auto loaded = worker.Pipeline({{"SCRIPT", "LOAD", kPublishScript}, {"SCRIPT", "LOAD", kHeartbeatScript},
                                   {"INCR", Key("nodeseq")}});
    if (!loaded || (*loaded)[0].kind != RedisReply::Kind::String || (*loaded)[1].kind != RedisReply::Kind::String ||
        (*loaded)[2].kind != RedisReply::Kind::Integer) {
        return false;
    }
    publishSha = (*loaded)[0].text;
    heartbeatSha = (*loaded)[1].text;
    number = static_cast<uint32_t>((*loaded)[2].integer);
    if (withdrawn) return FullRead();  // it stays out until Resume, and still sees the others
    std::string announce;
    {
        std::lock_guard lock(stateMutex);
        announce = Encode([&](proto::FieldWriter& f, proto::Writer&) {
            f(number), f.Name(config.nodeId), f.Text(config.publicAddress);
        });
        const std::vector<std::vector<std::string>> record{
            {"MULTI"}, {"DEL", Key("node", config.nodeId)}, NodeRecord(), {"EXEC"}};
        if (!worker.Pipeline(Views(record))) return false;
        republishAll = true;
        loadChanged = false;
    }
    // Record, alive, then announced: a node that reads everything after the announcement
    // finds this node among the live ones, and one that reads before it gets the announcement.
    if (!Heartbeat()) return false;
    if (!worker.Command({"XADD", Key("changes"), "MAXLEN", "~", std::to_string(config.streamLength), "*", "N",
                         announce}))
        return false;
    PublishRooms();
    if (!worker.Connected()) return false;
    return FullRead();
}

bool RedisDirectory::Impl::Heartbeat(bool reapSelf) {
    beatAt = Now();
    const std::string ttl = reapSelf ? "-1" : Ttl();
    auto reply = worker.Command({"EVALSHA", heartbeatSha, "2", Key("alive"), Key("node", config.nodeId),
                                 config.nodeId, ttl, config.keyPrefix, std::to_string(config.streamLength)});
    if (!reply) return false;
    if (reply->IsError() || (reply->kind == RedisReply::Kind::Integer && reply->integer == 0 && !reapSelf)) {
        // Reaped while it was slow, or the scripts are gone with a restarted Redis: start over.
        announced = false;
        return false;
    }
    return true;
}

void RedisDirectory::Impl::PublishRooms() {
    struct Change {
        char kind;
        std::string version, name, record, change;
    };
    std::vector<Change> changes;
    {
        std::lock_guard lock(stateMutex);
        if (withdrawn) return;
        std::vector<RoomKey> keys;
        if (republishAll) {
            for (const auto& [key, room] : ownRooms) keys.push_back(key);
        } else {
            keys.assign(dirty.begin(), dirty.end());
        }
        for (const RoomKey& key : keys) {
            auto it = ownRooms.find(key);
            if (it == ownRooms.end()) continue;
            OwnRoom& room = it->second;
            Change c{'R', key.first, key.second, EncodeRecord(config.nodeId, room.address, room.info), {}};
            if (!republishAll && room.written && OnlyPlayersDiffer(*room.written, room.info)) {
                c.kind = 'P';
                c.change = Encode([&](proto::FieldWriter& f, proto::Writer&) {
                    f(number), f.Name(key.first), f.Name(key.second), f(room.info.playerCount),
                        f(room.info.open);
                });
            } else {
                c.change = Encode([&](proto::FieldWriter& f, proto::Writer&) {
                    f(number), f(static_cast<uint32_t>(PortOf(room.address))), f.Name(key.first), f(room.info);
                });
            }
            room.written = room.info;
            changes.push_back(std::move(c));
        }
        for (const RoomKey& key : removed) {
            changes.push_back({'X', key.first, key.second, {}, Encode([&](proto::FieldWriter& f, proto::Writer&) {
                                   f(number), f.Name(key.first), f.Name(key.second);
                               })});
        }
        dirty.clear();
        removed.clear();
        republishAll = false;
    }
    std::vector<std::vector<std::string>> commands;
    for (size_t from = 0; from < changes.size(); from += kRoomsPerBatch) {
        const size_t to = std::min(changes.size(), from + kRoomsPerBatch);
        std::vector<std::string> keys{Key("changes"), Key("owned", config.nodeId), Key("versions")};
        std::vector<std::string> args{config.nodeId, std::to_string(config.streamLength)};
        for (size_t i = from; i < to; ++i) {
            Change& c = changes[i];
            keys.push_back(RoomKeyOf(c.version, c.name));
            keys.push_back(Key("rooms", c.version));
            args.push_back(std::string(1, c.kind));
            args.push_back(std::move(c.version));
            args.push_back(std::move(c.name));
            args.push_back(std::move(c.record));
            args.push_back(std::move(c.change));
        }
        std::vector<std::string> command{"EVALSHA", publishSha, std::to_string(keys.size())};
        command.insert(command.end(), keys.begin(), keys.end());
        command.insert(command.end(), args.begin(), args.end());
        commands.push_back(std::move(command));
    }
    if (commands.empty()) return;
    auto replies = worker.Pipeline(Views(commands));
    const bool failed = !replies || std::any_of(replies->begin(), replies->end(),
                                                [](const RedisReply& r) { return r.IsError(); });
    {
        std::lock_guard lock(viewMutex);
        stats.batchesWritten += commands.size();
    }
    std::lock_guard lock(stateMutex);
    if (failed) {
        // Everything goes again whole once the link (or the scripts) are back.
        republishAll = true;
        for (auto& [key, room] : ownRooms) room.written.reset();
        if (replies) announced = false;
    }
}

void RedisDirectory::Impl::PublishLoad() {
    std::vector<std::vector<std::string>> commands;
    {
        std::lock_guard lock(stateMutex);
        if (withdrawn || !loadChanged) return;
        loadChanged = false;
        roomCountChanged = false;
        const std::string load = Encode([&](proto::FieldWriter& f, proto::Writer&) {
            f(number), f(roomCount), f(static_cast<uint32_t>(players.size()));
            for (const auto& [version, count] : players) f.Name(version), f(count);
        });
        commands = {{"MULTI"}, {"DEL", Key("node", config.nodeId)}, NodeRecord(), {"EXEC"},
                    {"XADD", Key("changes"), "MAXLEN", "~", std::to_string(config.streamLength), "*", "L", load}};
    }
    if (!worker.Pipeline(Views(commands))) {
        std::lock_guard lock(stateMutex);
        loadChanged = true;
    }
}

// Everything, read where the stream stands now: the changes after that point are applied over it.
bool RedisDirectory::Impl::FullRead() {
    auto last = worker.Command({"XREVRANGE", Key("changes"), "+", "-", "COUNT", "1"});
    if (!last || last->kind != RedisReply::Kind::Array) return false;
    std::string from = "0-0";
    if (!last->elements.empty() && !last->elements[0].elements.empty())
        from = last->elements[0].elements[0].text;

    auto ids = worker.Command({"ZRANGE", Key("alive"), "0", "-1"});
    if (!ids || ids->kind != RedisReply::Kind::Array) return false;
    std::map<std::string, ClusterNode> liveNodes;
    std::unordered_map<uint32_t, std::string> liveNumbers;
    std::vector<std::vector<std::string>> gets;
    std::vector<std::string> nodeIds;
    for (const auto& id : ids->items) {
        if (!id) continue;
        nodeIds.push_back(*id);
        gets.push_back({"HGETALL", Key("node", *id)});
    }
    if (!gets.empty()) {
        auto replies = worker.Pipeline(Views(gets));
        if (!replies) return false;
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
                } else if (field == "number") {
                    node.number = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
                } else if (field == "rooms") {
                    node.rooms = std::atoi(value.c_str());
                } else if (field.rfind("players:", 0) == 0) {
                    const int32_t n = std::atoi(value.c_str());
                    node.playersByVersion[field.substr(8)] = n;
                    node.players += n;
                }
            }
            if (node.address.empty()) continue;  // announcing itself right now: the stream says it
            liveNumbers[node.number] = node.id;
            liveNodes[node.id] = std::move(node);
        }
    }

    auto versions = worker.Command({"SMEMBERS", Key("versions")});
    if (!versions || versions->kind != RedisReply::Kind::Array) return false;
    std::map<std::string, std::map<std::string, ClusterRoom>> lists;
    for (const auto& version : versions->items) {
        if (!version) continue;
        auto names = worker.Command({"SMEMBERS", Key("rooms", *version)});
        if (!names || names->kind != RedisReply::Kind::Array) return false;
        auto& list = lists[*version];
        for (size_t from = 0; from < names->items.size(); from += kKeysPerMget) {
            // Reading a large cluster takes a while: the node stays alive meanwhile.
            if (!withdrawn && Now() - beatAt >= config.renewInterval && !Heartbeat()) return false;
            const size_t to = std::min(names->items.size(), from + kKeysPerMget);
            std::vector<std::string> keys{"MGET"};
            for (size_t i = from; i < to; ++i) keys.push_back(RoomKeyOf(*version, names->items[i].value_or("")));
            auto values = worker.Command(Args(keys.begin(), keys.end()));
            if (!values || values->items.size() != to - from) return false;
            for (size_t i = 0; i < to - from; ++i) {
                if (!values->items[i]) continue;
                auto room = DecodeRecord(*values->items[i]);
                if (!room || room->nodeId == config.nodeId || room->info.name.empty()) continue;
                std::string name = room->info.name;
                list[name] = std::move(*room);
            }
        }
    }
    std::lock_guard lock(viewMutex);
    rooms = std::move(lists);
    nodes = std::move(liveNodes);
    numbers = std::move(liveNumbers);
    cursor = from;
    ++stats.fullReads;
    currentAt = Now();
    fullReadAt = Now();
    strangerSeen = false;
    return true;
}

std::optional<RoomKey> RedisDirectory::Impl::Apply(std::string_view kind, const std::string& value) {
    const auto* data = reinterpret_cast<const uint8_t*>(value.data());
    if (kind == "G") {
        auto it = nodes.find(value);
        if (it != nodes.end()) {
            numbers.erase(it->second.number);
            nodes.erase(it);
        }
        std::erase_if(numbers, [&](const auto& n) { return n.second == value; });
        for (auto& [version, list] : rooms)
            std::erase_if(list, [&](const auto& r) { return r.second.nodeId == value; });
        return std::nullopt;
    }
    proto::Reader r(std::span<const uint8_t>(data, value.size()));
    proto::FieldReader f(r);
    uint32_t number = 0;
    f(number);
    if (kind == "N") {
        ClusterNode node;
        node.number = number;
        f.Name(node.id), f.Text(node.address);
        if (!r.Ok()) return std::nullopt;
        auto& known = nodes[node.id];
        if (known.number) numbers.erase(known.number);
        known.id = node.id;
        known.address = node.address;
        known.number = number;
        numbers[number] = node.id;
        return std::nullopt;
    }
    auto id = numbers.find(number);
    if (id == numbers.end()) {
        strangerSeen = true;  // the view lacks a node: only reading everything can mend it
        return std::nullopt;
    }
    const std::string& nodeId = id->second;
    if (kind == "L") {
        int32_t roomCount = 0;
        uint32_t versions = 0;
        f(roomCount), f(versions);
        ClusterNode& node = nodes[nodeId];
        node.rooms = roomCount;
        node.players = 0;
        node.playersByVersion.clear();
        for (uint32_t i = 0; i < versions && r.Ok() && i < proto::kMaxListEntries; ++i) {
            std::string version;
            int32_t count = 0;
            f.Name(version), f(count);
            node.playersByVersion[version] = count;
            node.players += count;
        }
        return std::nullopt;
    }
    if (nodeId == config.nodeId) return std::nullopt;  // this node's own rooms are its loops'
    std::string version;
    if (kind == "R") {
        uint32_t port = 0;
        ClusterRoom room;
        f(port), f.Name(version), f(room.info);
        if (!r.Ok() || room.info.name.empty()) return std::nullopt;
        room.nodeId = nodeId;
        room.address = HostOf(nodes[nodeId].address) + ":" + std::to_string(port);
        room.revision = Fnv1a(EncodeRecord(room.nodeId, room.address, room.info));
        std::string name = room.info.name;
        rooms[version][name] = std::move(room);
        return RoomKey{version, name};
    }
    std::string name;
    f.Name(version), f.Name(name);
    if (!r.Ok()) return std::nullopt;
    auto list = rooms.find(version);
    if (list == rooms.end()) return std::nullopt;
    auto room = list->second.find(name);
    if (room == list->second.end() || room->second.nodeId != nodeId) return std::nullopt;
    if (kind == "X") {
        list->second.erase(room);
    } else if (kind == "P") {
        f(room->second.info.playerCount), f(room->second.info.open);
        if (!r.Ok()) return std::nullopt;
        room->second.revision =
            Fnv1a(EncodeRecord(room->second.nodeId, room->second.address, room->second.info));
    } else {
        return std::nullopt;
    }
    return RoomKey{version, name};
}

// True when the stream has been trimmed past the changes this node has read: its oldest entry
// is newer than the last one read. Asked only while the node reads whole pages (it is behind).
bool RedisDirectory::Impl::FellBehindTheStream() {
    auto replies = worker.Pipeline({{"XLEN", Key("changes")}, {"XRANGE", Key("changes"), "-", "+", "COUNT", "1"}});
    if (!replies || (*replies)[0].integer < static_cast<long long>(config.streamLength)) return false;
    const RedisReply& first = (*replies)[1];
    if (first.elements.empty() || first.elements[0].elements.empty()) return false;
    std::string read;
    {
        std::lock_guard lock(viewMutex);
        read = cursor;
    }
    return StreamId(first.elements[0].elements[0].text) > StreamId(read);
}

void RedisDirectory::Impl::Poll() {
    for (int round = 0; round < kReadsPerPoll; ++round) {
        std::string from;
        {
            std::lock_guard lock(viewMutex);
            from = cursor;
        }
        auto reply = worker.Command(
            {"XREAD", "COUNT", std::to_string(kChangesPerRead), "STREAMS", Key("changes"), from});
        if (reply && reply->kind == RedisReply::Kind::Nil) currentAt = Now();  // nothing new
        if (!reply || reply->kind != RedisReply::Kind::Array || reply->elements.empty()) return;
        if (reply->elements[0].elements.size() < 2) return;
        const RedisReply& entries = reply->elements[0].elements[1];
        std::vector<RoomKey> touched;
        ChangeListener notify;
        {
            std::lock_guard lock(viewMutex);
            for (const RedisReply& entry : entries.elements) {
                if (entry.elements.size() < 2) continue;
                const auto& fields = entry.elements[1].items;
                for (size_t i = 0; i + 1 < fields.size(); i += 2) {
                    if (!fields[i] || !fields[i + 1]) continue;
                    ++stats.changesRead;
                    if (auto key = Apply(*fields[i], *fields[i + 1])) touched.push_back(std::move(*key));
                }
                cursor = entry.elements[0].text;
            }
            notify = listener;
        }
        if (notify) {
            for (const auto& [version, name] : touched) notify(version, name);
        }
        bool stranger = false;
        {
            std::lock_guard lock(viewMutex);
            stranger = strangerSeen;
        }
        if (stranger && Now() - fullReadAt >= config.ttl) {
            Log(proto::LogLevel::Info, "directory: a change of a node it does not know, reading everything again");
            FullRead();
            return;
        }
        if (entries.elements.size() < static_cast<size_t>(kChangesPerRead)) {
            currentAt = Now();
            return;
        }
        if (FellBehindTheStream()) {
            // What this node has not read yet is partly trimmed away: only reading everything
            // makes the view whole again.
            Log(proto::LogLevel::Info, "directory: fell behind the change stream, reading everything again");
            FullRead();
            return;
        }
    }
}

void RedisDirectory::Impl::Run() {
    double nextBeat = 0, nextPublish = 0, nextLoad = 0, nextPoll = 0, loadAt = -1e18;
    while (true) {
        {
            std::unique_lock lock(wakeMutex);
            wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping; });
            if (stopping) return;
        }
        const double now = Now();
        if (!worker.Connected()) announced = false;
        if (!worker.Ensure(now)) {
            connected = false;
            continue;
        }
        {
            std::lock_guard lock(requestMutex);
            request.Ensure(now);
        }
        bool withdraw = false;
        {
            std::lock_guard lock(stateMutex);
            withdraw = withdrawWanted;
            withdrawWanted = false;
        }
        if (withdraw && announced) Heartbeat(true);
        if (!announced) {
            announced = Announce();
            connected = announced && worker.Connected();
            if (!announced) continue;
            nextBeat = now + config.renewInterval;
            nextPoll = now + config.pollInterval;
        }
        if (!withdrawn && now >= nextBeat) {
            if (!Heartbeat()) continue;
            nextBeat = now + config.renewInterval;
        }
        if (now >= nextPublish) {
            PublishRooms();
            nextPublish = now + config.publishInterval;
        }
        bool roomsCounted = false;
        {
            std::lock_guard lock(stateMutex);
            roomsCounted = roomCountChanged;
        }
        // Players change with every join, so their counts go once a heartbeat; the number of
        // rooms, which placing a room reads, goes with the rooms.
        if (now >= nextLoad || (roomsCounted && now >= loadAt + config.publishInterval)) {
            PublishLoad();
            loadAt = now;
            nextLoad = now + config.renewInterval;
        }
        if (now >= nextPoll) {
            Poll();
            nextPoll = now + config.pollInterval;
        }
        connected = worker.Connected() && announced;
    }
}

RedisDirectory::RedisDirectory(DirectoryConfig config, proto::LogSink log) {
    if (config.nodeId.empty()) config.nodeId = RandomHex(8);
    impl_ = std::make_unique<Impl>(std::move(config), std::move(log));
    // A node that starts knows its cluster before its first player does.
    const double now = Now();
    if (impl_->worker.Ensure(now) && impl_->request.Ensure(now)) impl_->announced = impl_->Announce();
    impl_->connected = impl_->announced && impl_->worker.Connected();
    impl_->thread = std::thread([this] { impl_->Run(); });
}

RedisDirectory::~RedisDirectory() {
    {
        // Setting the flag under the mutex means the worker cannot miss it between testing the
        // predicate and going to sleep. The join then waits for any Redis call in progress, so
        // impl_ is not freed under the thread.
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
    return Now() - impl_->currentAt;
}

void RedisDirectory::SetLoad(int32_t rooms, const std::map<std::string, int32_t>& playersByVersion) {
    std::lock_guard lock(impl_->stateMutex);
    if (impl_->roomCount == rooms && impl_->players == playersByVersion) return;
    if (impl_->roomCount != rooms) impl_->roomCountChanged = true;
    impl_->roomCount = rooms;
    impl_->players = playersByVersion;
    impl_->loadChanged = true;
}

void RedisDirectory::PublishRoom(const std::string& version, const proto::RoomInfo& info,
                                 const std::string& address) {
    std::lock_guard lock(impl_->stateMutex);
    const auto key = std::make_pair(version, info.name);
    Impl::OwnRoom& room = impl_->ownRooms[key];
    if (room.written && SameInfo(*room.written, info) && room.address == address) {
        impl_->dirty.erase(key);
        impl_->removed.erase(key);
        return;  // back to what the stream last heard
    }
    if (room.address != address) room.written.reset();
    room.info = info;
    room.address = address;
    impl_->removed.erase(key);
    impl_->dirty.insert(key);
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
    const std::string key = m.RoomKeyOf(version, name);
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
    auto reply = m.request.Command({"GET", m.RoomKeyOf(version, name)});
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
    // With NX a token that already exists gives nil and is refused like an error, so one payload
    // never replaces another.
    if (!reply || reply->kind != RedisReply::Kind::Status) return {};
    return token;
}

std::optional<std::string> RedisDirectory::RedeemToken(const std::string& token) {
    Impl& m = *impl_;
    if (!m.connected || token.empty() || token.size() > 64) return std::nullopt;
    std::lock_guard lock(m.requestMutex);
    // GETDEL reads and deletes in one step, so of two loops redeeming the same token only one gets
    // the payload.
    auto reply = m.request.Command({"GETDEL", m.Key("token", token)});
    if (!reply || reply->kind != RedisReply::Kind::String) return std::nullopt;
    return reply->text;
}

std::vector<ClusterRoom> RedisDirectory::Rooms(const std::string& version) const {
    if (!impl_->connected) return {};
    std::lock_guard lock(impl_->viewMutex);
    std::vector<ClusterRoom> out;
    auto it = impl_->rooms.find(version);
    if (it == impl_->rooms.end()) return out;
    out.reserve(it->second.size());
    for (const auto& [name, room] : it->second) out.push_back(room);
    return out;
}

std::optional<ClusterRoom> RedisDirectory::ListedRoom(const std::string& version, const std::string& name) const {
    if (!impl_->connected) return std::nullopt;
    std::lock_guard lock(impl_->viewMutex);
    auto it = impl_->rooms.find(version);
    if (it == impl_->rooms.end()) return std::nullopt;
    auto room = it->second.find(name);
    if (room == it->second.end()) return std::nullopt;
    return room->second;
}

size_t RedisDirectory::RoomCount(const std::string& version) const {
    if (!impl_->connected) return 0;
    std::lock_guard lock(impl_->viewMutex);
    auto it = impl_->rooms.find(version);
    return it == impl_->rooms.end() ? 0 : it->second.size();
}

std::vector<ClusterNode> RedisDirectory::Nodes() const {
    if (!impl_->connected) return {};
    std::vector<ClusterNode> out;
    {
        std::lock_guard lock(impl_->viewMutex);
        for (const auto& [id, node] : impl_->nodes) {
            if (!node.address.empty()) out.push_back(node);
        }
    }
    std::sort(out.begin(), out.end(), [](const ClusterNode& a, const ClusterNode& b) {
        return std::tie(a.players, a.rooms, a.id) < std::tie(b.players, b.rooms, b.id);
    });
    return out;
}

void RedisDirectory::OnChange(ChangeListener listener) {
    std::lock_guard lock(impl_->viewMutex);
    impl_->listener = std::move(listener);
}

void RedisDirectory::Withdraw() {
    std::lock_guard lock(impl_->stateMutex);
    if (impl_->withdrawn) return;
    impl_->withdrawn = true;
    impl_->withdrawWanted = true;
}

void RedisDirectory::Resume() {
    std::lock_guard lock(impl_->stateMutex);
    if (!impl_->withdrawn) return;
    impl_->withdrawn = false;
    impl_->withdrawWanted = false;
    impl_->announced = false;  // announces itself and every room again
}

bool RedisDirectory::Withdrawn() const {
    return impl_->withdrawn;
}

DirectoryStats RedisDirectory::Stats() const {
    std::lock_guard lock(impl_->viewMutex);
    DirectoryStats stats = impl_->stats;
    return stats;
}

}  // namespace bs::cluster
