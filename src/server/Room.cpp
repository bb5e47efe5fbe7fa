#include "server/Room.h"

#include <algorithm>

namespace bs::server {

Room::Room(std::string name, proto::RoomOptions options)
    : name_(std::move(name)), options_(std::move(options)) {
    if (options_.maxPlayers == 0) options_.maxPlayers = proto::kMaxPlayersPerRoom;
}

bool Room::IsFull() const {
    return static_cast<int32_t>(members_.size()) >= options_.maxPlayers ||
           nextActor_ > proto::kMaxActorNumber;
}

int32_t Room::AddMember(Peer* peer) {
    if (nextActor_ > proto::kMaxActorNumber) return 0;
    int32_t actor = nextActor_++;
    members_.push_back(Member{actor, peer});
    if (master_ == 0) master_ = actor;
    return actor;
}

void Room::RemoveMember(int32_t actor) {
    std::erase_if(members_, [&](const Member& m) { return m.actor == actor; });
    if (master_ == actor) master_ = 0;
}

const Member* Room::FindMember(int32_t actor) const {
    for (const Member& m : members_) {
        if (m.actor == actor) return &m;
    }
    return nullptr;
}

int32_t Room::PromoteLowestActor() {
    master_ = 0;
    for (const Member& m : members_) {
        if (master_ == 0 || m.actor < master_) master_ = m.actor;
    }
    return master_;
}

int32_t Room::OwnerOf(int32_t viewId) const {
    if (viewId <= 0) return 0;
    if (viewId < proto::kFirstDynamicViewId) return master_;
    auto it = objects_.find(viewId);
    if (it == objects_.end()) return 0;
    return it->second.roomObject ? master_ : it->second.creator;
}

bool Room::HasObject(int32_t viewId) const {
    if (viewId <= 0) return false;
    return viewId < proto::kFirstDynamicViewId || objects_.contains(viewId);
}

void Room::AddObject(int32_t viewId, int32_t creator, bool roomObject) {
    objects_[viewId] = NetObject{creator, roomObject};
}

void Room::RemoveObject(int32_t viewId) {
    objects_.erase(viewId);
}

std::vector<int32_t> Room::ObjectsLeavingWith(int32_t actor) const {
    std::vector<int32_t> ids;
    for (const auto& [id, obj] : objects_) {
        if (obj.creator == actor && !obj.roomObject) ids.push_back(id);
    }
    // Creation order is id order within one creator's range; others see them go in that order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool Room::Remember(ReplayEntry entry, size_t budgetBytes) {
    if (replayBytes_ + entry.message.size() > budgetBytes) return false;
    replayBytes_ += entry.message.size();
    replay_.push_back(std::move(entry));
    return true;
}

void Room::ForgetView(int32_t viewId) {
    std::erase_if(replay_, [&](const ReplayEntry& e) {
        if (e.viewId != viewId) return false;
        replayBytes_ -= e.message.size();
        return true;
    });
}

void Room::ForgetCallsOf(int32_t sender) {
    std::erase_if(replay_, [&](const ReplayEntry& e) {
        if (e.kind != Replay::Call || e.sender != sender) return false;
        replayBytes_ -= e.message.size();
        return true;
    });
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
    for (const std::string& key : options_.lobbyKeys) {
        if (const proto::Value* v = options_.properties.Find(key)) listed.Set(key, *v);
    }
    return listed;
}

bool Room::IsLobbyKey(const std::string& key) const {
    return std::find(options_.lobbyKeys.begin(), options_.lobbyKeys.end(), key) != options_.lobbyKeys.end();
}

}  // namespace bs::server
