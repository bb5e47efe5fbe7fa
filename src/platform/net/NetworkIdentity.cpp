#include "platform/net/NetworkIdentity.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"

namespace bs::net {

BS_COMPONENT(NetworkIdentity, [](bs::TypeBuilder<NetworkIdentity>& t) {
    t.Field("viewId", &NetworkIdentity::viewId).Field("sendRate", &NetworkIdentity::sendRate);
});

void NetworkIdentity::OnCreate() {
    network_ = Network::Of(Ctx());
    if (!network_) return;
    if (auto p = network_->TakePending()) {
        viewId = p->viewId;
        ownerActor_ = p->owner;
        creatorActor_ = p->owner;
        instantiationData_ = std::move(p->data);
    }
    if (viewId != 0) network_->Register(*this);
}

void NetworkIdentity::OnDestroy() {
    if (network_) network_->Unregister(*this);
}

bool NetworkIdentity::IsMine() const {
    if (!network_) return true;  // no network: everything is local
    if (ownerActor_ == 0) return network_->IsMasterClient();
    return ownerActor_ == network_->LocalActorNumber();
}

int NetworkIdentity::OwnerActorNr() const {
    if (!network_) return 0;
    return ownerActor_ ? ownerActor_ : network_->MasterActorNumber();
}

void NetworkIdentity::RPC(const std::string& method, Target target, Args args) {
    if (!network_) return Receive(method, CallInfo{0, true, true}, args);
    network_->SendRpc(*this, method, target, 0, std::move(args));
}

void NetworkIdentity::RPC(const std::string& method, const PlayerInfo& player, Args args) {
    RPCToActor(method, player.actorNumber, std::move(args));
}

void NetworkIdentity::RPCToActor(const std::string& method, int actor, Args args) {
    if (actor <= 0) return;
    if (!network_) return Receive(method, CallInfo{0, true, true}, args);
    network_->SendRpc(*this, method, Target::All, actor, std::move(args));
}

void NetworkIdentity::Receive(const std::string& method, const CallInfo& info, const Args& args) {
    auto it = handlers_.find(method);
    if (it == handlers_.end()) {
        Ctx().log().Warn("remote call " + method + " on \"" + object().Name() + "\" has no handler; dropped");
        return;
    }
    auto handler = it->second;  // the handler may replace itself
    handler(info, args);
}

void NetworkIdentity::BadArgs(Component& self, const std::string& method, const Args& args) {
    std::string types;
    for (const Arg& a : args) types += std::string(types.empty() ? "" : ", ") + ArgTypeName(a);
    self.Ctx().log().Warn("remote call " + method + " on \"" + self.object().Name() + "\" with arguments (" + types +
                          ") that do not match its handler; dropped");
}

}  // namespace bs::net
