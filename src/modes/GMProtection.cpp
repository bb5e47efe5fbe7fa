/*
 * Runs the protect-the-object mode as a chain of timed steps on the master client: preparation
 * clocks lead to a disaster, and its end or the loss of the object leads back to a preparation.
 * The steps check master and mode again on entry, because a clock's callback arrives seconds after
 * it was set up. disasterRunning_ and objectLost_ change on the master alone and decide which
 * reports of an end or a loss still count. Restoring the object is sent to all clients, each
 * mending its own copy.
 */
#include "modes/GMProtection.h"

#include "building/Prop.h"
#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "disasters/DisasterCycle.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/Rigidbody.h"

namespace calls = bs::proto::calls;

using bs::net::Target;
using Norrin::Timers::Clock;

BS_COMPONENT(GMProtection, [](bs::TypeBuilder<GMProtection>& t) {
    DisasterBehaviour::DescribeFields(t);
    t.Field("test", &GMProtection::test)
        .Field("protectingObject", &GMProtection::protectingObject)
        .Field("playersCanBuild", &GMProtection::playersCanBuild)
        .Field("disaster", &GMProtection::disaster);
});

GMProtection* GMProtection::GetGMProtection(bs::Context& ctx) {
    return ctx.FindObjectOfType<GMProtection>();
}

bool GMProtection::IsModeActive() const {
    return GetGameMode() == GameResources::Game::GAME_MODES[GameResources::Game::Protector];
}

void GMProtection::OnCreate() {
    // At creation: a joiner's replayed restore must find its handler.
    if (auto* id = OwnIdentity()) id->Handle(calls::RestoreObjectRPC, this, &GMProtection::RestoreObjectRPC);
}

void GMProtection::OnStart() {
    DisasterBehaviour::OnStart();
    if (!IsModeActive()) return;
    bs::net::NetworkIdentity* id = protectingObject.Get();
    if (!id) {
        Ctx().log().Warn("GMProtection: no protected object in the scene");
        return;
    }
    // Every client switches its own copy on, so a late joiner has it too.
    id->object().SetActive(true);
    Prop* prop = ProtectedProp();
    if (!prop) {
        Ctx().log().Warn("GMProtection: the protected object has no Prop");
        return;
    }
    // The handler holds a Ref instead of a raw pointer, so a prop that dies after this controller
    // is gone finds null and does nothing.
    bs::Ref<GMProtection> self(this);
    prop->SetEventOnDie([self](Prop& p) {
        if (GMProtection* g = self.Get()) g->OnObjectDestroyed(p);
    });
}

Prop* GMProtection::ProtectedProp() const {
    bs::net::NetworkIdentity* id = protectingObject.Get();
    return id ? id->object().GetComponent<Prop>() : nullptr;
}

void GMProtection::StartPreparation(void (GMProtection::*onEnd)(), const char* banner, const char* result) {
    // The handle is overwritten below, so the old clock has to stop here; left running, it would
    // still reach its own onEnd and start a second chain of disasters.
    if (Clock* running = preparation_.Get()) running->StopTick();
    ++preparations_;
    // The clock starts at once in both cases. With a result, the second banner comes 3.5 s into
    // the 10 s and has 6.5 s left.
    if (result) {
        N_ShowTopAlert(result, Target::All);
        StartRoutine(BannerAfterResult(banner, preparations_));
    } else {
        N_ShowTopAlert(banner, Target::All);
    }
    bs::Ref<GMProtection> self(this);
    preparation_ = Clock::StartTick(
        Ctx(), 0, kPreparationSeconds,
        [self](int minutes, int seconds) {
            if (GMProtection* g = self.Get()) g->N_SetTimeText(minutes, seconds, Target::All);
        },
        [self, onEnd](int, int) {
            if (GMProtection* g = self.Get()) (g->*onEnd)();
        });
}

bs::Routine GMProtection::BannerAfterResult(const char* banner, int preparation) {
    co_await bs::Wait(kResultSeconds);
    // Suppose a disaster ends well as preparation 5 and the object is lost 1 s later: the loss
    // starts preparation 6, and this routine wakes with 5, sees 6 and keeps its outdated banner
    // back.
    if (preparation == preparations_) N_ShowTopAlert(banner, Target::All);
}

// Two preparations run before the first disaster, 10 s to announce the task and 10 s to announce
// the disaster, so about 20 s pass.
void GMProtection::PrepareForNewMatch() {
    if (!N_IsMaster() || !IsModeActive()) return;
    StartPreparation(&GMProtection::PrepareForNewDisaster, "Protect the cube", nullptr);
}

void GMProtection::PrepareForNewDisaster() {
    PrepareNextDisaster(nullptr);
}

void GMProtection::PrepareNextDisaster(const char* result) {
    if (!N_IsMaster() || !IsModeActive()) return;
    N_StartIconSorting();
    StartPreparation(&GMProtection::StartNewDisaster, "Triggering new disaster", result);
}

void GMProtection::StartNewDisaster() {
    if (!N_IsMaster() || !IsModeActive()) return;
    DisasterManager* driver = DisasterManager::GetDisasterManager(Ctx());
    if (!driver) {
        Ctx().log().Warn("GMProtection: no DisasterManager; no disaster started");
        return;
    }
    // Hazards of the stopped disaster may have hit the object since: the new match starts it whole.
    if (objectLost_) SendRestore();
    objectLost_ = false;
    // Set before any disaster is triggered: one that ends at once calls EndMatch, which would
    // ignore the report and leave the chain without a next step.
    disasterRunning_ = true;
    driver->SetStageMethod(stage(Ctx()) + 1);
    driver->Respawn();
    driver->RestorePlayerListMethod();
    // The alert and the loop below read the draw back from the driver, so it has to be stored
    // first.
    driver->SetCurrentDisastersMethod(driver->RandomDisaster());
    N_ShowAlert("Next Disaster", driver->DisasterTitles(), Target::All);
    // A copy: a disaster that ends at once must not change the list under the loop.
    const std::vector<std::string> drawn = driver->currentDisasters;
    for (const std::string& name : drawn) {
        driver->TriggerDisaster(name);
        N_SetIconSorting(name);
    }
    driver->SetBlockWallEnabled(false);
    SetCanBuild(true);
}

void GMProtection::EndMatch() {
    if (!N_IsMaster() || !IsModeActive()) return;
    // After a loss the cut-short disaster still reports its end: that cycle is over already.
    if (!disasterRunning_) {
        Ctx().log().Info("GMProtection: end of a disaster of a lost match; ignored");
        return;
    }
    // Cleared before the rewards go out, so a second report of the same end is ignored and pays
    // nothing.
    disasterRunning_ = false;
    DisasterManager* driver = DisasterManager::GetDisasterManager(Ctx());
    auto* driverId = driver ? driver->object().GetComponent<bs::net::NetworkIdentity>() : nullptr;
    if (driverId)
        driverId->Send(calls::RewardPlayersWithDisasterEnd, Target::All);
    else
        Ctx().log().Warn("GMProtection: no driver identity; survivors not rewarded");
    PrepareNextDisaster(kCubeHeld);
}

// Without a driver the answer is false, not true.
bool GMProtection::AllPlayersDie() const {
    DisasterManager* driver = DisasterManager::GetDisasterManager(Ctx());
    return driver && driver->alivePlayers.empty();
}

void GMProtection::OnObjectDestroyed(Prop&) {
    if (!N_IsMaster() || !IsModeActive() || objectLost_) return;
    objectLost_ = true;
    // Both flags change before StopRunning, because the disaster cut short there still reports its
    // end. EndMatch would otherwise reward the players and announce that the cube held.
    disasterRunning_ = false;
    N_ShowAlert("Info", "Object was destroyed...", Target::All);
    DisasterCycle::StopRunning(Ctx());
    SendRestore();
    // A loss goes back to the first of the two preparations, so the next disaster is about 20 s
    // away, against 10 s after a cube that held.
    StartPreparation(&GMProtection::PrepareForNewDisaster, "Protect the cube", kCubeLost);
}

// Without a network identity just this client's copy is restored.
void GMProtection::SendRestore() {
    if (auto* id = OwnIdentity())
        id->Send(calls::RestoreObjectRPC, Target::All);
    else
        RestoreObject();
}

void GMProtection::RestoreObjectRPC(const bs::net::CallInfo&) {
    RestoreObject();
}

void GMProtection::RestoreObject() {
    Prop* prop = ProtectedProp();
    if (!prop) return;
    prop->kinematicHealth = prop->defaultKinematicHealth;
    prop->generalHealth = prop->defaultGeneralHealth;
    // A kinematic body does not answer to forces or gravity, so the object stays where it is now;
    // its position is not reset.
    if (auto* body = prop->object().GetComponent<bs::Rigidbody>()) body->isKinematic = true;
}
