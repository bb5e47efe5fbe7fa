/*
 * Runs the match cycle on the master client and mirrors its state to the others through network
 * calls. The player waiter or the end of a disaster leads to PrepareClock, then come
 * StartNewDisaster, the announcement countdown, AlertDisaster and the disaster, which returns
 * through OnDisasterStop. The senders only send; stage, building and overlay change in the
 * handlers, on the master as well. Each client keeps its own alivePlayers and decides its own
 * reward from it.
 */
#include "core/DisasterManager.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/DisasterBehaviour.h"
#include "core/DisasterRegistry.h"
#include "core/MatchLinks.h"
#include "core/MultiTag.h"
#include "core/OwnedInterval.h"
#include "core/PlayerWaiter.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

using bs::net::CallInfo;
using bs::net::Target;
namespace calls = bs::proto::calls;
using Norrin::Timers::Clock;
using Norrin::Timers::Interval;

BS_COMPONENT(DisasterManager, [](bs::TypeBuilder<DisasterManager>& t) {
    t.Field("testTrigger", &DisasterManager::testTrigger)
        .Field("walls", &DisasterManager::walls)
        .Field("waitingDialog", &DisasterManager::waitingDialog)
        .Field("waitingDialogBackground", &DisasterManager::waitingDialogBackground)
        .Field("screenColorRawImage", &DisasterManager::screenColorRawImage)
        .Field("leaveTurretButton", &DisasterManager::leaveTurretButton)
        .Field("turretFireButton", &DisasterManager::turretFireButton)
        .Listed();
});

namespace {
constexpr int kPreMatchSeconds = 10;
constexpr float kPlayerCheckPeriod = 0.2f;
constexpr double kBuildAlertDelay = 5.0;
}  // namespace

DisasterManager* DisasterManager::GetDisasterManager(bs::Context& ctx) {
    return ctx.FindFirstListed<DisasterManager>();
}

// ---------------------------------------------------------------- lifecycle

void DisasterManager::OnCreate() {
    // Handlers come first, because the stage call sent next is also meant for this client.
    RegisterHandlers();
    if (N_IsMaster()) SetStageMethod(0);
}

void DisasterManager::OnStart() {
    NorrinBehaviour::OnStart();
    // Only the master switches building off for the room. Any other client keeps what the room
    // says (a joiner's replayed calls came before this; after a reload nothing has come yet, so off)
    // and changes nobody else's.
    if (N_IsMaster()) {
        SetCanBuild(false);
    } else {
        HideWaitingDialog();
        MatchLinks::SetCanBuild(Ctx(), canBuild);
    }

    // The waiter and the clock can call back after this object is gone; the Ref then gives null
    // and the callback does nothing.
    bs::Ref<DisasterManager> self(this);
    if (auto* waiter = PlayerWaiter::GetPlayerWaiter(Ctx())) {
        waiter->SetEvents(
            [self](Interval&) {
                DisasterManager* m = self.Get();
                // Mastership is checked when the callback runs, not when it is set, since the host
                // can change in between. clockPrepared keeps repeated callbacks from starting a
                // second clock.
                if (!m || !m->N_IsMaster() || m->clockPrepared) return;
                m->PrepareClock();
                m->HideWaitingDialog();
                m->clockPrepared = true;
            },
            [](Interval&) {});
    } else {
        Ctx().log().Warn("no PlayerWaiter in the scene: the match never starts");
    }
    // Runs on every client, not just the master, because each one judges its own survival by its
    // own list.
    playerCheckingInterval =
        StartOwnedInterval(*this, &DisasterManager::PurgeAlivePlayers, kPlayerCheckPeriod);
}

void DisasterManager::OnFrame() {
    // The trigger stays set until this client is master and owns the object, and then starts one
    // cycle.
    if (!testTrigger) return;
    auto* id = OwnIdentity();
    if (!N_IsMaster() || !id || !id->IsMine()) return;
    testTrigger = false;
    StartNewDisaster();
}

void DisasterManager::OnDestroy() {
    // The pre-match clock is not held here and so is not stopped; its callbacks find the Ref empty
    // instead.
    Interval::Stop(playerCheckingInterval);
    Interval::Stop(alertInterval);
}

void DisasterManager::RegisterHandlers() {
    // The identity carries both directions: without it no handler is bound, and SendOwn logs each
    // call it cannot send.
    auto* id = OwnIdentity();
    if (!id) {
        Ctx().log().Warn("DisasterManager has no network identity: the match calls cannot arrive");
        return;
    }
    using Self = DisasterManager;
    id->Handle(calls::SetStage, this, &Self::SetStage);
    id->Handle(calls::RestorePlayerList, this, &Self::RestorePlayerList);
    id->Handle(calls::SetCurrentDisasters, this, &Self::SetCurrentDisasters);
    id->Handle(calls::LeaveList, this, &Self::LeaveList);
    id->Handle(calls::RespawnRPC, this, &Self::RespawnRPC);
    id->Handle(calls::CheckLocalPlayerWon, this, &Self::CheckLocalPlayerWon);
    id->Handle(calls::RewardPlayersWithDisasterEnd, this, &Self::RewardPlayersWithDisasterEnd);
    id->Handle(calls::SetBlockWall, this, &Self::SetBlockWall);
    id->Handle(calls::SetCanBuildRPC, this, &Self::SetCanBuildRPC);
    id->Handle(calls::SetCanSpawnPropRPC, this, &Self::SetCanSpawnPropRPC);
    id->Handle(calls::SetScreenColorRPC, this, &Self::SetScreenColorRPC);
    id->Handle(calls::DisableScreenColorRPC, this, &Self::DisableScreenColorRPC);
    id->Handle(calls::OpenInventory, this, &Self::OpenInventory);
}

// ---------------------------------------------------------------- senders

template <class... A, class... U>
void DisasterManager::SendOwn(const bs::proto::Call<A...>& call, Target target, U&&... args) {
    if (auto* id = OwnIdentity())
        id->Send(call, target, std::forward<U>(args)...);
    else
        Ctx().log().Warn(std::string(call.name) + " not sent: the DisasterManager has no network identity");
}

void DisasterManager::SetStageMethod(int newStage) {
    // Buffered calls are replayed to later joiners, which suits lasting state such as the stage or
    // the tint. One-time events such as Respawn go to Target::All, or a joiner would run through
    // all the past ones.
    SendOwn(calls::SetStage, Target::AllBuffered, newStage);
}
void DisasterManager::SetCanBuild(bool b) {
    SendOwn(calls::SetCanBuildRPC, Target::AllBuffered, b);
}
void DisasterManager::SetCanSpawnProp(bool b) {
    SendOwn(calls::SetCanSpawnPropRPC, Target::AllBuffered, b);
}

void DisasterManager::SetScreenColor(const glm::u8vec4& color) {
    // The order r, g, b, a and the length of four are what SetScreenColorRPC expects.
    SendOwn(calls::SetScreenColorRPC, Target::AllBuffered,
            bs::net::ByteArray{color.r, color.g, color.b, color.a});
}

void DisasterManager::DisableScreenColor() {
    SendOwn(calls::DisableScreenColorRPC, Target::AllBuffered);
}
void DisasterManager::SetBlockWallEnabled(bool b) {
    SendOwn(calls::SetBlockWall, Target::All, b);
}
void DisasterManager::Respawn() {
    SendOwn(calls::RespawnRPC, Target::All);
}
void DisasterManager::RestorePlayerListMethod() {
    // The call names the players of this cycle: replayed to a later joiner, "the room's players"
    // would include the joiner, who would then count itself a survivor of a cycle it never played.
    std::vector<int> actors;
    if (auto* net = Net())
        for (const auto& p : net->PlayerList()) actors.push_back(p.actor);
    SendOwn(calls::RestorePlayerList, Target::AllBuffered, actors);
}

void DisasterManager::SetCurrentDisastersMethod(const std::vector<std::string>& names) {
    SendOwn(calls::SetCurrentDisasters, Target::AllBuffered, names);
}

// ---------------------------------------------------------------- the cycle

std::vector<std::string> DisasterManager::RandomDisaster() {
    // Gives a list of one name, and disasters must hold at least one. Titles, triggers and rewards
    // loop over the list, so they do not depend on its length.
    return {disasters[static_cast<size_t>(N_RandomInteger(0, static_cast<int>(disasters.size())))]};
}

void DisasterManager::PrepareClock() {
    // The waiter has done its part once a clock is due; its events would otherwise ask for
    // another.
    if (auto* waiter = PlayerWaiter::GetPlayerWaiter(Ctx())) waiter->ClearEvents();
    HideWaitingDialog();
    // When a mode controller takes over, no clock starts here, so this path does not lead to
    // StartNewDisaster.
    if (MatchLinks::ModeTakesOver(Ctx())) return MatchLinks::ModePrepareForNewMatch(Ctx());
    bs::Ref<DisasterManager> self(this);
    // Only the master runs this clock and sends each value to all. It shows 0:10 down to 0:01, and
    // a second later the end callback starts the cycle. StartNewDisaster checks mastership again,
    // as it may have moved during those ten seconds.
    Clock::StartTick(
        Ctx(), 0, kPreMatchSeconds,
        [self](int minutes, int seconds) {
            if (DisasterManager* m = self.Get()) m->N_SetTimeText(minutes, seconds, Target::All);
        },
        [self](int, int) {
            if (DisasterManager* m = self.Get()) m->StartNewDisaster();
        });
}

void DisasterManager::StartNewDisaster() {
    if (!N_IsMaster()) return;
    N_StartIconSorting();
    // The stage field itself changes in the SetStage handler. After a reset to 0 the next cycle is
    // stage 1.
    SetStageMethod(stage + 1);
    Respawn();
    currentDisasters.clear();
    // Everyone in the room starts the cycle alive. The list is filled here for the master and then
    // sent as actor numbers, from which the clients rebuild it.
    alivePlayers = Net()->PlayerList();
    RestorePlayerListMethod();
    currentDisasters = RandomDisaster();
    SetCurrentDisastersMethod(currentDisasters);

    counter = kAnnouncementCount;
    // An announcement still running would share counter with the new one and make it count down
    // twice as fast.
    Interval::Stop(alertInterval);
    alertInterval = StartOwnedInterval(*this, &DisasterManager::AnnouncementTick, 1.0f);
}

// Ticks once a second and, unlike the pre-match clock, does show 0:00. A counter starting at 3
// shows 0:03, 0:02, 0:01 and 0:00, and the disaster is announced on that fourth tick.
void DisasterManager::AnnouncementTick() {
    N_SetTimeText(0, counter, Target::All);
    if (counter <= 0) {
        AlertDisaster();
        // Without the stop the next tick would announce and start the disaster again, as counter
        // stays at or below zero.
        Interval::Stop(alertInterval);
    }
    counter--;
}

std::string DisasterManager::DisasterTitles() const {
    // Names without a disaster in the scene are skipped. Each title is followed by a space, the
    // last one too.
    std::string titles;
    for (const std::string& name : currentDisasters)
        if (DisasterBehaviour* d = DisasterRegistry::Find(Ctx(), name))
            titles += std::string(d->Descriptor().disasterTitle) + " ";
    return titles;
}

void DisasterManager::AlertDisaster() {
    N_ShowAlert("Next Disaster", DisasterTitles(), Target::All);
    for (const std::string& name : currentDisasters) {
        TriggerDisaster(name);
        N_SetIconSorting(name);
    }
    // The wall opens and building is allowed after the disasters have started, so this true is
    // sent later than anything StartDisaster sends during its own call.
    SetBlockWallEnabled(false);
    SetCanBuild(true);
}

void DisasterManager::TriggerDisaster(DisasterBehaviour& disasterBehaviour) {
    disasterBehaviour.StartDisaster();
    // Each triggered disaster starts its own routine, so the build alert and the inventory call
    // follow five seconds after each start.
    StartRoutine(BuildToEscape());
}

void DisasterManager::TriggerDisaster(const std::string& disaster) {
    if (DisasterBehaviour* d = DisasterRegistry::Find(Ctx(), disaster)) TriggerDisaster(*d);
}

bs::Routine DisasterManager::BuildToEscape() {
    co_await bs::Wait(kBuildAlertDelay);
    N_ShowTopAlert("Build to escape", Target::All);
    SendOwn(calls::OpenInventory, Target::All);
}

std::string DisasterManager::SurvivorsText() const {
    auto* net = Net();
    // Actor 0 stands in when there is no network, so that the text can still be built.
    const int master = net ? net->MasterActor() : 0;
    // One line per survivor, with the host marked: host A and guest B give "[HOST] A", then "B". A
    // player without a nickname leaves the name blank.
    std::string text;
    for (const bs::net::Player& p : alivePlayers)
        text += (p.actor == master ? "[HOST] " : "") + p.nickname.value_or("") + "\n";
    return text;
}

void DisasterManager::OnDisasterStop() {
    if (!N_IsMaster()) return;
    PrepareClock();
    // Set here too, so that a waiter callback that comes late finds the clock prepared and starts
    // no second one.
    clockPrepared = true;
    N_ShowAlert("Survivors", SurvivorsText(), Target::All);
    if (alivePlayers.empty()) {
        N_ShowAlert("Info", "No one survived. Restarting match...", Target::All);
        // StartNewDisaster adds one to this, so the restarted match begins at stage 1.
        SetStageMethod(0);
    }
    Respawn();
    // Clients work out the reward from their own alivePlayers, currentDisasters and stage, so this
    // must go out before the next StartNewDisaster replaces them.
    SendOwn(calls::CheckLocalPlayerWon, Target::All);
    SetBlockWallEnabled(true);
}

void DisasterManager::HideWaitingDialog() {
    if (auto* w = waitingDialog.Get()) w->SetActive(false);
    if (auto* b = waitingDialogBackground.Get()) b->SetActive(false);
}

void DisasterManager::PurgeAlivePlayers() {
    auto* net = Net();
    if (!net) return;
    const auto room = net->PlayerList();
    // Players who left the room without a LeaveList call drop out here, within about 0.2 seconds;
    // otherwise they would be listed as survivors. Actor numbers are compared, not names.
    std::erase_if(alivePlayers, [&](const bs::net::Player& p) {
        return std::none_of(room.begin(), room.end(),
                            [&](const bs::net::Player& r) { return r.actor == p.actor; });
    });
}

void DisasterManager::RewardLocalPlayerIfAlive() {
    auto* net = Net();
    if (!net) return;
    const int me = net->LocalActor();
    // A client that died, or joined after the cycle began, is not in its list and gets nothing.
    if (std::none_of(alivePlayers.begin(), alivePlayers.end(),
                     [&](const bs::net::Player& p) { return p.actor == me; }))
        return;
    // Counted once per cycle, however many disasters it held.
    MatchLinks::CountSurvival(Ctx());
    // Rewards grow with the stage: a coinReward of 2 at stage 4 gives 8 coins. A name without a
    // disaster in the scene pays nothing.
    for (const std::string& name : currentDisasters)
        if (DisasterBehaviour* d = DisasterRegistry::Find(Ctx(), name))
            MatchLinks::RewardSurvivor(Ctx(), name, d->coinReward * stage, d->xpReward * stage);
}

// ---------------------------------------------------------------- handlers

void DisasterManager::SetStage(const CallInfo&, int newStage) {
    stage = newStage;
    // The driver reads its own field and the disasters read this shared value, so both must be
    // written together.
    DisasterBehaviour::stage(Ctx()) = newStage;
    bs::GameObject* label = MultiTag::FindFirst(Ctx(), "Stage");
    if (auto* text = label ? label->GetComponent<bs::Text>() : nullptr)
        text->text = "Stage: " + std::to_string(newStage);
}

void DisasterManager::RestorePlayerList(const CallInfo&, const std::vector<int>& actors) {
    alivePlayers.clear();
    auto* net = Net();
    if (!net) return;
    // Keeps only listed players who are still in the room. If 1, 2 and 3 were sent, 2 has left and
    // 4 joins later, the replay gives 4 a list of 1 and 3, without itself.
    for (const auto& p : net->PlayerList())
        if (std::find(actors.begin(), actors.end(), p.actor) != actors.end()) alivePlayers.push_back(p);
}

void DisasterManager::SetCurrentDisasters(const CallInfo&, const std::vector<std::string>& names) {
    currentDisasters = names;
}

void DisasterManager::LeaveList(const CallInfo& info, int playerID) {
    // Actor 3 may remove 3, but removing 2 takes the master. A refused call leaves the list as it
    // was.
    if (playerID != info.senderActor && !info.senderIsMaster) {
        if (auto* net = Net())
            net->WarnAbout(info.senderActor, "refused LeaveList(" + std::to_string(playerID) +
                                                 ") from actor " + std::to_string(info.senderActor) +
                                                 ": a player only leaves the list for itself");
        return;
    }
    // Removing a player who is no longer listed changes nothing, so a repeated call does no harm.
    std::erase_if(alivePlayers, [&](const bs::net::Player& p) { return p.actor == playerID; });
}

void DisasterManager::RespawnRPC(const CallInfo&) {
    MatchLinks::RespawnLocalPlayer(Ctx());
}

void DisasterManager::CheckLocalPlayerWon(const CallInfo&) {
    RewardLocalPlayerIfAlive();
}

void DisasterManager::RewardPlayersWithDisasterEnd(const CallInfo&) {
    RewardLocalPlayerIfAlive();
}

void DisasterManager::SetBlockWall(const CallInfo&, bool b) {
    if (auto* wall = walls.Get()) wall->SetActive(b);
}

void DisasterManager::SetCanBuildRPC(const CallInfo&, bool b) {
    // Kept as well as applied, because a replayed call can arrive before OnStart, which then
    // applies the stored value again.
    canBuild = b;
    MatchLinks::SetCanBuild(Ctx(), b);
}

void DisasterManager::SetCanSpawnPropRPC(const CallInfo&, bool b) {
    canSpawnProp = b;
    MatchLinks::SetEnabledProps(Ctx(), b);
}

void DisasterManager::SetScreenColorRPC(const CallInfo&, const bs::net::ByteArray& color) {
    // Checked before the four bytes are read by index below; a wrong length keeps the present
    // tint.
    if (color.size() != 4) {
        Ctx().log().Warn("refused SetScreenColorRPC: a colour is four bytes, got " +
                         std::to_string(color.size()));
        return;
    }
    if (auto* image = screenColorRawImage.Get())
        image->color = glm::vec4(color[0], color[1], color[2], color[3]) / 255.0f;
}

void DisasterManager::DisableScreenColorRPC(const CallInfo&) {
    // Alpha 0 makes the overlay invisible while its object stays active, ready for the next tint.
    if (auto* image = screenColorRawImage.Get()) image->color = glm::vec4(0.0f);
}

void DisasterManager::OpenInventory(const CallInfo&) {
    MatchLinks::OpenInventory(Ctx());
}
