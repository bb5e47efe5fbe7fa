#pragma once
// The network identity of a scene object: its view id and owner, remote calls
// by name, and its state stream.
//
//   identity->Handle("SetStage", MaySend::Master, this, &DisasterManager::SetStage);         // void
//   SetStage(int) identity->HandleFrom("LeaveList", MaySend::Anyone, this, &DisasterManager::LeaveList);  //
//   (const CallInfo&, int) identity->RPC("SetStage", Target::AllBuffered, {stage});
//
// A call from a sender its handler does not admit, or whose arguments do not match the handler
// (count or types), is logged and dropped.

#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetTypes.h"
#include "platform/net/StateStream.h"
#include "protocol/Limits.h"

namespace bs::net {

class Network;

// View ids below this are fixed by scene data; networked creations get
// actorNumber * kViewIdsPerActor + n, as the room server hands them out.
constexpr int kViewIdsPerActor = proto::kViewIdsPerActor;

class NetworkIdentity : public bs::Component {
public:
    int viewId = 0;
    float sendRate = 15.0f;  // state stream records per second

    bool IsMine() const;
    int OwnerActorNr() const;
    int CreatorActorNr() const { return creatorActor_; }
    bool IsSceneObject() const { return viewId > 0 && viewId < kViewIdsPerActor; }
    const Args& InstantiationData() const { return instantiationData_; }

    void RPC(const std::string& method, Target target, Args args = {});
    void RPC(const std::string& method, const Player& player, Args args = {});
    void RPCToActor(const std::string& method, int actor, Args args = {});
    // A warning about what the sender of a call or a record sent, on the log of `self`'s client:
    // at most one line a second per sender (see Network::WarnAbout).
    static void WarnAboutSender(Component& self, const CallInfo& info, const std::string& line);

    using RawHandler = std::function<void(const CallInfo&, const Args&)>;
    void HandleRaw(const std::string& method, MaySend sender, RawHandler handler) {
        handlers_[method] = Handler{sender, std::move(handler)};
    }

    template <class C, class... A>
    void Handle(const std::string& method, MaySend sender, C* self, void (C::*fn)(A...)) {
        bs::Ref<C> ref(self);
        Component* me = this;
        HandleRaw(method, sender, [ref, fn, method, me](const CallInfo& info, const Args& args) {
            C* target = ref.Get();
            if (!target) return;
            std::tuple<std::decay_t<A>...> values;
            if (!Unpack(args, values, std::index_sequence_for<A...>{}))
                return BadArgs(*me, method, info, args);
            std::apply([&](auto&... v) { (target->*fn)(v...); }, values);
        });
    }
    template <class C, class... A>
    void HandleFrom(const std::string& method, MaySend sender, C* self,
                    void (C::*fn)(const CallInfo&, A...)) {
        bs::Ref<C> ref(self);
        Component* me = this;
        HandleRaw(method, sender, [ref, fn, method, me](const CallInfo& info, const Args& args) {
            C* target = ref.Get();
            if (!target) return;
            std::tuple<std::decay_t<A>...> values;
            if (!Unpack(args, values, std::index_sequence_for<A...>{}))
                return BadArgs(*me, method, info, args);
            std::apply([&](auto&... v) { (target->*fn)(info, v...); }, values);
        });
    }

    // Runs a received call; unknown methods, senders the handler does not admit and bad
    // arguments are logged and dropped.
    void Receive(const std::string& method, const CallInfo& info, const Args& args);

    // State stream: the owner's writer runs at sendRate, the others' reader on every record.
    std::function<void(StreamWriter&)> onStreamWrite;
    std::function<void(StreamReader&, const CallInfo&)> onStreamRead;

    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class Network;
    template <class Tuple, size_t... I>
    static bool Unpack(const Args& args, Tuple& out, std::index_sequence<I...>) {
        if (args.size() != sizeof...(I)) return false;
        return (UnpackOne(args[I], std::get<I>(out)) && ...);
    }
    template <class T>
    static bool UnpackOne(const Arg& a, T& out) {
        const T* v = std::get_if<T>(&a);
        if (!v) return false;
        out = *v;
        return true;
    }
    static void BadArgs(Component& self, const std::string& method, const CallInfo& info, const Args& args);
    bool Admits(MaySend sender, const CallInfo& info) const;

    struct Handler {
        MaySend sender = MaySend::Master;
        RawHandler run;
    };

    Network* network_ = nullptr;
    int ownerActor_ = 0;  // 0: the room (scene objects belong to the master client)
    int creatorActor_ = 0;
    Args instantiationData_;
    double nextSend_ = 0;
    std::unordered_map<std::string, Handler> handlers_;
};

}  // namespace bs::net
