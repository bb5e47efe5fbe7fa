// Requests that create, join and leave rooms, and everything a member does inside one.

#include <algorithm>
#include <utility>

#include "protocol/Names.h"
#include "server/CoreImpl.h"
#include "server/ServerData.h"

namespace bs::server {

using proto::Channel;
using proto::ErrorCode;
using proto::FailReason;
using proto::MsgType;

namespace {

// Measures a table by really encoding it into a throwaway buffer, so the limits apply to the size
// it has on the wire. The cost grows with the table, which is why callers check the number of
// entries first.
size_t EncodedSize(const proto::PropertyTable& table) {
    std::vector<uint8_t> bytes;
    proto::Writer(bytes).Props(table);
    return bytes.size();
}

std::string View(int32_t viewId) {
    return "view " + std::to_string(viewId);
}

}  // namespace

// Two ceilings for Room::Remember: the whole store, and the part of it one sender's entries may
// fill.
Room::ReplayBudget CoreState::ReplayBudgetOf(const Room& room) const {
    // Each of the room's places gets its part, counted as four in a smaller room: a room of one
    // must not take a whole store for the price of one player. A big room's members may use a
    // little more, as long as the whole stays within its budget.
    const size_t places = static_cast<size_t>(std::max(room.Options().maxPlayers, 4));
    // With a store of 800 KB, a room for 2 counts as 4 places and gives each sender 200 KB. A room
    // for 16 would give 50 KB by places, so the eighth wins: 100 KB. From 8 places up the share
    // stays at an eighth. The floor of 4 also keeps the divisor above zero.
    return {config.maxReplayBytes, std::max(config.maxReplayBytes / places, config.maxReplayBytes / 8)};
}

// Serves new rooms and property changes alike, so it takes complete options: for a change, the
// caller passes the merged result and not just the changed keys.
bool CoreState::WithinPropertyLimits(const proto::RoomOptions& o) const {
    if (o.properties.Size() > proto::kMaxTableEntries || o.lobbyKeys.size() > proto::kMaxTableEntries)
        return false;
    if (EncodedSize(o.properties) > config.maxPropertyBytes) return false;
    // A temporary room works out which properties the lobby would list, so this check uses the
    // same selection as the real listing.
    Room probe("", o);
    return EncodedSize(probe.LobbyProperties()) <= config.maxLobbyPropertyBytes;
}

// Checks that depend on the request alone and touch no shared state. A maxPlayers of 0 passes,
// since it asks for the server's limit.
std::optional<FailReason> CoreState::CheckNewRoom(const std::string& name,
                                                  const proto::RoomOptions& o) const {
    if (name.empty() || o.maxPlayers < 0 || o.maxPlayers > proto::kMaxPlayersPerRoom ||
        !WithinPropertyLimits(o)) {
        return FailReason::InvalidRequest;
    }
    return std::nullopt;
}

// Refusals that need no reservation come first, then the name is claimed, then the room is built.
// Once the claim has succeeded, a failure on this loop must give the name back. `here` means the
// room belongs on this loop, whatever the load says.
void CoreState::Create(Peer& peer, MsgType request, const std::string& name, const proto::RoomOptions& o,
                       bool here) {
    if (auto why = proto::NameRefusal(proto::NameKind::RoomName, name))
        return Fail(peer, request, FailReason::InvalidRequest, *why);
    if (auto reason = CheckNewRoom(name, o)) return Fail(peer, request, *reason);
    // The count is of open rooms: it goes up below when a room is made and down in CloseRoom. A
    // peer whose address is empty is never counted, so this limit does not apply to it.
    if (auto made = roomsByAddress.find(peer.address);
        made != roomsByAddress.end() && made->second >= config.maxRoomsPerAddress) {
        return Fail(peer, request, FailReason::ServerFull,
                    std::to_string(config.maxRoomsPerAddress) +
                        " rooms made from this address are open here already");
    }
    const std::string& version = peer.space->version;
    // With `here` set, placement is skipped; otherwise a client just handed over to this loop
    // could be sent on to yet another one.
    std::optional<LoopId> target = here ? std::optional(loop) : directory->PlaceRoom(loop);
    if (!target) return Fail(peer, request, FailReason::ServerFull);
    // The claim is made for the target loop, even when that is not this one. The name is thus
    // reserved before the client starts its move, and lapses by itself if the client never
    // arrives.
    if (!directory->Claim(version, name, *target, now)) return Fail(peer, request, FailReason::AlreadyExists);
    if (*target != loop) return HandOverTo(peer, *target, request, name);
    if (roomCount >= config.maxRooms) {
        // The name was claimed a moment ago for this loop; without this it would stay taken until
        // the claim lapsed, though no room came of it.
        directory->Remove(version, name, loop);
        return Fail(peer, request, FailReason::ServerFull);
    }
    auto owned = std::make_unique<Room>(name, o);
    // The reference outlives the move into the map below: only the pointer moves, the room stays
    // where it was allocated.
    Room& room = *owned;
    room.SetCreatorAddress(peer.address);
    if (!peer.address.empty()) ++roomsByAddress[peer.address];
    peer.space->rooms.emplace(name, std::move(owned));
    ++roomCount;
    Log(LogLevel::Info, Who(peer) + " created room '" + Printable(name) + "'");
    Enter(peer, room, request, true);
}

// The common end of every create and join. The peer must not be in a room yet. The order matters:
// make a place, add the member, answer with RoomJoined, replay the past, then tell the others.
void CoreState::Enter(Peer& peer, Room& room, MsgType request, bool created) {
    // A room made closed from the start still takes its creator.
    if (!created && !room.Options().open) return Fail(peer, request, FailReason::Closed);
    // A draining room only empties.
    if (!created && draining) return Fail(peer, request, FailReason::ServerFull);
    // A person may take a bot's place (a random join never picks a full room).
    if (const Member* bot = room.BotToMakeWay(); bot && !peer.bot) {
        // A connected bot leaves and is told why; a bot whose seat is merely held has no
        // connection to tell, so its seat is released directly. Neither closes the room:
        // BotToMakeWay names no bot that is the last member, so `room` stays valid.
        if (bot->peer)
            GiveUpPlace(*bot->peer, peer);
        else
            ReleaseHeld(*peer.space, room, bot->actor, "a player joined the full room and took this bot's place");
    }
    // Actor 0 stands for both a full room and used-up actor numbers; the peer hears Full in either
    // case. Nothing on the peer has changed by then.
    int32_t actor = room.IsFull() ? 0 : room.AddMember(&peer, peer.bot);
    if (actor == 0) return Fail(peer, request, FailReason::Full);
    Space& space = *peer.space;
    if (peer.inLobby) space.lobby.erase(peer.id);
    peer.inLobby = false;
    peer.room = &room;
    peer.actor = actor;

    // Built after AddMember, so the list of players includes the joiner itself and the master is
    // already settled.
    proto::RoomJoined joined;
    joined.name = room.Name();
    joined.created = created;
    joined.localActor = actor;
    joined.masterActor = room.Master();
    joined.options = room.Options();
    for (const Member& m : room.Members()) {
        // A member without a peer is a held seat: its nickname comes from the seat, and the last
        // field marks the player as away.
        joined.players.push_back(
            proto::PlayerInfo{m.actor, m.peer ? m.peer->nickname : m.seat->nickname, m.bot, !m.peer});
    }
    Seat& seat = *room.FindMember(actor)->seat;
    // Without a playerTtl no secret is made or sent, so the client has nothing to rejoin with.
    if (config.playerTtl > 0) {
        seat.secret = NewSecret();
        joined.rejoinSecret = seat.secret;
        joined.seatSeconds = static_cast<float>(config.playerTtl);
    }
    // Sent before peer.seat is set, because the seat counts its messages from after RoomJoined.
    // Set earlier, this answer would shift the numbering that a rejoin relies on.
    Send(peer, joined);
    // From here on the seat keeps what it is sent (the replay included) for a rejoin.
    peer.seat = &seat;
    // The joiner catches up on creations and buffered calls before any live traffic: they go
    // on the same ordered channel, ahead of everything queued for it from now on.
    for (const Room::ReplayEntry& e : room.ReplayLog()) QueueEncoded(peer, Channel::Reliable, e.message);
    // The joiner is left out: it found itself in the list of RoomJoined.
    SendToRoom(room, proto::PlayerJoined{proto::PlayerInfo{actor, peer.nickname, peer.bot}}, actor);
    RoomChanged(room, space);
    Log(LogLevel::Info, Who(peer) + (peer.bot ? " joined as a bot" : " joined"));
}

// Takes a connected bot out of its room for a person. The bot's connection stays open, and
// placeTaken holds until its next request to create or join a room.
void CoreState::GiveUpPlace(Peer& bot, const Peer& joiner) {
    // The name is copied first, since Leave clears bot.room.
    const std::string room = Printable(bot.room->Name());
    Log(LogLevel::Info, Who(bot) + " gives its place up to " + Who(joiner));
    Leave(bot);
    bot.placeTaken = true;
    Send(bot, proto::RoomLeft{proto::LeaveReason::PlaceTaken,
                              "a player joined the full room '" + room + "' and took this bot's place"});
}

// Takes a connected peer out of its room; peer.room must be set. The peer's links are cut first,
// then ReleaseSeat clears up the room's side. The room may be destroyed on return, so callers must
// not use it afterwards.
void CoreState::Leave(Peer& peer) {
    Room& room = *peer.room;
    const int32_t actor = peer.actor;
    Log(LogLevel::Info, Who(peer) + " left");
    Member* member = room.FindMember(actor);
    // The member stays in the list until ReleaseSeat removes it, so its pointer is cleared here to
    // keep the seat from referring to a peer that has left.
    if (member) member->peer = nullptr;
    peer.room = nullptr;
    peer.actor = 0;
    peer.seat = nullptr;
    ReleaseSeat(*peer.space, room, actor);
}

// Removes a member by actor number alone, so it needs no connected peer. Objects go first, then
// the member's buffered calls, then the member, then the master's role if it was his. The room
// itself may go at the end.
void CoreState::ReleaseSeat(Space& space, Room& room, int32_t actor) {
    // ObjectsLeavingWith returns its own list, so objects can be removed from the room during the
    // loop. Room objects are not in it and outlive their creator.
    for (int32_t viewId : room.ObjectsLeavingWith(actor)) DestroyEverywhere(room, viewId, actor);
    // The calls on the member's own objects went with those objects; this drops the ones it made
    // on objects that remain.
    room.ForgetCallsOf(actor);
    // Asked before RemoveMember, while the departing actor is still known to the room.
    bool wasMaster = room.Master() == actor;
    room.RemoveMember(actor);
    SendToRoom(room, proto::PlayerLeft{actor});
    if (wasMaster && !room.Members().empty()) {
        // Held seats are passed over: if master 1 leaves while 2 is held and 3 is connected, 3
        // becomes master. With every remaining seat held the result is 0 and no change is
        // announced.
        if (int32_t master = room.PromoteLowestActor()) {
            Log(LogLevel::Info,
                "room '" + Printable(room.Name()) + "': actor " + std::to_string(master) + " is master now");
            SendToRoom(room, proto::MasterChanged{master});
        }
    }
    std::string name = room.Name();
    space.changedRooms.insert(name);
    // Must stay last: CloseRoom destroys the room that `room` refers to.
    if (room.Members().empty()) CloseRoom(space, room, "no players left");
}

// Undoes what Create set up: the count for the creator's address, the name in the directory, the
// map entry and the total. `room` is gone on return.
void CoreState::CloseRoom(Space& space, Room& room, const std::string& why) {
    // The count drops only if the address has an entry, which rooms of an unknown address lack.
    // Going from 2 to 1 keeps the entry; from 1 to 0 erases it, so the map holds no addresses
    // without rooms.
    if (auto it = roomsByAddress.find(room.CreatorAddress()); it != roomsByAddress.end() && --it->second == 0)
        roomsByAddress.erase(it);
    // A copy, not a reference: the erase below destroys the room and its name with it, and the log
    // line still needs it.
    const std::string name = room.Name();
    directory->Remove(space.version, name, loop);
    space.rooms.erase(name);
    --roomCount;
    Log(LogLevel::Info, "room '" + Printable(name) + "' closed: " + why);
}

// Hands out the grant and clears it in one step, so one request uses it up, whether or not it
// names the room asked for.
std::optional<HandOverGrant> CoreState::TakeGrant(Peer& peer) {
    return std::exchange(peer.grant, std::nullopt);
}

// The other loop that has this name, or none when it is unknown or lives here. A grant for the
// name also gives none: the client was sent here for it and must not be sent on. Since it reads
// peer.grant, it has to run before TakeGrant.
std::optional<LoopId> CoreState::Elsewhere(Peer& peer, const std::string& name) const {
    std::optional<HandOverGrant> grant = peer.grant;
    if (grant && grant->room == name) return std::nullopt;
    std::optional<LoopId> at = directory->Locate(peer.space->version, name);
    return at && *at != loop ? at : std::nullopt;
}

// Sends the client to the target loop with a one-time token. The client must repeat its request
// there; the grant ties the token to that loop, the game version and the room.
void CoreState::HandOverTo(Peer& peer, LoopId target, MsgType request, const std::string& room) {
    const LoopAddress address = directory->AddressOf(target);
    // One live token per peer: redeeming the one it holds is what revokes it.
    if (!peer.liveToken.empty()) directory->Redeem(peer.liveToken, peer.liveTokenLoop, now);
    const std::string token =
        directory->IssueToken(HandOverGrant{peer.space->version, request, room, target}, now);
    // The loop is remembered with the token because a token can be redeemed only in the name of
    // the loop it was issued for.
    peer.liveToken = token;
    peer.liveTokenLoop = target;
    ++stats.handOvers;
    Log(LogLevel::Debug, Who(peer) + ": " + proto::MessageName(request) + " for '" + Printable(room) +
                             "' handed over to loop " + std::to_string(target));
    Send(peer, proto::HandOver{request, address.host, address.port, token});
}

// Turns a token into a grant that waits on the peer for its next request to create or join a room.
void CoreState::OnPresentToken(Peer& peer, const proto::PresentToken& m) {
    peer.grant = directory->Redeem(m.token, loop, now);
    // The token is spent even if the version differs; the grant is then thrown away, so it cannot
    // open a room of another game version.
    if (peer.grant && peer.grant->version == peer.space->version) return;
    peer.grant.reset();
    Refuse(peer, m.kType, ErrorCode::BadMessage, "unknown or expired hand-over token");
}

// Tells a client where a room is, or with `create` where it will be, so that it can connect to the
// right loop at once. No room is made here, at most its name is claimed.
void CoreState::OnLocateRoom(Peer& peer, const proto::LocateRoom& m) {
    if (peer.room) return Refuse(peer, m.kType, ErrorCode::WrongState, "leave the room first");
    const std::string& version = peer.space->version;
    // An empty host and port 0 mean the loop the client is already talking to; they are filled in
    // below only for another loop.
    proto::RoomLocation answer{m.name, false, "", 0};
    std::optional<LoopId> at = directory->Locate(version, m.name);
    answer.found = at.has_value();
    // A name the request would refuse is left to the request, which says why.
    if (!at && m.create && !draining && !proto::NameRefusal(proto::NameKind::RoomName, m.name)) {
        at = directory->PlaceRoom(loop);
        // Another loop may claim the name between the first Locate and this Claim. The loser looks
        // again and answers with the winner's loop, so both clients end up in the same room.
        if (at && !directory->Claim(version, m.name, *at, now)) at = directory->Locate(version, m.name);
        answer.found = at.has_value();
    }
    if (at && *at != loop) {
        const LoopAddress address = directory->AddressOf(*at);
        answer.host = address.host;
        answer.port = address.port;
    }
    Log(LogLevel::Debug, Who(peer) + ": room '" + Printable(m.name) + "' " + (answer.found ? "is" : "is nowhere") +
                             (!at ? "" : *at == loop ? " here" : " on loop " + std::to_string(*at)));
    Send(peer, answer);
}

void CoreState::OnCreateRoom(Peer& peer, const proto::CreateRoom& m) {
    if (peer.room) return Fail(peer, m.kType, FailReason::AlreadyInRoom);
    peer.bot = m.bot;
    peer.placeTaken = false;
    const std::optional<HandOverGrant> grant = TakeGrant(peer);
    // Spares a trip to the directory for a name in use on this loop; names on other loops are
    // caught by Claim in Create.
    if (peer.space->rooms.contains(m.name)) return Fail(peer, m.kType, FailReason::AlreadyExists);
    Create(peer, m.kType, m.name, m.options, grant && grant->room == m.name);
}

void CoreState::OnJoinRoom(Peer& peer, const proto::JoinRoom& m) {
    if (peer.room) return Fail(peer, m.kType, FailReason::AlreadyInRoom);
    peer.bot = m.bot;
    peer.placeTaken = false;
    // Must come before TakeGrant, which clears the grant that Elsewhere looks at.
    const std::optional<LoopId> elsewhere = Elsewhere(peer, m.name);
    TakeGrant(peer);
    auto it = peer.space->rooms.find(m.name);
    // A room found on this loop wins over what the directory said. A client that came with a grant
    // for a room closed meanwhile gets NotFound, not another hand-over.
    if (it != peer.space->rooms.end()) return Enter(peer, *it->second, m.kType, false);
    if (elsewhere) return HandOverTo(peer, *elsewhere, m.kType, m.name);
    Fail(peer, m.kType, FailReason::NotFound);
}

void CoreState::OnJoinOrCreateRoom(Peer& peer, const proto::JoinOrCreateRoom& m) {
    if (peer.room) return Fail(peer, m.kType, FailReason::AlreadyInRoom);
    peer.bot = m.bot;
    peer.placeTaken = false;
    // Read before the grant is taken, as in OnJoinRoom. If the name is found nowhere, the request
    // goes on to create the room.
    const std::optional<LoopId> elsewhere = Elsewhere(peer, m.name);
    const std::optional<HandOverGrant> grant = TakeGrant(peer);
    auto it = peer.space->rooms.find(m.name);
    if (it != peer.space->rooms.end()) return Enter(peer, *it->second, m.kType, false);
    if (elsewhere) return HandOverTo(peer, *elsewhere, m.kType, m.name);
    // Claimed here already (its creator is on the way), or granted: the room is made here.
    const bool here = (grant && grant->room == m.name) ||
                      directory->Locate(peer.space->version, m.name) == std::optional(loop);
    Create(peer, m.kType, m.name, m.options, here);
}

// A client without a grant takes the directory's pick over all loops and moves if that room lives
// elsewhere. Otherwise, or when the granted room no longer fits, the choice falls on this loop's
// own rooms.
void CoreState::OnJoinRandomRoom(Peer& peer, const proto::JoinRandomRoom& m) {
    if (peer.room) return Fail(peer, m.kType, FailReason::AlreadyInRoom);
    peer.bot = m.bot;
    peer.placeTaken = false;
    const std::optional<HandOverGrant> grant = TakeGrant(peer);
    if (grant) {
        // The room picked for this peer on another loop, if it still has a place.
        auto it = peer.space->rooms.find(grant->room);
        // Checked again on arrival, since the room may have filled up, closed or become invisible
        // during the move. The request then falls through to the other rooms here.
        if (it != peer.space->rooms.end() && it->second->Options().visible && it->second->CanJoin())
            return Enter(peer, *it->second, m.kType, false);
    } else if (auto pick = directory->PickJoinable(peer.space->version, static_cast<uint32_t>(rng()));
               pick && pick->loop != loop) {
        return HandOverTo(peer, pick->loop, m.kType, pick->info.name);
    }
    std::vector<Room*> candidates;
    for (const auto& [name, room] : peer.space->rooms) {
        // A draining server offers no candidates, so the client gets NoMatch instead of being sent
        // into a room that Enter would refuse.
        if (room->Options().visible && room->CanJoin() && !draining) candidates.push_back(room.get());
    }
    if (candidates.empty()) return Fail(peer, m.kType, FailReason::NoMatch);
    // Both bounds are included, hence size - 1; the check for an empty list above keeps that from
    // wrapping around.
    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
    Enter(peer, *candidates[pick(rng)], m.kType, false);
}

void CoreState::OnLeaveRoom(Peer& peer, const proto::LeaveRoom&) {
    Leave(peer);
    Send(peer, proto::RoomLeft{});
}

// The change is merged into a copy and measured there, so a refused one leaves the room as it was.
// Limits apply to the merged table: many small changes cannot add up to more than one big one may
// hold.
void CoreState::OnSetRoomProperties(Peer& peer, const proto::SetRoomProperties& m) {
    Room& room = *peer.room;
    proto::RoomOptions merged = room.Options();
    merged.properties.Merge(m.properties);
    if (!WithinPropertyLimits(merged)) {
        return Refuse(peer, m.kType, ErrorCode::LimitExceeded, "room properties over their size limit");
    }
    room.Properties() = std::move(merged.properties);
    // Only changed keys are looked at, so a change the lobby does not list causes no lobby update.
    bool listed = std::any_of(m.properties.Entries().begin(), m.properties.Entries().end(),
                              [&](const proto::Property& p) { return room.IsLobbyKey(p.key); });
    if (listed) RoomChanged(room, *peer.space);
    // Goes to the sender too, and carries just the changed entries, not the merged table.
    SendToRoom(room, proto::RoomPropertiesChanged{peer.actor, m.properties});
}

void CoreState::OnCloseConnection(Peer& peer, const proto::CloseConnection& m) {
    Room& room = *peer.room;
    if (room.Master() != peer.actor) {
        return Refuse(peer, m.kType, ErrorCode::NotMaster, "only the master client may close a connection");
    }
    const Member* target = room.FindMember(m.actor);
    if (!target || m.actor == peer.actor) {
        return Refuse(peer, m.kType, ErrorCode::NoSuchPlayer,
                      "no other player with actor number " + std::to_string(m.actor));
    }
    Log(LogLevel::Info, Who(peer) + " closes the connection of actor " + std::to_string(m.actor));
    // A held seat has no connection to close, so the seat itself is given up and its player can no
    // longer return to it.
    if (!target->peer) return ReleaseHeld(*peer.space, room, m.actor, "closed by the master client");
    Close(*target->peer, RefusalReason::ClosedByMaster, "closed by the master client");

}

// Encodes the call once, keeps a copy if its target is buffered, then relays the same bytes to
// whoever the target names. Being refused by the store does not stop the relay.
void CoreState::OnRemoteCall(Peer& peer, const proto::RemoteCall& m) {
    Room& room = *peer.room;
    if (m.method.empty()) return Refuse(peer, m.kType, ErrorCode::BadMessage, "empty method name");
    if (!room.HasObject(m.viewId)) {
        if (room.WasRemoved(m.viewId)) {
            // Sent before its sender heard of the destruction (a block that two clients wore down
            // at once): there is nothing left to deliver it to.
            Log(LogLevel::Debug, Who(peer) + ": call " + Printable(m.method) + " for " + View(m.viewId) +
                                     ", destroyed a moment ago, dropped");
            return;
        }
        return Refuse(peer, m.kType, ErrorCode::NoSuchObject,
                      "no " + View(m.viewId) + " for " + Printable(m.method));
    }
    proto::Encode(proto::RemoteCallEvent{peer.actor, m.viewId, m.method, m.args}, scratch);
    Room::Kept kept = Room::Kept::Yes;
    if (proto::IsBuffered(m.target)) {
        auto replaces = config.replacingCalls.find(m.method);
        // The entry takes a copy of `scratch`, so the buffer still holds the call for the relay
        // below.
        kept = room.Remember(Room::ReplayEntry{Room::Replay::Call, m.viewId, peer.actor, scratch, m.method},
                             ReplayBudgetOf(room),
                             replaces == config.replacingCalls.end() ? nullptr : &replaces->second);
    }
    size_t copies = 0;
    switch (m.target) {
        case proto::Target::All:
        case proto::Target::Others:
        case proto::Target::AllBuffered:
        case proto::Target::OthersBuffered:
            // The sender is left out for all four, All and AllBuffered included: the server does
            // not echo the call to its sender.
            copies = SendEncodedToRoom(room, Channel::Reliable, scratch, peer.actor);
            break;
        case proto::Target::AllViaServer:
            // No one is excepted here, so the sender receives its own call in the same place among
            // the room's messages as the others do.
            copies = SendEncodedToRoom(room, Channel::Reliable, scratch);
            break;
        case proto::Target::MasterClient:
        case proto::Target::Player: {
            int32_t actor = m.target == proto::Target::MasterClient ? room.Master() : m.targetActor;
            if (const Member* target = room.FindMember(actor)) {
                QueueEncoded(*target->peer, Channel::Reliable, scratch);
                copies = 1;
            } else {
                // The player may have left a moment ago; a call that reaches nobody is dropped.
                Log(LogLevel::Debug, Who(peer) + ": call " + Printable(m.method) + " for absent actor " +
                                         std::to_string(actor) + " dropped");
            }
            break;
        }
    }
    stats.relayedMessages += copies;
    // Not kept for late joiners, the call still reached the players in the room, so nobody falls
    // out of step; the sender hears of it (after the relay: the reply reuses the encoding buffer).
    if (kept != Room::Kept::Yes) {
        Refuse(peer, m.kType, ErrorCode::LimitExceeded,
               std::string(kept == Room::Kept::OverShare ? "this player's share of" : "all of") +
                   " the room's store for late joiners is used: " + Printable(m.method) +
                   " reached the players in the room, but later joiners will not get it");
    }
}

// Checks everything first, then stores the creation, then registers the object and tells the
// others. A refusal at any step leaves the room without a half-made object.
void CoreState::OnCreateObject(Peer& peer, const proto::CreateObject& m) {
    Room& room = *peer.room;
    const proto::ObjectSpawn& s = m.spawn;
    // Each actor has its own block of ids, so clients can pick ids without asking. Were
    // kViewIdsPerActor 1000, actor 2 could use 2001 to 2999; 2000 itself is refused.
    int32_t first = peer.actor * proto::kViewIdsPerActor;
    if (s.viewId <= first || s.viewId >= first + proto::kViewIdsPerActor) {
        return Refuse(peer, m.kType, ErrorCode::BadMessage,
                      View(s.viewId) + " is outside the sender's range");
    }
    if (room.HasObject(s.viewId))
        return Refuse(peer, m.kType, ErrorCode::BadMessage, View(s.viewId) + " is in use");
    if (s.templateName.empty()) return Refuse(peer, m.kType, ErrorCode::BadMessage, "empty template name");
    const bool byMaster = peer.actor == room.Master();
    if (s.roomObject && !byMaster)
        return Refuse(peer, m.kType, ErrorCode::NotMaster, "only the master client creates room objects");
    if (auto why =
            CreationRefusal(s.templateName, byMaster, config.reservedTemplates, config.memberTemplates)) {
        const bool reserved = config.reservedTemplates.contains(s.templateName);
        return Refuse(peer, m.kType, reserved ? ErrorCode::NotMaster : ErrorCode::BadMessage, *why);
    }
    if (room.ObjectCount() >= config.maxObjectsPerRoom) {
        return Refuse(peer, m.kType, ErrorCode::LimitExceeded, "the room holds no more networked objects");
    }
    proto::Encode(proto::ObjectCreated{peer.actor, s}, scratch);
    // Stored before AddObject: an object that later joiners would not hear of must not exist for
    // the others either.
    if (room.Remember(Room::ReplayEntry{Room::Replay::Creation, s.viewId, peer.actor, scratch, {}},
                      ReplayBudgetOf(room)) != Room::Kept::Yes) {
        return Refuse(peer, m.kType, ErrorCode::LimitExceeded, "the room keeps no more creations");
    }
    room.AddObject(s.viewId, peer.actor, s.roomObject);
    SendEncodedToRoom(room, Channel::Reliable, scratch, peer.actor);
}

// Removes the object together with its creation and buffered calls in the replay, so a later
// joiner hears nothing of it. `except` is the actor that needs no message: the one who asked or is
// leaving.
void CoreState::DestroyEverywhere(Room& room, int32_t viewId, int32_t except) {
    room.RemoveObject(viewId);
    room.ForgetView(viewId);
    SendToRoom(room, proto::ObjectDestroyed{viewId}, except);
}

void CoreState::OnDestroyOwnObjects(Peer& peer, const proto::DestroyOwnObjects&) {
    Room& room = *peer.room;
    for (int32_t viewId : room.ObjectsLeavingWith(peer.actor)) DestroyEverywhere(room, viewId, peer.actor);
}

void CoreState::OnDestroyObject(Peer& peer, const proto::DestroyObject& m) {
    Room& room = *peer.room;
    if (!room.HasObject(m.viewId)) {
        if (room.WasRemoved(m.viewId)) {
            Log(LogLevel::Debug, Who(peer) + ": " + View(m.viewId) + " already destroyed");
            return;
        }
        return Refuse(peer, m.kType, ErrorCode::NoSuchObject, "no " + View(m.viewId));
    }
    int32_t owner = room.OwnerOf(m.viewId);
    // For scene views and room objects the owner is the master, so both tests then name the same
    // actor.
    if (peer.actor != owner && peer.actor != room.Master()) {
        return Refuse(peer, m.kType, ErrorCode::NotOwner,
                      View(m.viewId) + " belongs to actor " + std::to_string(owner) +
                          ": only its owner or the master client may destroy it");
    }
    // An object made at run time exists for a joiner only through its replayed creation; dropping
    // that is enough, and no destruction needs to be kept.
    if (m.viewId >= proto::kFirstDynamicViewId) return DestroyEverywhere(room, m.viewId, peer.actor);
    // A scene object stays in the scene data, so joiners are told it is gone.
    room.ForgetView(m.viewId);
    proto::Encode(proto::ObjectDestroyed{m.viewId}, scratch);
    // Sender 0 makes the entry the room's own: it is charged to no player's share and stays when
    // the one who destroyed the object leaves. ForgetView above has dropped any earlier entry for
    // this view, so a repeated destruction does not pile up.
    if (room.Remember(Room::ReplayEntry{Room::Replay::SceneDestroy, m.viewId, 0, scratch, {}},
                      ReplayBudgetOf(room)) != Room::Kept::Yes) {
        return Refuse(peer, m.kType, ErrorCode::LimitExceeded, "the room keeps no more destructions");
    }
    SendEncodedToRoom(room, Channel::Reliable, scratch, peer.actor);
}

// Relays a state record without decoding and encoding it again: `m` serves the checks, while
// `message` holds the raw bytes that are passed on.
void CoreState::OnStateStream(Peer& peer, const proto::StateStream& m, std::span<const uint8_t> message) {
    Room& room = *peer.room;
    int32_t owner = room.OwnerOf(m.viewId);
    if (owner == 0) {
        // Streams travel unreliable and may overtake the object's creation, or follow its
        // destruction: normal traffic, not a fault of the sender.
        return Log(LogLevel::Debug, Who(peer) + ": state of unknown " + View(m.viewId) + " dropped");
    }
    if (owner != peer.actor) {
        return Refuse(peer, m.kType, ErrorCode::NotOwner,
                      "only the owner streams the state of " + View(m.viewId));
    }
    // StateStreamEvent is the sender's actor number followed by the fields of StateStream.
    scratch.clear();
    proto::Writer w(scratch);
    w.U8(static_cast<uint8_t>(proto::MsgType::StateStreamEvent));
    w.VarI32(peer.actor);
    // Skips the first byte, the old message type. [StateStream][fields] becomes
    // [StateStreamEvent][actor][fields], with the fields copied untouched.
    scratch.insert(scratch.end(), message.begin() + 1, message.end());
    stats.relayedMessages += SendEncodedToRoom(room, Channel::Unreliable, scratch, peer.actor);
}

}  // namespace bs::server
