#pragma once
// The remote calls that the game's networked objects send each other, each declared once: its
// name (what travels in RemoteCall::method), its argument types, who may send it, and whether the
// room keeps it for players who join later.
//
// The game sends and handles calls only through these declarations (NetworkIdentity::Send and
// NetworkIdentity::Handle), so a call with arguments of the wrong number or types, or a handler
// that takes other types, does not compile. What arrives from another peer is checked against
// the same types before its handler runs, and dropped with a warning when it does not match.
// The room server relays calls by name without reading them; the one rule it applies, which
// kept calls replace earlier ones, it reads from assets/server/replacing-calls.txt, which a test
// holds to this table.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace bs::proto {

// Who may send a call. The receiving client checks it before the handler runs (also when the
// sender runs the call itself); the server relays every call.
enum class MaySend : uint8_t {
    Anyone,          // any member of the room: the handler checks what the arguments claim
    Master,          // the master client
    MasterOrItself,  // the master client, or a client telling itself (the "You die" banner)
    Owner,           // whoever controls the object: its creator, or the master for scene and room objects
};

// Whether the room keeps a call for players who join later.
struct Keeping {
    bool buffered = false;  // may be sent to a buffered target (AllBuffered, OthersBuffered)
    // A kept one drops its sender's earlier kept calls on the same object of this name and of
    // `alsoReplaces`, so state sent again and again keeps one entry in the room's replay store.
    bool replacing = false;
    std::string_view alsoReplaces;
    constexpr bool operator==(const Keeping&) const = default;
};
namespace keep {
inline constexpr Keeping Live{};                 // never kept: what a later joiner need not see again
inline constexpr Keeping Kept{true, false, {}};  // may be kept; every kept one is replayed
constexpr Keeping Replacing(std::string_view alsoReplaces = {}) {
    return {true, true, alsoReplaces};
}
}  // namespace keep

// A call's rules without its argument types: what the tests and the server's data file read.
struct CallRule {
    std::string_view name;
    MaySend sender = MaySend::Master;
    Keeping keeping;
    constexpr bool operator==(const CallRule&) const = default;
};

// The types a call's argument may have: those of a Value that a call carries.
template <class T>
concept CallArgumentType = std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
    std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<uint8_t>> ||
    std::is_same_v<T, std::vector<int32_t>> || std::is_same_v<T, std::vector<float>> ||
    std::is_same_v<T, std::vector<std::string>>;

template <CallArgumentType... A>
struct Call {
    std::string_view name;
    MaySend sender = MaySend::Master;
    Keeping keeping;
    constexpr CallRule Rule() const { return {name, sender, keeping}; }
};

template <class... T>
struct TypeList {};

// What a value of type U passes as when given for an argument: its own type, and text for
// anything that reads as text (a literal, a std::string_view).
template <class U>
using PassedAs = std::conditional_t<std::is_convertible_v<U, std::string_view> &&
                                        !std::is_null_pointer_v<std::remove_cvref_t<U>>,
                                    std::string, std::remove_cvref_t<U>>;

template <class C, class... U>
inline constexpr bool kArgumentsOf = false;
template <class... A, class... U>
inline constexpr bool kArgumentsOf<Call<A...>, U...> =
    std::is_same_v<TypeList<A...>, TypeList<PassedAs<U>...>>;

// Values of types U... may be sent as the arguments of call C: as many, each of its type.
template <class C, class... U>
concept ArgumentsOf = kArgumentsOf<C, U...>;

// Every shared call: name, who may send it, keeping (keep::...), argument types.
#define BS_SHARED_CALLS(CALL)                                                                 \
    /* on the scene's RPCs_NorrinBehaviour: what every client must understand */              \
    CALL(SetTimeText, Master, Live, int32_t, int32_t)                                         \
    CALL(ShowTopAlert, MasterOrItself, Live, std::string)                                     \
    CALL(ShowAlert, Master, Live, std::string, std::string)                                   \
    CALL(StartIconSortingRPC, Master, Live)                                                   \
    CALL(SetIconSortingRPC, Master, Live, std::string)                                        \
    CALL(SpawnAsPlayer, Master, Live, std::vector<float>)                                     \
    CALL(SpawnAsProp, Master, Live)                                                           \
    CALL(SetHunterDoor, Master, Live, bool)                                                   \
    CALL(TeleportTo, Master, Live, std::vector<float>)                                        \
    CALL(TeleportObjectRPC, Master, Live, int32_t, std::vector<float>)                        \
    /* the match driver (DisasterManager) */                                                  \
    CALL(SetStage, Master, Replacing(), int32_t)                                              \
    CALL(RestorePlayerList, Master, Replacing(), std::vector<int32_t>)                        \
    CALL(SetCurrentDisasters, Master, Replacing(), std::vector<std::string>)                  \
    /* a player leaves the alive list once a cycle, and the list is restored after it */      \
    CALL(LeaveList, Anyone, Replacing(), int32_t)                                             \
    CALL(RespawnRPC, Master, Live)                                                            \
    CALL(CheckLocalPlayerWon, Master, Live)                                                   \
    CALL(RewardPlayersWithDisasterEnd, Master, Live)                                          \
    CALL(SetBlockWall, Master, Live, bool)                                                    \
    CALL(SetCanBuildRPC, Master, Replacing(), bool)                                           \
    CALL(SetCanSpawnPropRPC, Master, Replacing(), bool)                                       \
    CALL(SetScreenColorRPC, Master, Replacing("DisableScreenColorRPC"), std::vector<uint8_t>) \
    CALL(DisableScreenColorRPC, Master, Replacing("SetScreenColorRPC"))                       \
    CALL(OpenInventory, Master, Live)                                                         \
    /* disasters */                                                                           \
    CALL(InitDisaster, Master, Live)                                                          \
    CALL(StopDisaster, Master, Live)                                                          \
    CALL(SpawnRainRPC, Master, Live, std::vector<float>)                                      \
    CALL(SpawnWindRPC, Master, Live, std::vector<float>, std::vector<float>)                  \
    /* the blizzard keeps its clearing for later joiners, the acid rain does not */           \
    CALL(ClearRPC, Master, Kept)                                                              \
    CALL(SetBlackholeRPC, Master, Live, bool)                                                 \
    CALL(SetTsunamiActive, Master, Live, bool)                                                \
    CALL(RestoreRPC, Master, Kept)                                                            \
    CALL(SpawnUFOCustomRPC, Master, Live, std::vector<float>)                                 \
    CALL(ClearUFOsRPC, Master, Kept)                                                          \
    CALL(SpawnBullet, Anyone, Live, std::vector<float>)                                       \
    /* the protection mode */                                                                 \
    CALL(RestoreObjectRPC, Master, Live)                                                      \
    /* blocks: a block's owner hears where its carrier holds it and when it is worn down */   \
    CALL(CarryPoseRPC, Anyone, Live, std::vector<float>, std::vector<float>)                  \
    CALL(DisableKinematixRPC, Anyone, Kept, int32_t)                                          \
    CALL(DestroyxRPC, Anyone, Live, int32_t)                                                  \
    /* a character: shots that hit it, and the weapon in its hand */                          \
    CALL(TakeDamageRpc, Anyone, Live, int32_t, int32_t)                                       \
    CALL(HoldWeaponRPC, Owner, Replacing(), std::string)

namespace calls {
#define BS_DECLARE_CALL(name, sender, keeping, ...) \
    inline constexpr Call<__VA_ARGS__> name{#name, MaySend::sender, keep::keeping};
BS_SHARED_CALLS(BS_DECLARE_CALL)
#undef BS_DECLARE_CALL

#define BS_CALL_RULE(name, ...) name.Rule(),
inline constexpr CallRule kAll[] = {BS_SHARED_CALLS(BS_CALL_RULE)};
#undef BS_CALL_RULE
}  // namespace calls

// The rule of the shared call of that name, or nullptr.
constexpr const CallRule* FindCall(std::string_view name) {
    for (const CallRule& rule : calls::kAll)
        if (rule.name == name) return &rule;
    return nullptr;
}

// A call replaces only calls that are kept, and what it names beside itself is a shared call.
constexpr bool ReplacingRulesHold() {
    for (const CallRule& rule : calls::kAll) {
        const Keeping& k = rule.keeping;
        if (k.replacing && !k.buffered) return false;
        if (!k.alsoReplaces.empty() && (!k.replacing || !FindCall(k.alsoReplaces))) return false;
    }
    return true;
}
static_assert(ReplacingRulesHold(), "a shared call replaces what is not a shared call");

// Each replacing call with the calls its kept ones replace (itself among them): the list the
// room server reads from its data file.
std::map<std::string, std::set<std::string>> ReplacingCalls();

}  // namespace bs::proto
