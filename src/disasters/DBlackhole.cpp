/*
 * Runs a timed black hole: a build phase leads into the disaster phase, and the end of that phase
 * stops the run. The switching goes through SetBlackholeRPC, whose handler activates or
 * deactivates the receiving client's own hole object.
 */
#include "disasters/DBlackhole.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkIdentity.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(DBlackhole, [](bs::TypeBuilder<DBlackhole>& t) {
    DisasterBehaviour::DescribeFields(t);
    t.Field("blackHole", &DBlackhole::blackHole);
});

void DBlackhole::OnCreate() {
    if (auto* id = OwnIdentity())
        id->Handle(calls::SetBlackholeRPC, this, &DBlackhole::SetBlackholeRPC);
    else
        Ctx().log().Warn("DBlackhole has no network identity: the hole cannot be switched");
}

void DBlackhole::StartDisaster() {
    cycle.StartBuildPhase({1, 0}, {0, 20}, [this] { InitDisaster(); });
}

void DBlackhole::InitDisaster() {
    SetBlackhole(true);
    cycle.StartDisasterPhase({0, 15}, [this] { StopDisaster(); });
}

void DBlackhole::StopDisaster() {
    SetCanBuild(false);
    SetBlackhole(false);
    cycle.Finish();
}

void DBlackhole::SetBlackhole(bool b) {
    // OnHostLeft also gets here through StopDisaster, so a client that is not the master returns
    // without sending anything.
    if (!N_IsMaster()) return;
    if (auto* id = OwnIdentity()) id->Send(calls::SetBlackholeRPC, bs::net::Target::All, b);
}

void DBlackhole::SetBlackholeRPC(const bs::net::CallInfo&, bool b) {
    BlackHole* hole = blackHole.Get();
    if (!hole) {
        Ctx().log().Warn("DBlackhole: no hole object in the scene");
        return;
    }
    hole->object().SetActive(b);
}
