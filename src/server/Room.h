#pragma once
// One room of the server: its members in join order, the master client, the networked
// objects and the ordered store of what a joiner must be replayed (creations and buffered
// calls). No sockets, no messages sent from here: the core does the talking.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "protocol/Messages.h"

namespace bs::server {

struct Peer;

// A message sent to several seats at once, kept once for all of them: one allocation holding the
// bytes, when they were sent and how many seats keep them. Only the loop that owns the room
// touches it.
class SentMessage {
public:
    SentMessage() = default;
    SentMessage(std::span<const uint8_t> bytes, double at);
    SentMessage(const SentMessage& other) noexcept : block_(other.block_) {
        if (block_) ++block_->users;
    }
    SentMessage(SentMessage&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SentMessage& operator=(SentMessage other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SentMessage();
    explicit operator bool() const { return block_ != nullptr; }
    std::span<const uint8_t> Bytes() const;
    size_t Size() const { return block_ ? block_->size : 0; }
    double At() const { return block_ ? block_->at : 0; }

private:
    struct Block {
        double at;
        uint32_t users;
        uint32_t size;  // the bytes follow
    };
    Block* block_ = nullptr;
};

// What was sent to a seat lately, oldest first. A ring that takes no memory before its first
// message: every player has a seat, and a deque holds over half a kilobyte from its start.
class SentLog {
public:
    using Entry = SentMessage;
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // From the oldest (0) on.
    const Entry& operator[](size_t i) const { return ring_[(head_ + i) & (ring_.size() - 1)]; }
    const Entry& front() const { return (*this)[0]; }
    void push_back(Entry entry);
    void pop_front();

private:
    std::vector<Entry> ring_;  // its size a power of two, or empty
    size_t head_ = 0;
    size_t count_ = 0;
    void Resize(size_t capacity);
};

// What a member's seat keeps for a rejoin (see Rejoin in protocol/Messages.h).
struct Seat {
    std::string secret;
    std::string usedSecret;  // the one before: presented again, it is refused as used...
    // ...once its player was heard on the connection that used it: before that, the answer that
    // gave it the new one may have been lost with that connection.
    bool heardSinceRejoin = true;
    std::optional<std::string> nickname;
    double heldUntil = -1;  // below 0: its player is connected
    bool Held() const { return heldUntil >= 0; }
    // Reliable messages queued for the seat since RoomJoined, and room messages received from it.
    uint32_t sent = 0;
    uint32_t received = 0;
    // The latest of what was sent, to send again after a rejoin: numbers FirstLogged() to `sent`.
    SentLog log;
    size_t logBytes = 0;
    uint32_t FirstLogged() const { return sent - static_cast<uint32_t>(log.size()) + 1; }
    bool overflowed = false;  // held, it missed more than the log may keep
};

struct Member {
    int32_t actor = 0;
    Peer* peer = nullptr;  // none while the seat is held
    bool bot = false;
    std::shared_ptr<Seat> seat = std::make_shared<Seat>();
};

class Room {
public:
    Room(std::string name, proto::RoomOptions options);

    const std::string& Name() const { return name_; }
    // The address of the player who made it (empty: not known).
    const std::string& CreatorAddress() const { return creatorAddress_; }
    void SetCreatorAddress(std::string address) { creatorAddress_ = std::move(address); }
    // maxPlayers holds the effective limit (a requested 0 means the server's limit).
    const proto::RoomOptions& Options() const { return options_; }
    proto::PropertyTable& Properties() { return options_.properties; }
    bool IsFull() const;
    bool CanJoin() const { return options_.open && !IsFull(); }

    // Adds a member with the next actor number and returns it; 0 when the numbers are used up.
    int32_t AddMember(Peer* peer, bool bot = false);
    // The bot that gives its place up to a person who asks for this full room: the one that
    // joined last. None when the room has a free place, no bot, or nobody but that bot (the
    // room would close under the joiner), or when a place made free could not be taken.
    const Member* BotToMakeWay() const;
    void RemoveMember(int32_t actor);
    const std::vector<Member>& Members() const { return members_; }
    const Member* FindMember(int32_t actor) const;
    Member* FindMember(int32_t actor);
    int32_t Master() const { return master_; }
    // After the master left: the connected member with the lowest actor number becomes master.
    // Returns it (0 when every seat is held or the room is empty).
    int32_t PromoteLowestActor();

    // The actor who controls a view: the creator, or the master for scene views and room objects.
    // 0 when no such object exists.
    int32_t OwnerOf(int32_t viewId) const;
    bool HasObject(int32_t viewId) const;
    size_t ObjectCount() const { return objects_.size(); }
    void AddObject(int32_t viewId, int32_t creator, bool roomObject);
    void RemoveObject(int32_t viewId);
    // Whether the view is one of the last objects removed: a call or destruction that was on its
    // way when it went is ordinary traffic, not a fault of the sender.
    bool WasRemoved(int32_t viewId) const { return removed_.contains(viewId); }
    // Objects that leave with their creator (room objects stay).
    std::vector<int32_t> ObjectsLeavingWith(int32_t actor) const;

    enum class Replay : uint8_t { Creation, Call, SceneDestroy };
    struct ReplayEntry {
        Replay kind = Replay::Call;
        int32_t viewId = 0;
        int32_t sender = 0;            // 0: the room's own (a scene object's destruction)
        std::vector<uint8_t> message;  // encoded exactly as it is sent to a joiner
        std::string method;            // of a call
    };
    // The store's budget, and the part of it one member's entries may take.
    struct ReplayBudget {
        size_t total = 0;
        size_t share = 0;
    };
    enum class Kept : uint8_t { Yes, OverShare, Full };
    // Keeps the entry unless it would pass its sender's share or the room's budget; then nothing
    // changes. A call kept drops its sender's earlier calls on its object of the methods in `replaces`.
    Kept Remember(ReplayEntry entry, ReplayBudget budget, const std::set<std::string>* replaces = nullptr);
    size_t ReplayBytes() const { return replayBytes_; }
    void ForgetView(int32_t viewId);
    void ForgetCallsOf(int32_t sender);
    const std::vector<ReplayEntry>& ReplayLog() const { return replay_; }

    proto::RoomInfo Info() const;
    // The properties that the lobby lists for this room.
    proto::PropertyTable LobbyProperties() const;
    bool IsLobbyKey(const std::string& key) const;

private:
    struct NetObject {
        int32_t viewId = 0;
        int32_t creator = 0;
        bool roomObject = false;
    };
    std::string name_;
    std::string creatorAddress_;
    proto::RoomOptions options_;
    std::vector<Member> members_;
    int32_t nextActor_ = 1;
    int32_t master_ = 0;
    // In view id order: a room holds tens of objects, and one is looked up for every state record
    // relayed, which a contiguous array answers faster than a hash map's scattered nodes.
    std::vector<NetObject> objects_;
    std::vector<NetObject>::const_iterator Find(int32_t viewId) const;
    // Oldest first from removedFrom_, at most kRemovedRemembered.
    std::vector<int32_t> removedInOrder_;
    size_t removedFrom_ = 0;
    std::unordered_set<int32_t> removed_;
    template <class Pred>
    void Erase(Pred drop);

    std::vector<ReplayEntry> replay_;
    size_t replayBytes_ = 0;
    std::unordered_map<int32_t, size_t> replayBytesOf_;  // by sender
};

}  // namespace bs::server
