/*
 * Gives a scene object its identity in the room and carries its remote calls both ways. On
 * creation the component looks up the context's network and, if a networked creation is under way,
 * takes view id, owner and data from it before registering. Outgoing calls pass through SendCall
 * to the network. Incoming ones reach Receive, which finds the handler by method name, checks the
 * sender against the handler's rule and only then runs it. Without a network the object counts as
 * local, and a sent call runs at once through the same Receive.
 */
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
    // Outside a networked creation there is nothing to take: the view id stays as the fields set
    // it and the owner stays 0.
    if (const proto::ObjectCreated* made = network_->TakeCreation()) {
        viewId = made->spawn.viewId;
        ownerActor_ = creatorActor_ = made->creator;
        // Data of a type the game never sends (null, table) leaves none at all.
        instantiationData_.clear();
        for (const proto::Value& v : made->spawn.data) {
            Arg a;
            if (!FromWire(v, a)) {
                instantiationData_.clear();
                break;
            }
            instantiationData_.push_back(std::move(a));
        }
    }
    // View id 0 means no identity in the room, so such an object is not registered.
    if (viewId != 0) network_->Register(*this);
}

void NetworkIdentity::OnDestroy() {
    if (network_) network_->Unregister(*this);
}

bool NetworkIdentity::IsMine() const {
    if (!network_) return true;  // no network: everything is local
    // Owner 0 resolves to whoever is master client at the moment, so these objects change hands
    // with the master role while no field changes.
    if (ownerActor_ == 0) return network_->IsMasterClient();
    return ownerActor_ == network_->LocalActor();
}

int NetworkIdentity::OwnerActorNr() const {
    if (!network_) return 0;
    return ownerActor_ ? ownerActor_ : network_->MasterActor();
}

void NetworkIdentity::SendCall(const proto::CallRule& rule, Target target, int actor, Args args) {
    const std::string method(rule.name);
    if (!rule.keeping.buffered && (target == Target::AllBuffered || target == Target::OthersBuffered)) {
        Ctx().log().Error(method + " is not kept for players who join later; sent unbuffered");
        target = target == Target::AllBuffered ? Target::All : Target::Others;
    }
    // The local call passes every sender rule: it is marked as coming from the master and from
    // this client, and its actor 0 equals what OwnerActorNr returns without a network.
    if (!network_) return Receive(method, CallInfo{0, true, true}, args);  // no network: it runs here
    network_->SendRpc(*this, method, target, actor, std::move(args));
}

bool NetworkIdentity::Admits(MaySend sender, const CallInfo& info) const {
    switch (sender) {
        case MaySend::Anyone:
            return true;
        case MaySend::Master:
            return info.senderIsMaster;
        case MaySend::MasterOrItself:
            return info.senderIsMaster || info.local;
        case MaySend::Owner:
            return info.senderActor == OwnerActorNr();
    }
    // A rule value outside the cases above admits nobody.
    return false;
}

void NetworkIdentity::Receive(const std::string& method, const CallInfo& info, const Args& args) {
    auto it = handlers_.find(method);
    if (it == handlers_.end()) {
        return WarnAboutSender(
            *this, info, "remote call " + method + " on \"" + object().Name() + "\" has no handler; dropped");
    }
    if (!Admits(it->second.sender, info)) {
        const char* who = it->second.sender == MaySend::Owner ? "the object's owner" : "the master client";
        return WarnAboutSender(*this, info,
                               "refused " + method + " from actor " + std::to_string(info.senderActor) +
                                   " on \"" + object().Name() + "\": only " + who + " may send it");
    }
    auto handler = it->second.run;  // the handler may replace itself
    handler(info, args);
}

void NetworkIdentity::BadArgs(Component& self, const std::string& method, const CallInfo& info,
                              const Args& args) {
    std::string types;
    for (const Arg& a : args) types += std::string(types.empty() ? "" : ", ") + ArgTypeName(a);
    WarnAboutSender(self, info,
                    "remote call " + method + " on \"" + self.object().Name() + "\" with arguments (" +
                        types + ") that do not match its handler; dropped");
}

void NetworkIdentity::WarnAboutSender(Component& self, const CallInfo& info, const std::string& line) {
    if (Network* net = Network::Of(self.Ctx()))
        net->WarnAbout(info.senderActor, line);
    else
        self.Ctx().log().Warn(line);
}

}  // namespace bs::net
