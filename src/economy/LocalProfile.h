#pragma once
// The profile store of one client, opened once at start-up and held per client context.
// Every profile read and write of the game goes through here, so a client whose profile could not
// be opened still runs: reads give their defaults and writes are refused with a log line.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/store/ProfileRecord.h"

namespace bs {
class Context;
}
namespace bs::store {
class ProfileStore;
}

class LocalProfile {
public:
    // Opens the profile in folder for this client (closing any profile it held before). When the
    // store reports a problem the player is told in a dialog, as soon as a scene with a "Canvas"
    // exists. From the first open on, what the match reports this client survived is credited
    // (MatchLinks::Survival). False when no store could be opened at all.
    static bool Open(bs::Context& ctx, const std::filesystem::path& folder);
    // Open, then the profile's start-up (SharedPrefsManager::Init, and the equipped character and
    // weapons into the match, for a client that goes to a room without the menu): the client main
    // calls this once.
    // A nickname asked for (empty: none) is set first, so the player starts under it; a name the
    // profile refuses is neither stored nor published, and the player keeps the one it had.
    static bool Start(bs::Context& ctx, const std::filesystem::path& folder,
                      const std::string& nickname = "");
    // Releases the store (its folder can then be opened again).
    static void Close(bs::Context& ctx);
    // The open store, or nullptr.
    static bs::store::ProfileStore* Store(bs::Context& ctx);

    static int GetInt(bs::Context& ctx, std::string_view key, int defaultValue = 0);
    static bool GetBool(bs::Context& ctx, std::string_view key, bool defaultValue = false);
    static std::string GetString(bs::Context& ctx, std::string_view key, std::string_view defaultValue = {});
    static void SetInt(bs::Context& ctx, std::string_view key, int value);
    // Several ints in one transaction: a crash leaves all of them written or none.
    static void SetInts(bs::Context& ctx, std::initializer_list<std::pair<std::string_view, int>> values);
    // Values of any type in one transaction; false when nothing was written.
    static bool SetValues(bs::Context& ctx,
                          std::initializer_list<std::pair<std::string_view, bs::store::ProfileValue>> values);
    static void SetBool(bs::Context& ctx, std::string_view key, bool value);
    static void SetString(bs::Context& ctx, std::string_view key, std::string_view value);
    static bool HasKey(bs::Context& ctx, std::string_view key);
    // Adds amount to the int under key (absent: 0), stopping at the ends of the int range.
    static void AddInt(bs::Context& ctx, std::string_view key, long long amount);

    // Sums of balances are worked out wide and stop at the ends of the int range instead of wrapping.
    static int ClampToInt(long long value);
};
