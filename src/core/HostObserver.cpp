#include "core/HostObserver.h"

#include "core/MatchLinks.h"
#include "core/OwnedInterval.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"

using Norrin::Timers::Clock;
using Norrin::Timers::Interval;

BS_COMPONENT(HostObserver,
             [](bs::TypeBuilder<HostObserver>& t) { t.Field("loading", &HostObserver::loading); });

namespace {
// Survives the reload so that the new scene's observer tells the player.
struct HostLeftNotice {
    bool pending = false;
};
}  // namespace

HostObserver* HostObserver::GetHostObserver(bs::Context& ctx) {
    return ctx.FindObjectOfType<HostObserver>();
}

std::optional<bs::net::Player> HostObserver::RoomMaster() const {
    auto* net = bs::net::Network::Of(Ctx());
    if (!net || !net->InRoom()) return std::nullopt;
    return net->FindPlayer(net->MasterActor());
}

void HostObserver::OnStart() {
    auto& notice = Ctx().Global<HostLeftNotice>();
    if (notice.pending) {
        // The alert belongs to the reloaded scene: one shown before the load would vanish with the old one.
        notice.pending = false;
        MatchLinks::ShowAlert(Ctx(), "Info", "Host left");
    }
    currentHost = RoomMaster();
    hostInterval_ = StartOwnedInterval(*this, &HostObserver::Check, kCheckSeconds);
}

void HostObserver::OnDestroy() {
    Interval::Stop(hostInterval_);
}

bool HostObserver::IsPlayerHost() const {
    auto* net = bs::net::Network::Of(Ctx());
    return net && currentHost && currentHost->actor == net->LocalActor();
}

void HostObserver::Check() {
    const auto master = RoomMaster();
    if (!master) return;
    if (!currentHost) {
        currentHost = master;  // the room was joined after this scene started
        return;
    }
    if (master->actor == currentHost->actor) return;
    if (auto* overlay = loading.Get()) overlay->SetActive(true);
    currentHost = master;
    Ctx().log().Info("the master client is now actor " + std::to_string(master->actor) + "; reloading");
    auto& ctx = Ctx();
    Clock::StartTick(ctx, 0, 3, nullptr, [&ctx](int, int) {
        ctx.Global<HostLeftNotice>().pending = true;
        auto* net = bs::net::Network::Of(ctx);
        if (!net) return ctx.LoadScene(kGameplayScene);
        // The room keeps what it was told to create: this client's objects of the old scene
        // go from it as well, or every later joiner would be given them.
        net->DestroyOwnObjects();
        net->LoadLevel(kGameplayScene);
    });
}
