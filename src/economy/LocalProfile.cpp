/*
 * Holds the client's profile store in a per-context ProfileState and forwards reads and writes to
 * it. Open replaces the store and keeps any problem text until the player can be told; Start
 * builds on Open and brings nickname, equipment and settings into the game in a fixed order. Reads
 * fall back to the caller's default when no store is open, while writes go through Writable, which
 * logs the refusal and gives null.
 */
#include "economy/LocalProfile.h"

#include "economy/PlayerSettings.h"

#include <climits>
#include <memory>

#include "core/Dialog.h"
#include "core/LogText.h"
#include "core/MatchLinks.h"
#include "economy/N_LocalPlayer.h"
#include "economy/RewardSpawner.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/Context.h"
#include "platform/store/ProfileStore.h"

namespace {

struct ProfileState {
    std::unique_ptr<bs::store::ProfileStore> store;
    // A problem found at open that the player has not been shown yet.
    std::string untoldProblem;
    // These two flags let Open run repeatedly while the scene listener and the survival listeners
    // are each added only once.
    bool waitingForScenes = false;
    bool creditingSurvival = false;
};

ProfileState& State(bs::Context& ctx) {
    return ctx.Global<ProfileState>();
}

// The dialog needs a scene with a "Canvas"; at start-up there is none yet, so the message waits.
void TellUntoldProblem(bs::Context& ctx) {
    ProfileState& s = State(ctx);
    if (s.untoldProblem.empty() || !ctx.Find("Canvas")) return;
    // The text is cleared only once the alert has really been shown; otherwise it waits for the
    // next scene load.
    if (Dialog::ShowAlert(ctx, "Info", s.untoldProblem)) s.untoldProblem.clear();
}

// What the match driver reports this client survived: the survived counts and, through the reward
// effects, the coins and XP of each disaster.
void CreditSurvival(bs::Context& ctx) {
    ProfileState& s = State(ctx);
    // A second set of listeners would pay every survived match and disaster twice.
    if (s.creditingSurvival) return;
    s.creditingSurvival = true;
    MatchLinks::SurvivalNews& news = MatchLinks::Survival(ctx);
    news.matchSurvived.AddListener(
        [&ctx] { SharedPrefsManager::Survived(ctx, SharedPrefsManager::Survived(ctx) + 1); });
    news.disasterSurvived.AddListener([&ctx](const std::string& disaster, int coins, int xp) {
        const glm::vec3 middle = RewardSpawner::ScreenMiddle(ctx);
        RewardSpawner::N_SpawnCoinsAt(ctx, middle, coins);
        RewardSpawner::N_SpawnXPAt(ctx, middle, xp);
        // The disaster's name is itself the profile key of its counter, the same kind of key that
        // DisasterCount reads.
        SharedPrefsManager::IncreaseInt(ctx, disaster, 1);
    });
}

// The key serves only the log line; a write of several values names just its first one.
bs::store::ProfileStore* Writable(bs::Context& ctx, std::string_view key) {
    bs::store::ProfileStore* store = State(ctx).store.get();
    if (!store) ctx.log().Warn("profile: no profile is open, \"" + std::string(key) + "\" is not saved");
    return store;
}

}  // namespace

bool LocalProfile::Open(bs::Context& ctx, const std::filesystem::path& folder) {
    ProfileState& s = State(ctx);
    CreditSurvival(ctx);
    // The old store is released before the new one is opened, so opening the same folder again
    // does not meet a store that still holds it.
    s.store.reset();
    bs::store::OpenResult result = bs::store::ProfileStore::Open(folder);
    s.store = std::move(result.store);
    if (!result.message.empty()) {
        ctx.log().Warn("profile: " + result.message);
        s.untoldProblem = result.message;
        if (!s.waitingForScenes) {
            s.waitingForScenes = true;
            ctx.OnSceneLoaded([&ctx](const std::string&) { TellUntoldProblem(ctx); });
        }
        // Covers an Open made while a scene with a Canvas is already up; otherwise this does
        // nothing and the scene listener tells the player later.
        TellUntoldProblem(ctx);
    }
    if (s.store) ctx.log().Info("profile: opened " + folder.string() + (result.created ? " (new)" : ""));
    return s.store != nullptr;
}

bool LocalProfile::Start(bs::Context& ctx, const std::filesystem::path& folder, const std::string& nickname) {
    const bool opened = Open(ctx, folder);
    if (!nickname.empty()) {
        SharedPrefsManager::Nickname(ctx, nickname);
        // Reading the name back is how a refusal is noticed: the stored value then differs from
        // the one asked for.
        if (GetString(ctx, SharedPrefsManager::PROPERTY_NICKNAME, "") != nickname)
            ctx.log().Warn("profile: the nickname \"" + LogText::OneLine(nickname) + "\" was refused");
    }
    SharedPrefsManager::Init(ctx);
    N_LocalPlayer::CopyEquippedIntoGame(ctx);
    PlayerSettings::Load(ctx);
    // Apply follows Load, so that what takes effect is this profile's settings.
    PlayerSettings::Apply(ctx);
    return opened;
}

void LocalProfile::Close(bs::Context& ctx) {
    State(ctx).store.reset();
}

// The store stays owned by the state, so the pointer is good only until the next Open or Close;
// fetch it anew instead of keeping it.
bs::store::ProfileStore* LocalProfile::Store(bs::Context& ctx) {
    return State(ctx).store.get();
}

int LocalProfile::GetInt(bs::Context& ctx, std::string_view key, int defaultValue) {
    const auto* store = Store(ctx);
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}

bool LocalProfile::GetBool(bs::Context& ctx, std::string_view key, bool defaultValue) {
    const auto* store = Store(ctx);
    return store ? store->GetBool(key, defaultValue) : defaultValue;
}

std::string LocalProfile::GetString(bs::Context& ctx, std::string_view key, std::string_view defaultValue) {
    const auto* store = Store(ctx);
    return store ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

void LocalProfile::SetInt(bs::Context& ctx, std::string_view key, int value) {
    if (auto* store = Writable(ctx, key)) store->SetInt(key, value);
}

void LocalProfile::SetInts(bs::Context& ctx, std::initializer_list<std::pair<std::string_view, int>> values) {
    // Needed before begin() is dereferenced below, which an empty list does not allow.
    if (values.size() == 0) return;
    if (auto* store = Writable(ctx, values.begin()->first)) store->SetInts(values);
}

bool LocalProfile::SetValues(bs::Context& ctx,
                             std::initializer_list<std::pair<std::string_view, bs::store::ProfileValue>> values) {
    // Having nothing to write counts as success, even when no profile is open.
    if (values.size() == 0) return true;
    auto* store = Writable(ctx, values.begin()->first);
    return store && store->SetValues(values);
}

void LocalProfile::SetBool(bs::Context& ctx, std::string_view key, bool value) {
    if (auto* store = Writable(ctx, key)) store->SetBool(key, value);
}

void LocalProfile::SetString(bs::Context& ctx, std::string_view key, std::string_view value) {
    if (auto* store = Writable(ctx, key)) store->SetString(key, value);
}

bool LocalProfile::HasKey(bs::Context& ctx, std::string_view key) {
    const auto* store = Store(ctx);
    return store && store->HasKey(key);
}

void LocalProfile::AddInt(bs::Context& ctx, std::string_view key, long long amount) {
    // The sum is formed in long long because amount is one. A balance of 2147483600 plus 100 gives
    // 2147483700, which is stored as 2147483647 and does not wrap to a negative number.
    SetInt(ctx, key, ClampToInt(GetInt(ctx, key, 0) + amount));
}

int LocalProfile::ClampToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}
