/*
 * Damages, kills, heals and respawns a character under the local player's control, then compares
 * its health, the HUD bar, the stored death count and the RPCs recorded in the room. Hits arrive
 * either as direct calls on the status component or as pushed RPCs with a chosen sender, and a few
 * frames are run before results that need them are read. The tests also use a second player's
 * character in the same world to show which effects stay with the local player. Timing matters in
 * the later tests, where a camera switch is due four seconds after death and a respawn must cancel
 * it.
 */
#include <functional>

#include "PlayerFixture.h"
#include "core/MultiTag.h"
#include "economy/AdsManager.h"
#include "economy/SharedPrefsManager.h"
#include "platform/ads/LocalAdService.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/ui/Bar.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

namespace {

class PlayerStatusTest : public PlayerTest {
protected:
    // The bar is looked up by tag on each call, so no pointer is kept across a respawn. It sits on
    // the first child of the tagged holder, and a missing holder gives null.
    bs::Bar* HealthBar() {
        bs::GameObject* holder = MultiTag::FindFirst(ctx, PlayerStatus::TAG_HEALTH_BAR);
        return holder ? holder->transform().Child(0)->Object().GetComponent<bs::Bar>() : nullptr;
    }
    // A camera that is missing or lies under an inactive parent counts as not shown. The
    // controller reference itself is dereferenced unchecked, so call this only once the player has
    // started.
    bool PreviewShown() {
        bs::Camera* preview = CameraController::staticReference(ctx)->cameraPreview.Get();
        return preview && preview->object().ActiveInHierarchy();
    }
};

// Every case brings health to exactly zero, by one oversized hit, by an instant kill or by several
// hits in a row. The same set of expectations then holds for all of them, because extra hits on a
// dead player must add neither a death nor another message.
TEST_F(PlayerStatusTest, FatalHitsInOneFrameLeaveZeroHealthAndCountOneDeath) {
    struct Case {
        const char* name;
        // Runs with no frame in between, so all hits of one case land before the game can react to
        // the first.
        std::function<void(PlayerStatus&)> hits;
    };
    const Case cases[] = {
        {"one hit of 150", [](PlayerStatus& s) { s.DecreaseHealth(150); }},
        {"an instant kill (the black hole, the water)", [](PlayerStatus& s) { s.Die(); }},
        {"two hazards kill at once",
         [](PlayerStatus& s) {
             s.Die();
             s.DecreaseHealth(100);
         }},
        {"a kill, then more damage",
         [](PlayerStatus& s) {
             // This hit takes 100 to exactly 0; unclamped, the next one would leave -30.
             s.DecreaseHealth(100);
             s.DecreaseHealth(30);
             s.Die();
         }},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two-argument form stores the count. Without this reset the second case would read 2
        // deaths instead of 1.
        SharedPrefsManager::Deaths(ctx, 0);
        Controller().SpawnPlayer();
        Frames(1);
        // Cleared after the spawn, so the counts below cover only what the hits send.
        room->rpcs.clear();
        // Taken after the spawn, since the previous case's status belongs to the character that
        // died.
        PlayerStatus& status = Status();
        ASSERT_EQ(status.health.Get(), 100);
        ASSERT_EQ(HealthBar()->value, 100.0f);

        c.hits(status);
        Frames(1);
        EXPECT_EQ(status.health.Get(), 0);
        EXPECT_TRUE(status.isDead);
        EXPECT_EQ(HealthBar()->value, 0.0f);
        EXPECT_EQ(HealthBar()->maxValue, 100.0f);
        EXPECT_TRUE(Character()->GetComponent<bs::Animator>()->GetBool("Death_b"));
        EXPECT_EQ(SharedPrefsManager::Deaths(ctx), 1);
        // Exactly one message is required however many hits the case makes, and the size is
        // asserted first because the lines below index the result.
        const auto leave = room->Sent("LeaveList");
        ASSERT_EQ(leave.size(), 1u);
        EXPECT_EQ(leave[0].viewId, 2);
        EXPECT_EQ(leave[0].target, bs::net::Target::AllBuffered);
        EXPECT_EQ(leave[0].args, bs::net::Args{1});
        const auto alert = room->Sent("ShowTopAlert");
        ASSERT_EQ(alert.size(), 1u);
        EXPECT_EQ(alert[0].toActor, 1);
        EXPECT_EQ(alert[0].args, bs::net::Args{std::string("You die")});
    }
}

TEST_F(PlayerStatusTest, HealingStopsAtTheMaximum) {
    Start();
    Status().DecreaseHealth(30);
    // Negative damage heals. Health goes from 100 to 70, and 70 + 500 would be 570, so the result
    // has to be capped at 100.
    Status().DecreaseHealth(-500);
    EXPECT_EQ(Status().health.Get(), 100);
    EXPECT_EQ(HealthBar()->value, 100.0f);
    EXPECT_FALSE(Status().isDead);
}

// Health, death flag, animation, messages and the stored count must all stay as they were when
// this client damages a character owned by actor 2.
TEST_F(PlayerStatusTest, HazardsTouchingAnotherPlayersCopyChangeNothingHere) {
    Start();
    bs::GameObject* other = RemoteCharacter(2, {5, 0, 5});
    ASSERT_NE(other, nullptr);
    auto* status = other->GetComponent<PlayerStatus>();
    status->DecreaseHealth(150);
    status->Die();
    Frames(10);
    EXPECT_EQ(status->health.Get(), 100);
    EXPECT_FALSE(status->isDead);
    EXPECT_FALSE(other->GetComponent<bs::Animator>()->GetBool("Death_b"));
    EXPECT_TRUE(room->Sent("LeaveList").empty());
    EXPECT_EQ(SharedPrefsManager::Deaths(ctx), 0);
    // Creating and hitting the other character must not redirect the current status away from the
    // local player's.
    EXPECT_EQ(PlayerStatus::currentPlayerStatus(ctx).Get(), &Status());
    EXPECT_EQ(HealthBar()->value, 100.0f);
}

TEST_F(PlayerStatusTest, OnlyTheLocalPlayersDeathShowsAnInterstitial) {
    auto* ads = bs::ads::CreateLocalAdService(ctx);
    ctx.Instantiate("AdsManager");
    Start();
    Frames(2);
    bs::GameObject* other = RemoteCharacter(2, {5, 0, 5});
    ASSERT_NE(other, nullptr);
    // The other player dies first, while no overlay exists yet, so an advertisement caused by that
    // death would be visible on its own.
    other->GetComponent<PlayerStatus>()->Die();
    Frames(2);
    EXPECT_EQ(ads->Overlay(), nullptr) << "another player's death is not ours";
    Status().DecreaseHealth(150);
    Frames(2);
    ASSERT_NE(ads->Overlay(), nullptr);
    EXPECT_EQ(ads->ShownCount(bs::ads::AdFormat::Interstitial), 1);
}

// A hit takes effect only if the actor that sent the RPC is also the attacker named in its
// arguments. Health runs 100, 90, 90, 90, 80: the second and third messages name actor 2 but come
// from 3 and from the local player, so they change nothing.
TEST_F(PlayerStatusTest, ShotsCountOnlyWhenTheNamedAttackerSentThem) {
    struct Case {
        int sender;
        int attacker;
        int health;
    };
    Start();
    for (int actor : {2, 3}) {  // both stand close by, revolver in hand
        bs::GameObject* body = RemoteCharacter(actor, {3.0f * actor, 0, 0});
        PushRpc(ViewOf(*body), "HoldWeaponRPC", {std::string("SA_Wep_RevolverA")}, actor);
    }
    Frames(1);
    int expected = 100;
    for (const Case c : {Case{2, 2, 90}, Case{3, 2, 90}, Case{1, 2, 90}, Case{3, 3, 80}}) {
        SCOPED_TRACE("from actor " + std::to_string(c.sender) + " naming " + std::to_string(c.attacker));
        PushRpc(ViewOf(*Character()), "TakeDamageRpc", {10, c.attacker}, c.sender);
        Frames(1);
        EXPECT_EQ(Status().health.Get(), c.health);
        // The last attacker is compared only after an accepted hit, which shows as a change from
        // the previous expected health.
        if (c.health != expected) {
            EXPECT_EQ(Status().lastAttackerPlayerID, c.attacker);
        }
        expected = c.health;
    }
    PushRpc(ViewOf(*Character()), "TakeDamageRpc", {10.0f, 3}, 3);  // wrong argument types
    Frames(1);
    EXPECT_EQ(Status().health.Get(), 80);
}

TEST_F(PlayerStatusTest, ThePreviewCameraReplacesThePlayerCamerasFourSecondsAfterDeath) {
    Start();
    Status().Die();
    // The two runs bracket the switch, with 3.9 seconds just before it and 3.9 + 0.2 = 4.1 just
    // after.
    ctx.RunFor(3.9);
    EXPECT_FALSE(PreviewShown());
    EXPECT_EQ(CountNamed("CAMERA_1"), 1);
    ctx.RunFor(0.2);
    EXPECT_TRUE(PreviewShown());
    EXPECT_EQ(CountNamed("CAMERA_1"), 0);
    EXPECT_EQ(CountNamed("CAMERA_2"), 0);
    EXPECT_TRUE(CameraController::currentCamera(ctx).Missing());
}

TEST_F(PlayerStatusTest, RespawnBringsAFreshCharacterToTheWaitAreaWithoutThePreview) {
    Start();
    for (const bool dead : {true, false}) {
        SCOPED_TRACE(dead ? "two seconds after death" : "while alive");
        bs::GameObject* before = Character();
        // Moved well away from the origin, so that standing near it later proves a respawn took
        // place there.
        before->transform().SetPosition({20, 0, 20});
        Status().DecreaseHealth(40);
        if (dead) Status().Die();
        bool previewSeen = false;
        // At 60 frames a second these 120 frames are two seconds, short of the four-second switch
        // to the preview.
        for (int i = 0; i < 120; ++i, Frames(1)) previewSeen |= PreviewShown();

        PlayerStatus::currentPlayerStatus(ctx)->Respawn();  // what the driver's RespawnRPC does
        // Another 360 frames bring the time since death to eight seconds, so a switch still
        // pending from the old character would be caught.
        for (int i = 0; i < 360; ++i, Frames(1)) previewSeen |= PreviewShown();
        EXPECT_FALSE(previewSeen);
        ASSERT_NE(Character(), nullptr);
        // Only the addresses are compared; the old character may be gone by now and must not be
        // dereferenced.
        EXPECT_NE(Character(), before);
        EXPECT_FALSE(Status().isDead);
        EXPECT_EQ(Status().health.Get(), 100);
        EXPECT_EQ(PlayerStatus::currentPlayerStatus(ctx).Get(), &Status());
        EXPECT_LT(glm::length(Character()->transform().Position() - glm::vec3(0, 0, 0)), 0.5f);
        EXPECT_EQ(CountNamed("CAMERA_1"), 1);
    }
}

}  // namespace
