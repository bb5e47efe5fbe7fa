// Seats held for members whose connection was lost, and their way back (see Rejoin in
// protocol/Messages.h).

#include <algorithm>
#include <random>
#include <utility>

#include "server/CoreImpl.h"

namespace bs::server {

using proto::FailReason;
using proto::MsgType;

namespace {

// Compares every byte whatever the first difference, so the time taken tells nothing of a secret.
bool SameSecret(const std::string& given, const std::string& kept) {
    if (kept.empty() || given.size() != kept.size()) return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < kept.size(); ++i)
        differ |= static_cast<unsigned char>(given[i] ^ kept[i]);
    return differ == 0;
}

}  // namespace

std::string NewSecret() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device source;  // the kernel's random source on the platforms we build for
    std::string secret;
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = source();
        for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) secret += kHex[bits & 0xF];
    }
    return secret;
}

void CoreState::HoldSeat(Peer& peer) {
    Room& room = *peer.room;
    const int32_t actor = peer.actor;
    Member* member = room.FindMember(actor);
    Seat& seat = *member->seat;
    seat.heldUntil = now + config.playerTtl;
    seat.nickname = peer.nickname;
    Log(LogLevel::Info, Who(peer) + " lost connection; its seat is held for " +
                            std::to_string(static_cast<int>(config.playerTtl)) + " s");
    member->peer = nullptr;
    peer.room = nullptr;
    peer.actor = 0;
    peer.seat = nullptr;
    heldSeats.push_back(HeldSeat{peer.space, &room, actor});
    SendToRoom(room, proto::PlayerAway{actor}, actor);
    // The room goes on without it: the master role passes on at once.
    if (room.Master() == actor) {
        if (int32_t master = room.PromoteLowestActor()) {
            Log(LogLevel::Info,
                "room '" + Printable(room.Name()) + "': actor " + std::to_string(master) + " is master now");
            SendToRoom(room, proto::MasterChanged{master});
        }
    }
}

void CoreState::Unhold(const Room& room, int32_t actor) {
    std::erase_if(heldSeats, [&](const HeldSeat& h) { return h.room == &room && h.actor == actor; });
}

void CoreState::ReleaseHeld(Space& space, Room& room, int32_t actor, const std::string& why) {
    Unhold(room, actor);
    // Written as a member's leave is, so the log tells every seat's end the same way.
    Log(LogLevel::Info, "seat (actor " + std::to_string(actor) + " in '" + Printable(room.Name()) + "') left: " + why);
    ReleaseSeat(space, room, actor);
}

void CoreState::ExpireHeldSeats() {
    for (size_t i = 0; i < heldSeats.size();) {
        const HeldSeat h = heldSeats[i];
        const Member* member = h.room->FindMember(h.actor);
        if (member && now < member->seat->heldUntil) {
            ++i;
            continue;
        }
        const std::string why = member && member->seat->overflowed
                                    ? "it missed more than the server keeps for a player away"
                                    : "nobody took it back within " +
                                          std::to_string(static_cast<int>(config.playerTtl)) + " s";
        // Releasing may close the room; no other entry points to it then.
        ReleaseHeld(*h.space, *h.room, h.actor, why);
    }
}

void CoreState::OnRejoin(Peer& peer, const proto::Rejoin& m) {
    if (peer.room) return Fail(peer, m.kType, FailReason::AlreadyInRoom);
    auto it = peer.space->rooms.find(m.room);
    Member* member = it == peer.space->rooms.end() ? nullptr : it->second->FindMember(m.actor);
    if (!member || config.playerTtl <= 0) return Fail(peer, m.kType, FailReason::SeatGone);
    Room& room = *it->second;
    Seat& seat = *member->seat;
    const bool answerLost = seat.Held() && !seat.heardSinceRejoin && SameSecret(m.secret, seat.usedSecret);
    if (!answerLost && !SameSecret(m.secret, seat.secret)) {
        return Fail(peer, m.kType,
                    SameSecret(m.secret, seat.usedSecret) ? FailReason::SecretUsed : FailReason::WrongSecret);
    }
    if (!seat.Held()) {
        // The link came back before its old connection was found lost: the secret says this is
        // the same player, so the old connection goes and the seat waits for this one.
        Peer& old = *member->peer;
        Log(LogLevel::Info, Who(old) + " is taken over by " + Who(peer) + ", which holds its rejoin secret");
        HoldSeat(old);
        Send(old, proto::Closed{"this seat was taken back by a new connection"});
        Forget(old);
        old.closing = true;
        closed.push_back(old.id);
    }
    if (m.received > seat.sent) return Fail(peer, m.kType, FailReason::InvalidRequest);
    const bool missedKept =
        m.received == seat.sent || (!seat.log.empty() && seat.FirstLogged() <= m.received + 1);
    if (seat.overflowed || !missedKept) {
        ReleaseHeld(*peer.space, room, m.actor, "what it missed was no longer kept");
        return Fail(peer, m.kType, FailReason::SeatGone, "it missed more than the server keeps for a player away");
    }
    Unhold(room, m.actor);
    member->peer = &peer;
    seat.heldUntil = -1;
    if (peer.inLobby) peer.space->lobby.erase(peer.id);
    peer.inLobby = false;
    peer.room = &room;
    peer.actor = m.actor;
    peer.bot = member->bot;
    peer.placeTaken = false;
    peer.nickname = seat.nickname;
    if (!answerLost) seat.usedSecret = std::exchange(seat.secret, NewSecret());
    seat.heardSinceRejoin = false;
    // Neither the answer nor what is sent again counts as new for the seat.
    Send(peer, proto::Rejoined{seat.secret, seat.received});
    for (uint32_t seq = std::max(seat.FirstLogged(), m.received + 1); seq <= seat.sent; ++seq)
        QueueEncoded(peer, proto::Channel::Reliable, seat.log[seq - seat.FirstLogged()].Bytes());
    peer.seat = &seat;
    Log(LogLevel::Info, Who(peer) + " is back with its " + std::to_string(room.ObjectsLeavingWith(m.actor).size()) +
                            " objects");
    SendToRoom(room, proto::PlayerBack{m.actor}, m.actor);
    if (room.Master() == 0) {
        const int32_t master = room.PromoteLowestActor();
        Log(LogLevel::Info, "room '" + Printable(room.Name()) + "': actor " + std::to_string(master) + " is master now");
        SendToRoom(room, proto::MasterChanged{master});
    }
}

}  // namespace bs::server
