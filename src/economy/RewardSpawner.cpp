/*
 * Holds a reward back on a clock, then sends it flying as icons and pays it through the profile
 * function of its RewardKind. Spawn puts a PendingReward on the clock's own object, so removing
 * the clock also ends the guard. At the clock's end the guard is stood down and Fly takes over the
 * payment, icon by icon or in one sum.
 */
#include "economy/RewardSpawner.h"

#include <memory>
#include <string>

#include "core/Clock.h"
#include "core/MultiTag.h"
#include "economy/EarnChestCoinsEffect.h"
#include "economy/N_LocalPlayer.h"
#include "economy/PendingReward.h"
#include "platform/engine/Context.h"

namespace {

struct RewardKind {
    const char* name;
    const char* iconTag;
    const char* textTag;
    void (*credit)(bs::Context&, int);
};

constexpr RewardKind kCoins{"coins", RewardSpawner::TAG_COIN_ICON, RewardSpawner::TAG_COIN_TEXT,
                            &N_LocalPlayer::IncreaseCurrency};
constexpr RewardKind kGems{"gems", RewardSpawner::TAG_GEM_ICON, RewardSpawner::TAG_GEM_TEXT,
                           &N_LocalPlayer::IncreaseLocalGems};
constexpr RewardKind kXP{"experience", RewardSpawner::TAG_XP_ICON, RewardSpawner::TAG_XP_TEXT,
                         &N_LocalPlayer::IncreaseXP};

// One icon per unit, one unit per arriving icon: a reward of N credits N.
void Fly(bs::Context& ctx, const RewardKind& kind, const glm::vec3& pos, int amount) {
    bs::GameObject* icon = MultiTag::FindFirst(ctx, kind.iconTag);
    bs::GameObject* text = MultiTag::FindFirst(ctx, kind.textTag);
    bs::GameObject* canvas = MultiTag::FindFirst(ctx, RewardSpawner::TAG_MAIN_CANVAS);
    if (!icon || !text || !canvas) {
        ctx.log().Warn(std::string("reward of ") + std::to_string(amount) + " " + kind.name +
                       ": the heads-up display has no \"" + kind.iconTag + "\", \"" + kind.textTag +
                       "\" or \"MainCanvas\"; credited without the flight");
        // Without all three objects there are no arriving icons to pay, so the whole sum is
        // credited here; zero or a negative amount changes nothing.
        if (amount > 0) kind.credit(ctx, amount);
        return;
    }
    auto credit = kind.credit;
    EarnChestCoinsEffect::StartEffect(
        ctx, pos, [] {}, [&ctx, credit] { credit(ctx, 1); }, icon, text, &canvas->transform(), amount);
}

void Spawn(bs::Context& ctx, const RewardKind& kind, const glm::vec3& pos, int amount) {
    // Filled right after the clock exists; its end comes a second later at the earliest.
    auto pending = std::make_shared<bs::Ref<PendingReward>>();
    // The end callback is built before the guard exists, so both share a slot that is filled
    // below. Capturing kind by reference holds only because the RewardKind constants live as long
    // as the program.
    bs::Ref<Norrin::Timers::Clock> clock = Norrin::Timers::Clock::StartTick(
        ctx, 0, 1, [](int, int) {},
        [&ctx, &kind, pos, amount, pending](int, int) {
            // Must come before the flight takes over: otherwise the guard would pay again when the
            // clock goes, and 10 coins would become 20.
            if (PendingReward* p = pending->Get()) p->Launched();
            Fly(ctx, kind, pos, amount);
        });
    auto* guard = clock->object().AddComponent<PendingReward>();
    guard->amount = amount;
    guard->credit = [&ctx, credit = kind.credit](int units) { credit(ctx, units); };
    *pending = guard;
}

}  // namespace

void RewardSpawner::N_SpawnCoinsAt(bs::Context& ctx, const glm::vec3& pos, int amount) {
    Spawn(ctx, kCoins, pos, amount);
}

void RewardSpawner::N_SpawnGemsAt(bs::Context& ctx, const glm::vec3& pos, int amount) {
    Spawn(ctx, kGems, pos, amount);
}

void RewardSpawner::N_SpawnXPAt(bs::Context& ctx, const glm::vec3& pos, int amount) {
    Spawn(ctx, kXP, pos, amount);
}

glm::vec3 RewardSpawner::ScreenMiddle(bs::Context& ctx) {
    const bs::Screen& s = ctx.screen();
    return glm::vec3(static_cast<float>(s.width / 2), static_cast<float>(s.height / 2), 0.0f);
}
