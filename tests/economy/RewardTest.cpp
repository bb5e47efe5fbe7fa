/*
 * Follows rewards from the spawn call through the flying icons to the credited balance. The
 * fixture puts up the display that the icons fly to; the tests spawn coins, gems or experience,
 * step the clock past the two-second wait and the flight, and compare the profile before and
 * after. Other tests cut the path short, by unloading the scene or removing the display, and still
 * expect the full amount.
 */
#include <algorithm>
#include <functional>
#include <string>

#include "EconomyFixture.h"
#include "core/FollowObject.h"
#include "core/MultiTag.h"
#include "economy/EarnChestCoinsEffect.h"
#include "economy/N_LocalPlayer.h"
#include "economy/RewardSpawner.h"
#include "economy/XPObserver.h"

namespace {

// The defaulted comparison covers all four members, so a reward paid in the wrong currency fails
// as well as a wrong amount.
struct Balances {
    int coins, gems, xp, level;
    bool operator==(const Balances&) const = default;
};

class RewardTest : public EconomyTest {
protected:
    RewardTest() { hud = ctx.Instantiate("EconomyHUD"); }

    Balances Now() {
        return {N_LocalPlayer::GetLocalCurrency(ctx), N_LocalPlayer::GetLocalGems(ctx),
                N_LocalPlayer::GetXP(ctx), N_LocalPlayer::GetLevel(ctx)};
    }
    // Counts the icons in the air, as each particle carries a FollowObject while it flies.
    int Flying() { return static_cast<int>(ctx.FindObjectsOfType<FollowObject>().size()); }
    // What a scene change does to every object of the scene.
    void UnloadEverything() {
        // Destroying the roots takes their children along, and the frame that follows carries the
        // destruction out. Pointers into the scene, hud among them, must not be used afterwards.
        for (bs::GameObject* root : ctx.Roots()) ctx.Destroy(root);
        ctx.Frame(1.0f / 60.0f);
    }

    bs::GameObject* hud = nullptr;
};

using Spawn = void (*)(bs::Context&, const glm::vec3&, int);

}  // namespace

TEST_F(RewardTest, ARewardOfNFliesNIconsAndCreditsN) {
    ASSERT_NE(hud, nullptr);
    struct Case {
        Spawn spawn;
        int amount;
        Balances gain;
    };
    // Zero and negative amounts are included because they must launch no icon and leave the
    // balance alone, never lower it.
    const Case cases[] = {
        {&RewardSpawner::N_SpawnCoinsAt, 1, {1, 0, 0, 0}},
        {&RewardSpawner::N_SpawnCoinsAt, 3, {3, 0, 0, 0}},
        {&RewardSpawner::N_SpawnCoinsAt, 10, {10, 0, 0, 0}},
        {&RewardSpawner::N_SpawnGemsAt, 3, {0, 3, 0, 0}},
        {&RewardSpawner::N_SpawnGemsAt, 0, {0, 0, 0, 0}},
        {&RewardSpawner::N_SpawnCoinsAt, -2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Balances before = Now();
        c.spawn(ctx, RewardSpawner::ScreenMiddle(ctx), c.amount);
        ctx.RunFor(1.95);
        EXPECT_EQ(Flying(), 0) << c.amount;  // the icons start two seconds after the call
        // Brings the time since the call to 2.05 s, just past the start of the flight and before
        // any icon has landed.
        ctx.RunFor(0.1);
        EXPECT_EQ(Flying(), std::max(c.amount, 0)) << c.amount;
        ctx.RunFor(5.0);
        EXPECT_EQ(Flying(), 0);
        const Balances after = Now();
        EXPECT_EQ((Balances{after.coins - before.coins, after.gems - before.gems, 0, 0}), c.gain) << c.amount;
    }
    // Only the heads-up icons carry their tags: a particle is never taken for the counter it flies to.
    RewardSpawner::N_SpawnCoinsAt(ctx, RewardSpawner::ScreenMiddle(ctx), 5);
    // Checked while the five icons are in the air, since that is when copies carrying the tag
    // would raise the count.
    ctx.RunFor(2.1);
    EXPECT_EQ(MultiTag::CountObjectsWithTag(ctx, RewardSpawner::TAG_COIN_ICON), 1);
}

TEST_F(RewardTest, FourExperienceFromLevelOneEndsAtLevelTwoWithThreeWhateverTheFrameRate) {
    auto* observer = hud->GetComponent<XPObserver>();
    ASSERT_NE(observer, nullptr);
    struct Case {
        float frame;
        bool watcherDuringFlight;
    };
    // Level 1 needs 1 experience, so 4 become level 2 with 3 left, which is below the next target
    // of 8. Long frames let several icons land in the same one. With the observer off during the
    // flight all 4 pile up at level 1 and are converted after it is switched on again, with the
    // same result.
    const Case cases[] = {{1.0f / 60.0f, true}, {1.0f / 20.0f, true}, {0.25f, true}, {1.0f / 60.0f, false}};
    for (const Case& c : cases) {
        N_LocalPlayer::SetLevel(ctx, 1);
        N_LocalPlayer::SetXP(ctx, 0);
        observer->SetEnabled(c.watcherDuringFlight);
        RewardSpawner::N_SpawnXPAt(ctx, RewardSpawner::ScreenMiddle(ctx), 4);
        ctx.RunFor(8.0, c.frame);
        observer->SetEnabled(true);
        ctx.RunFor(1.0, c.frame);
        EXPECT_EQ(Now(), (Balances{0, 0, 3, 2})) << c.frame << " " << c.watcherDuringFlight;
    }
}

TEST_F(RewardTest, ASceneChangeNeverLosesARewardWhetherTheIconsFlewOrNot) {
    RewardSpawner::N_SpawnCoinsAt(ctx, RewardSpawner::ScreenMiddle(ctx), 6);  // still waiting
    ctx.RunFor(1.0);
    UnloadEverything();
    EXPECT_EQ(N_LocalPlayer::GetLocalCurrency(ctx), 6);

    hud = ctx.Instantiate("EconomyHUD");
    RewardSpawner::N_SpawnGemsAt(ctx, RewardSpawner::ScreenMiddle(ctx), 6);  // in flight
    // The icons left at 2 s, so at 2.05 s the six are under way and none is credited yet.
    ctx.RunFor(2.05);
    ASSERT_EQ(Flying(), 6);
    UnloadEverything();
    EXPECT_EQ(N_LocalPlayer::GetLocalGems(ctx), 6);
}

TEST_F(RewardTest, WithoutTheHeadsUpDisplayTheRewardIsCreditedAtOnce) {
    ctx.Destroy(hud);
    RewardSpawner::N_SpawnCoinsAt(ctx, RewardSpawner::ScreenMiddle(ctx), 4);
    // Covers the two-second wait but leaves no time for a flight, so the coins must have been
    // credited without one.
    ctx.RunFor(2.1);
    EXPECT_EQ(N_LocalPlayer::GetLocalCurrency(ctx), 4);
    EXPECT_TRUE(Logged("credited without the flight"));
}

TEST_F(RewardTest, AnEffectRunsItsStartActionOnceAndItsArrivalActionPerParticle) {
    bs::GameObject* icon = MultiTag::FindFirst(ctx, RewardSpawner::TAG_COIN_ICON);
    bs::GameObject* text = MultiTag::FindFirst(ctx, RewardSpawner::TAG_COIN_TEXT);
    ASSERT_TRUE(icon && text);
    // With no particles the start action still runs once and the arrival action not at all.
    for (int particles : {0, 1, 7}) {
        int starts = 0, arrivals = 0;
        EarnChestCoinsEffect::StartEffect(
            ctx, glm::vec3(640, 360, 0), [&] { ++starts; }, [&] { ++arrivals; }, icon, text,
            &hud->transform(), particles);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(Flying(), particles);
        if (particles == 1) {
            EXPECT_EQ(ctx.FindObjectOfType<FollowObject>()->speed, 600.0f);
        }
        ctx.RunFor(4.0);
        EXPECT_EQ(arrivals, particles);
    }
}

TEST(EarnChestCoinsEffectSpeed, LaterParticlesAreFasterUpTo1500) {
    // The values follow 500 + 130 × i, held between 600 and 1500: index 0 would give 500 and is
    // raised to 600, index 1 gives 630, index 7 gives 1410, and index 8 would give 1540 and is cut
    // to 1500.
    const float expected[] = {600, 630, 760, 890, 1020, 1150, 1280, 1410, 1500, 1500, 1500};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(EarnChestCoinsEffect::ParticleSpeed(i), expected[i]) << i;
    // 130 times this index does not fit in a 32-bit int, so the limit has to hold without the
    // product wrapping around.
    EXPECT_EQ(EarnChestCoinsEffect::ParticleSpeed(1 << 30), 1500.0f);
}

TEST_F(RewardTest, TheTestEffectCreditsTenCoins) {
    // Placed below the display and given its icon and counter before the first frame runs; with
    // test set, the effect then starts by itself.
    bs::GameObject* probe = ctx.CreateObject("Probe", hud);
    auto* effect = probe->AddComponent<EarnChestCoinsEffect>();
    effect->test = true;
    effect->coinObject = MultiTag::FindFirst(ctx, RewardSpawner::TAG_COIN_ICON);
    effect->textObject = MultiTag::FindFirst(ctx, RewardSpawner::TAG_COIN_TEXT);
    ctx.RunFor(4.0);
    EXPECT_EQ(N_LocalPlayer::GetLocalCurrency(ctx), 10);
}
