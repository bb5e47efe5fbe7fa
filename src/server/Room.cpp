/*
 * Keeps one room's state: its members and master, its networked objects, the messages replayed to
 * late joiners, and the log of what a seat was sent. Members get rising actor numbers, and objects
 * and replay entries refer to them by that number. Removing a member touches neither objects nor
 * replay, so the caller clears those through ObjectsLeavingWith, RemoveObject, ForgetView and
 * ForgetCallsOf, and picks a new master with PromoteLowestActor.
 */
#include "server/Room.h"

#include <algorithm>

namespace bs::server {

Room::Room(std::string name, proto::RoomOptions options)
    : name_(std::move(name)), options_(std::move(options)) {
    if (options_.maxPlayers == 0) options_.maxPlayers = proto::kMaxPlayersPerRoom;
}

// Header and bytes share one allocation, the bytes starting right behind the Block. The count
// starts at one user, and the destructor that brings it to zero frees the block.
SentMessage::SentMessage(std::span<const uint8_t> bytes, double at)
    : block_(static_cast<Block*>(::operator new(sizeof(Block) + bytes.size()))) {
    *block_ = Block{at, 1, static_cast<uint32_t>(bytes.size())};
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(block_ + 1));
}

SentMessage::~SentMessage() {
    if (block_ && --block_->users == 0) ::operator delete(block_);
}

std::span<const uint8_t> SentMessage::Bytes() const {
    if (!block_) return {};
    return {reinterpret_cast<const uint8_t*>(block_ + 1), block_->size};
}

void SentLog::push_back(Entry entry) {
    // Capacity starts at 8 and doubles, so it stays a power of two; the index masks here and in
    // pop_front depend on that.
    if (count_ == ring_.size()) Resize(std::max<size_t>(8, ring_.size() * 2));
    ring_[(head_ + count_) & (ring_.size() - 1)] = std::move(entry);
    ++count_;
}

// The log must not be empty. Clearing the slot lets go of its message now, not when the slot is
// next overwritten. Shrinking waits for a quarter full (8 of 32 goes to 16), which leaves the
// smaller ring half free, so the next push does not grow it again.
void SentLog::pop_front() {
    ring_[head_] = {};
    head_ = (head_ + 1) & (ring_.size() - 1);
    --count_;
    // A seat that was sent a burst once (a joiner's replay) does not keep its room for good.
    if (count_ == 0)
        ring_ = {}, head_ = 0;
    else if (ring_.size() > 8 && count_ <= ring_.size() / 4)
        Resize(ring_.size() / 2);
}

// Unrolls the ring so the oldest entry lands at index 0. The capacity must be a power of two and
// hold at least count_ entries.
void SentLog::Resize(size_t capacity) {
    std::vector<Entry> ring(capacity);
    for (size_t i = 0; i < count_; ++i) ring[i] = std::move(ring_[(head_ + i) & (ring_.size() - 1)]);
    ring_ = std::move(ring);
    head_ = 0;
}

// Seats held for lost connections still count, as they stay in members_. A room that has used up
// its actor numbers stays full even when members leave.
bool Room::IsFull() const {
    return static_cast<int32_t>(members_.size()) >= options_.maxPlayers ||
           nextActor_ > proto::kMaxActorNumber;
}

// Returns 0 when the actor numbers have run out. Does not look at maxPlayers; that is for the
// caller to check through IsFull.
int32_t Room::AddMember(Peer* peer, bool bot) {
    if (nextActor_ > proto::kMaxActorNumber) return 0;
    int32_t actor = nextActor_++;
    members_.push_back(Member{actor, peer, bot});
    if (master_ == 0) master_ = actor;
    return actor;
}

// Picks the bot that joined last, and only when the room is at its player limit. Gives nullptr
// once actor numbers have run out, since removing a bot would not let anyone in then.
const Member* Room::BotToMakeWay() const {
    if (static_cast<int32_t>(members_.size()) < options_.maxPlayers || members_.size() < 2 ||
        nextActor_ > proto::kMaxActorNumber)
        return nullptr;
    // Members stay in join order.
    auto newest = std::find_if(members_.rbegin(), members_.rend(), [](const Member& m) { return m.bot; });
    return newest == members_.rend() ? nullptr : &*newest;
}

void Room::RemoveMember(int32_t actor) {
    std::erase_if(members_, [&](const Member& m) { return m.actor == actor; });
    // No successor is chosen here: the room has no master until PromoteLowestActor runs or a new
    // member joins.
    if (master_ == actor) master_ = 0;
}

const Member* Room::FindMember(int32_t actor) const {
    for (const Member& m : members_) {
        if (m.actor == actor) return &m;
    }
    return nullptr;
}

Member* Room::FindMember(int32_t actor) {
    for (Member& m : members_) {
        if (m.actor == actor) return &m;
    }
    return nullptr;
}

// Passes over members without a peer, whose seats are held: with 2 away and 5 and 7 connected, 5
// becomes master. Returns 0 when nobody is connected; OnRejoin then promotes again.
int32_t Room::PromoteLowestActor() {
    master_ = 0;
    for (const Member& m : members_) {
        if (m.peer && (master_ == 0 || m.actor < master_)) master_ = m.actor;
    }
    return master_;
}

// Ids below kFirstDynamicViewId and room objects follow whoever is master now, so they change
// owner without any update here. 0 means no owner or an unknown id.
int32_t Room::OwnerOf(int32_t viewId) const {
    if (viewId <= 0) return 0;
    if (viewId < proto::kFirstDynamicViewId) return master_;
    auto it = Find(viewId);
    if (it == objects_.end()) return 0;
    return it->roomObject ? master_ : it->creator;
}

// Relies on objects_ being sorted by viewId, which AddObject keeps up by inserting at the lower
// bound.
std::vector<Room::NetObject>::const_iterator Room::Find(int32_t viewId) const {
    auto it = std::lower_bound(objects_.begin(), objects_.end(), viewId,
                               [](const NetObject& o, int32_t id) { return o.viewId < id; });
    return it != objects_.end() && it->viewId == viewId ? it : objects_.end();
}

bool Room::HasObject(int32_t viewId) const {
    if (viewId <= 0) return false;
    return viewId < proto::kFirstDynamicViewId || Find(viewId) != objects_.end();
}

namespace {
// Enough for every block, bolt and puddle a busy stage clears at once.
constexpr size_t kRemovedRemembered = 2048;
}  // namespace

void Room::AddObject(int32_t viewId, int32_t creator, bool roomObject) {
    auto it = std::lower_bound(objects_.begin(), objects_.end(), viewId,
                               [](const NetObject& o, int32_t id) { return o.viewId < id; });
    if (it != objects_.end() && it->viewId == viewId)
        *it = NetObject{viewId, creator, roomObject};
    else
        objects_.insert(it, NetObject{viewId, creator, roomObject});
    if (removed_.erase(viewId)) {
        // The id is in use again.
        auto old = std::find(removedInOrder_.begin() + static_cast<ptrdiff_t>(removedFrom_), removedInOrder_.end(),
                             viewId);
        if (old != removedInOrder_.end()) removedInOrder_.erase(old);
    }
}

void Room::RemoveObject(int32_t viewId) {
    auto it = Find(viewId);
    if (it == objects_.end()) return;
    objects_.erase(it);
    removed_.insert(viewId);
    removedInOrder_.push_back(viewId);
    if (removedInOrder_.size() - removedFrom_ > kRemovedRemembered) {
        removed_.erase(removedInOrder_[removedFrom_++]);
        // Forgotten ids are cut off once they fill half the list, so with 2048 remembered the
        // entries move about once in 2048 removals, not on each one.
        if (removedFrom_ * 2 >= removedInOrder_.size()) {
            removedInOrder_.erase(removedInOrder_.begin(), removedInOrder_.begin() + static_cast<ptrdiff_t>(removedFrom_));
            removedFrom_ = 0;
        }
    }
}

std::vector<int32_t> Room::ObjectsLeavingWith(int32_t actor) const {
    std::vector<int32_t> ids;
    // Creation order is id order within one creator's range; others see them go in that order.
    for (const NetObject& o : objects_) {
        if (o.creator == actor && !o.roomObject) ids.push_back(o.viewId);
    }
    return ids;
}

// Every removal from replay_ has to go through here, or the total and per-sender byte counts drift
// from what is kept. Sender 0 has no share of its own and counts in the total alone.
template <class Pred>
void Room::Erase(Pred drop) {
    std::erase_if(replay_, [&](const ReplayEntry& e) {
        if (!drop(e)) return false;
        replayBytes_ -= e.message.size();
        if (e.sender != 0 && (replayBytesOf_[e.sender] -= e.message.size()) == 0)
            replayBytesOf_.erase(e.sender);
        return true;
    });
}

// Both limits are checked before anything is erased, so a refused entry leaves the older calls in
// place. Bytes about to be replaced count as free: with 900 kept, 200 of them replaced and 250
// new, 950 is held against the total.
Room::Kept Room::Remember(ReplayEntry entry, ReplayBudget budget, const std::set<std::string>* replaces) {
    auto replaced = [&](const ReplayEntry& e) {
        // Only the sender's own: a call from anyone else (a forged one, say) must not wipe them out.
        return replaces && e.kind == Replay::Call && e.sender == entry.sender && e.viewId == entry.viewId &&
               replaces->contains(e.method);
    };
    size_t freed = 0;
    for (const ReplayEntry& e : replay_) {
        if (replaced(e)) freed += e.message.size();
    }
    const size_t size = entry.message.size();
    if (replayBytes_ - freed + size > budget.total) return Kept::Full;
    if (entry.sender != 0) {
        auto it = replayBytesOf_.find(entry.sender);
        const size_t mine = it == replayBytesOf_.end() ? 0 : it->second;
        // Cannot underflow: what is freed belongs to this same sender, so it is part of mine.
        if (mine - freed + size > budget.share) return Kept::OverShare;
    }
    // Must come before the move below, because the predicate still reads entry.
    if (freed > 0) Erase(replaced);
    replayBytes_ += size;
    if (entry.sender != 0) replayBytesOf_[entry.sender] += size;
    replay_.push_back(std::move(entry));
    return Kept::Yes;
}

void Room::ForgetView(int32_t viewId) {
    Erase([&](const ReplayEntry& e) { return e.viewId == viewId; });
}

void Room::ForgetCallsOf(int32_t sender) {
    Erase([&](const ReplayEntry& e) { return e.kind == Replay::Call && e.sender == sender; });
}

proto::RoomInfo Room::Info() const {
    proto::RoomInfo info;
    info.name = name_;
    info.playerCount = static_cast<int32_t>(members_.size());
    info.maxPlayers = options_.maxPlayers;
    info.open = options_.open;
    info.visible = options_.visible;
    info.lobbyProperties = LobbyProperties();
    return info;
}

proto::PropertyTable Room::LobbyProperties() const {
    proto::PropertyTable listed;
    // A listed key with no property set is left out.
    for (const std::string& key : options_.lobbyKeys) {
        if (const proto::Value* v = options_.properties.Find(key)) listed.Set(key, *v);
    }
    return listed;
}

bool Room::IsLobbyKey(const std::string& key) const {
    return std::find(options_.lobbyKeys.begin(), options_.lobbyKeys.end(), key) != options_.lobbyKeys.end();
}

}  // namespace bs::server
