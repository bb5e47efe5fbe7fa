// A shared call is sent and handled only with the argument types its declaration gives: any
// other send or handler does not compile. Checked here as what the compiler accepts.

#include <string>
#include <string_view>
#include <vector>

#include "platform/net/NetworkIdentity.h"

namespace {

namespace calls = bs::proto::calls;
using bs::net::CallInfo;
using bs::net::NetworkIdentity;
using bs::net::Target;

// True only if both ways of sending compile. Nothing is executed, so the target and the 2 only
// need fitting types. A mismatch must show in the declarations or constraints of Send and SendTo:
// an error inside their bodies would stop the build instead of making this false.
template <class Call, class... U>
concept Sendable = requires(NetworkIdentity& id, const Call& call, U&&... args) {
    id.Send(call, Target::All, std::forward<U>(args)...);
    id.SendTo(call, 2, std::forward<U>(args)...);
};

// Declared early because the concept below names a pointer to it; the members are needed only by
// the assertions after its definition.
struct Handlers;
template <class Call, class Fn>
concept Handleable = requires(NetworkIdentity& id, const Call& call, Handlers* self, Fn fn) {
    id.Handle(call, self, fn);
};

using SetStage = decltype(calls::SetStage);                 // (int)
using ShowAlert = decltype(calls::ShowAlert);               // (string, string)
using TeleportObject = decltype(calls::TeleportObjectRPC);  // (int, vector<float>)
using Respawn = decltype(calls::RespawnRPC);                // ()

static_assert(Sendable<SetStage, int>);
static_assert(Sendable<SetStage, const int&>);
static_assert(!Sendable<SetStage>, "too few arguments");
static_assert(!Sendable<SetStage, int, int>, "too many arguments");
static_assert(!Sendable<SetStage, std::string>, "text for a number");
// The language would convert float to int, and bool to int, silently, so these refusals have to
// come from the call's own check.
static_assert(!Sendable<SetStage, float>, "a float for an int");
static_assert(!Sendable<SetStage, bool>, "a bool for an int");
static_assert(!Sendable<decltype(calls::SetCanBuildRPC), int>, "an int for a bool");
// Five characters and the terminating zero make the array of 6.
static_assert(Sendable<ShowAlert, const char (&)[6], std::string>, "text as a literal");
static_assert(Sendable<ShowAlert, std::string_view, const std::string&>);
static_assert(!Sendable<ShowAlert, std::string, int>);
static_assert(!Sendable<ShowAlert, std::nullptr_t, std::string>);
static_assert(Sendable<TeleportObject, int, std::vector<float>>);
static_assert(!Sendable<TeleportObject, std::vector<float>, int>, "arguments in the wrong order");
// The element type counts too, not just that a vector is given.
static_assert(!Sendable<TeleportObject, int, std::vector<int>>);
static_assert(Sendable<Respawn>);
static_assert(!Sendable<Respawn, int>);

// The bodies are empty because only the parameter lists matter. A handler may take the CallInfo
// first or leave it out, and may take an argument by value or by const reference.
struct Handlers {
    void Stage(int) {}
    void StageFrom(const CallInfo&, int) {}
    void StageAsText(const std::string&) {}
    void StageAndMore(int, int) {}
    void Teleport(int, const std::vector<float>&) {}
    void TeleportByValue(const CallInfo&, int, std::vector<float>) {}
    void TeleportSwapped(const std::vector<float>&, int) {}
    void Nothing() {}
    void NothingFrom(const CallInfo&) {}
};

static_assert(Handleable<SetStage, decltype(&Handlers::Stage)>);
static_assert(Handleable<SetStage, decltype(&Handlers::StageFrom)>);
static_assert(!Handleable<SetStage, decltype(&Handlers::StageAsText)>);
static_assert(!Handleable<SetStage, decltype(&Handlers::StageAndMore)>);
// A handler cannot leave out the declared arguments, although it may leave out the CallInfo.
static_assert(!Handleable<SetStage, decltype(&Handlers::Nothing)>);
static_assert(Handleable<TeleportObject, decltype(&Handlers::Teleport)>);
static_assert(Handleable<TeleportObject, decltype(&Handlers::TeleportByValue)>);
static_assert(!Handleable<TeleportObject, decltype(&Handlers::TeleportSwapped)>);
static_assert(Handleable<Respawn, decltype(&Handlers::Nothing)>);
static_assert(Handleable<Respawn, decltype(&Handlers::NothingFrom)>);
// The reverse case: a call without arguments has nothing to give the handler's int.
static_assert(!Handleable<Respawn, decltype(&Handlers::Stage)>);

}  // namespace
