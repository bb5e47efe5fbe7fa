#pragma once
// The network identity of a scene object: its view id and owner, the remote calls declared in
// protocol/Calls.h, and its state stream.
//
//   identity->Handle(proto::calls::SetStage, this, &DisasterManager::SetStage);
//       // SetStage(int) or SetStage(const CallInfo&, int): the types the call declares
//   identity->Send(proto::calls::SetStage, Target::AllBuffered, stage);
//   identity->SendTo(proto::calls::TakeDamageRpc, actor, damage, attacker);
//
// Arguments or a handler of other types than the call declares do not compile. A received call
// from a sender its declaration does not admit, or whose arguments do not match it (count or
// types), is logged and dropped.

#include <concepts>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetTypes.h"
#include "platform/net/StateStream.h"
#include "protocol/Calls.h"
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

    // Sends a declared call to `target`. A call that is not kept for later joiners goes to a
    // buffered target unbuffered, with an error on the log.
    template <class... A, class... U>
    requires proto::ArgumentsOf<proto::Call<A...>, U...>
    void Send(const proto::Call<A...>& call, Target target, U&&... args) {
        SendCall(call.Rule(), target, 0, Args{Arg(std::in_place_type<A>, std::forward<U>(args))...});
    }
    // Sends a declared call to one player (nobody when `actor` is not above 0).
    template <class... A, class... U>
    requires proto::ArgumentsOf<proto::Call<A...>, U...>
    void SendTo(const proto::Call<A...>& call, int actor, U&&... args) {
        if (actor <= 0) return;
        SendCall(call.Rule(), Target::All, actor, Args{Arg(std::in_place_type<A>, std::forward<U>(args))...});
    }

    // Runs `fn` on `self` for every admitted call of this kind that arrives with the declared
    // argument types; `fn` takes those types, after a `const CallInfo&` when it asks who sent it.
    template <class C, class... A, class... P>
    requires std::same_as<proto::TypeList<A...>, proto::TypeList<std::remove_cvref_t<P>...>>
    void Handle(const proto::Call<A...>& call, C* self, void (C::*fn)(P...)) {
        Register(call.Rule(), Runner<A...>(self, call.name,
                                           [fn](C& c, const CallInfo&, const A&... v) { (c.*fn)(v...); }));
    }
    template <class C, class... A, class... P>
    requires std::same_as<proto::TypeList<A...>, proto::TypeList<std::remove_cvref_t<P>...>>
    void Handle(const proto::Call<A...>& call, C* self, void (C::*fn)(const CallInfo&, P...)) {
        Register(call.Rule(), Runner<A...>(self, call.name, [fn](C& c, const CallInfo& info, const A&... v) {
                     (c.*fn)(info, v...);
                 }));
    }

    // A warning about what the sender of a call or a record sent, on the log of `self`'s client:
    // at most one line a second per sender (see Network::WarnAbout).
    static void WarnAboutSender(Component& self, const CallInfo& info, const std::string& line);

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
    using RawHandler = std::function<void(const CallInfo&, const Args&)>;
    static void BadArgs(Component& self, const std::string& method, const CallInfo& info, const Args& args);
    void SendCall(const proto::CallRule& rule, Target target, int actor, Args args);
    void Register(const proto::CallRule& rule, RawHandler run) {
        handlers_[std::string(rule.name)] = Handler{rule.sender, std::move(run)};
    }
    // What a handler runs: unpacks the arguments as declared, then calls `fn` on a still living `self`.
    template <class... A, class C, class Fn>
    RawHandler Runner(C* self, std::string_view name, Fn fn) {
        bs::Ref<C> ref(self);
        Component* me = this;
        return [ref, fn, me, method = std::string(name)](const CallInfo& info, const Args& args) {
            C* target = ref.Get();
            if (!target) return;
            std::tuple<A...> values;
            if (!Unpack(args, values, std::index_sequence_for<A...>{}))
                return BadArgs(*me, method, info, args);
            std::apply([&](const auto&... v) { fn(*target, info, v...); }, values);
        };
    }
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
