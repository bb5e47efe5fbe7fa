#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <unordered_map>

#include "server/RoomDirectory.h"

namespace bs::server {

namespace {

// The listing means nothing until live is set, so readers of listings test live first.
struct Entry {
    LoopId loop = 0;
    bool live = false;  // published at least once; a claim only until then
    double claimedAt = 0;
    Listing listing;
};

struct VersionRooms {
    std::map<std::string, Entry> rooms;
    int players = 0;
};

// A LoopId is the index of its entry in the loops vector; entries are only ever appended, so ids
// stay valid.
struct LoopState {
    LoopAddress address;
    size_t rooms = 0;  // claims included, so a burst of creations spreads before any is published
    size_t players = 0;
    bool accepting = true;
};

struct Token {
    HandOverGrant grant;
    double issuedAt = 0;
};

// Tokens and claims in the order they were made, so expiry looks at the expired ones only: it
// runs under the lock every loop shares.
struct Issued {
    double at = 0;
    std::string key;      // the token, or the claimed room's name
    std::string version;  // of a claim
};

}  // namespace

struct InMemoryDirectory::State {
    mutable std::mutex lock;
    std::vector<LoopState> loops;
    std::map<std::string, VersionRooms> versions;
    std::unordered_map<std::string, Token> tokens;
    std::deque<Issued> tokensInOrder;
    std::deque<Issued> claimsInOrder;
    uint64_t nextRevision = 1;
    std::random_device entropy;

    // Gives back the room that Claim counted, under the same bounds check. The caller must already
    // hold the lock, which cannot be taken twice, and its iterator is dead afterwards.
    void Drop(std::map<std::string, Entry>& rooms, std::map<std::string, Entry>::iterator it) {
        if (it->second.loop < loops.size()) --loops[it->second.loop].rooms;
        rooms.erase(it);
    }
};

InMemoryDirectory::InMemoryDirectory() : state_(std::make_unique<State>()) {}

InMemoryDirectory::~InMemoryDirectory() = default;

LoopId InMemoryDirectory::AddLoop(LoopAddress address) {
    std::lock_guard g(state_->lock);
    state_->loops.push_back(LoopState{std::move(address)});
    return static_cast<LoopId>(state_->loops.size() - 1);
}

bool InMemoryDirectory::RoomsLiveElsewhere() const {
    std::lock_guard g(state_->lock);
    return state_->loops.size() > 1;
}

LoopAddress InMemoryDirectory::AddressOf(LoopId loop) const {
    std::lock_guard g(state_->lock);
    return loop < state_->loops.size() ? state_->loops[loop].address : LoopAddress{};
}

void InMemoryDirectory::ReportLoad(LoopId loop, size_t players, bool accepting) {
    std::lock_guard g(state_->lock);
    if (loop >= state_->loops.size()) return;
    state_->loops[loop].players = players;
    state_->loops[loop].accepting = accepting;
}

std::optional<LoopId> InMemoryDirectory::PlaceRoom(LoopId asking) {
    std::lock_guard g(state_->lock);
    std::optional<LoopId> best;
    for (LoopId i = 0; i < state_->loops.size(); ++i) {
        const LoopState& l = state_->loops[i];
        if (!l.accepting) continue;
        const bool fewer = !best || l.rooms < state_->loops[*best].rooms;
        const bool tieGoesHome = best && l.rooms == state_->loops[*best].rooms && i == asking;
        if (fewer || tieGoesHome) best = i;
    }
    // The asking loop keeps the room while it holds at most a sixteenth more than the loop with
    // the fewest: in a storm of clients that came straight to their loops, counts that differ by
    // a few rooms send nobody on a detour, and the loops stay within a few percent of each other.
    if (best && *best != asking && asking < state_->loops.size()) {
        const LoopState& home = state_->loops[asking];
        const size_t fewest = state_->loops[*best].rooms;
        if (home.accepting && home.rooms <= fewest + fewest / 16) best = asking;
    }
    return best;
}

bool InMemoryDirectory::Claim(const std::string& version, const std::string& name, LoopId loop, double now) {
    std::lock_guard g(state_->lock);
    auto& rooms = state_->versions[version].rooms;
    auto [it, fresh] = rooms.try_emplace(name);
    if (!fresh) return !it->second.live && it->second.loop == loop;
    it->second.loop = loop;
    it->second.claimedAt = now;
    if (loop < state_->loops.size()) ++state_->loops[loop].rooms;
    state_->claimsInOrder.push_back(Issued{now, name, version});
    return true;
}

// Finds bare claims too, so a name is already located before its room is published. Looking up
// with find keeps unknown versions from gaining an entry.
std::optional<LoopId> InMemoryDirectory::Locate(const std::string& version, const std::string& name) const {
    std::lock_guard g(state_->lock);
    auto v = state_->versions.find(version);
    if (v == state_->versions.end()) return std::nullopt;
    auto it = v->second.rooms.find(name);
    if (it == v->second.rooms.end()) return std::nullopt;
    return it->second.loop;
}

void InMemoryDirectory::Publish(const std::string& version, LoopId loop, const proto::RoomInfo& info,
                                bool joinable) {
    std::lock_guard g(state_->lock);
    auto& rooms = state_->versions[version].rooms;
    auto it = rooms.find(info.name);
    // A room is published only by the loop that claimed its name.
    if (it == rooms.end() || it->second.loop != loop) return;
    Entry& e = it->second;
    e.live = true;
    // Revisions come from one counter for all versions and rise with each publication, even an
    // unchanged one. A room removed and made again under the same name thus never repeats an old
    // revision.
    e.listing = Listing{loop, info, joinable, state_->nextRevision++};
}

void InMemoryDirectory::Remove(const std::string& version, const std::string& name, LoopId loop) {
    std::lock_guard g(state_->lock);
    auto v = state_->versions.find(version);
    if (v == state_->versions.end()) return;
    auto it = v->second.rooms.find(name);
    // Another loop's request leaves the room alone; the owner's also withdraws a claim not yet
    // published.
    if (it != v->second.rooms.end() && it->second.loop == loop) state_->Drop(v->second.rooms, it);
}

std::vector<Listing> InMemoryDirectory::Listings(const std::string& version) const {
    std::lock_guard g(state_->lock);
    std::vector<Listing> out;
    auto v = state_->versions.find(version);
    if (v == state_->versions.end()) return out;
    for (const auto& [name, e] : v->second.rooms) {
        if (e.live && e.listing.info.visible) out.push_back(e.listing);
    }
    return out;
}

// Counts the eligible rooms, then walks to the chosen one in name order. With random 7 and three
// eligible rooms, 7 % 3 = 1 picks the second.
std::optional<Listing> InMemoryDirectory::PickJoinable(const std::string& version, uint32_t random) const {
    std::lock_guard g(state_->lock);
    auto v = state_->versions.find(version);
    if (v == state_->versions.end()) return std::nullopt;
    auto eligible = [](const Entry& e) { return e.live && e.listing.info.visible && e.listing.joinable; };
    size_t count = 0;
    for (const auto& [name, e] : v->second.rooms) count += eligible(e);
    if (count == 0) return std::nullopt;
    size_t pick = random % count;
    for (const auto& [name, e] : v->second.rooms) {
        // The order of the test matters: pick goes down only at eligible rooms, so the others do
        // not use up a step.
        if (eligible(e) && pick-- == 0) return e.listing;
    }
    // Not reached, because the lock keeps the count from the first pass true during the second.
    return std::nullopt;
}

void InMemoryDirectory::CountPlayers(const std::string& version, int delta) {
    std::lock_guard g(state_->lock);
    state_->versions[version].players += delta;
}

int InMemoryDirectory::Players(const std::string& version) const {
    std::lock_guard g(state_->lock);
    auto v = state_->versions.find(version);
    return v == state_->versions.end() ? 0 : v->second.players;
}

std::string InMemoryDirectory::IssueToken(const HandOverGrant& grant, double now) {
    std::lock_guard g(state_->lock);
    // 128 bits from the system's entropy: a token cannot be guessed in the seconds it lives.
    constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = state_->entropy();
        for (int i = 0; i < 8; ++i, bits >>= 4) token += kHex[bits & 0xF];
    }
    state_->tokens[token] = Token{grant, now};
    state_->tokensInOrder.push_back(Issued{now, token, {}});
    return token;
}

std::optional<HandOverGrant> InMemoryDirectory::Redeem(const std::string& token, LoopId loop, double now) {
    std::lock_guard g(state_->lock);
    auto it = state_->tokens.find(token);
    if (it == state_->tokens.end()) return std::nullopt;
    Token t = std::move(it->second);
    // Erased before the checks, so any attempt spends the token, even one from the wrong loop or
    // too late. The grant has to be moved out first, as erasing ends the entry.
    state_->tokens.erase(it);
    // Age is tested here as well because Expire runs only when called; a token exactly at the
    // limit still counts.
    if (t.grant.loop != loop || now - t.issuedAt > proto::kHandOverSeconds) return std::nullopt;
    return t.grant;
}

void InMemoryDirectory::Expire(double now) {
    std::lock_guard g(state_->lock);
    // Loops share one clock, so the queues are in order but for what the loops made within a
    // moment of each other; an entry that outlives its time by that moment does no harm.
    auto expired = [&](const std::deque<Issued>& q) {
        return !q.empty() && now - q.front().at > proto::kHandOverSeconds;
    };
    for (; expired(state_->tokensInOrder); state_->tokensInOrder.pop_front()) {
        // A token redeemed or revoked before is gone already.
        auto it = state_->tokens.find(state_->tokensInOrder.front().key);
        if (it != state_->tokens.end() && now - it->second.issuedAt > proto::kHandOverSeconds)
            state_->tokens.erase(it);
    }
    for (; expired(state_->claimsInOrder); state_->claimsInOrder.pop_front()) {
        const Issued& c = state_->claimsInOrder.front();
        auto v = state_->versions.find(c.version);
        if (v == state_->versions.end()) continue;
        auto it = v->second.rooms.find(c.key);
        // The claim may have become a room, or lapsed and been made again since.
        if (it != v->second.rooms.end() && !it->second.live &&
            now - it->second.claimedAt > proto::kHandOverSeconds)
            state_->Drop(v->second.rooms, it);
    }
}

}  // namespace bs::server
