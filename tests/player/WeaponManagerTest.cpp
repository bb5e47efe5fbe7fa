/*
 * Fires the local player's weapon through simulated touches on the HUD button and counts the
 * damage RPCs that reach the room. A weapon is chosen by name before the character spawns, a
 * target is placed relative to the current camera, and the recorded RPCs are cleared just before
 * the shot. Range, obstacles, death, repeated spawns and weapon slots are each varied in this way.
 * The last test fires nothing and instead works on geometry, asking whether the drawn parts of
 * each gun touch one another.
 */
#include "PlayerFixture.h"
#include "core/GameResources.h"
#include "economy/N_LocalPlayer.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "player/Weapon.h"
#include "player/WeaponManager.h"
#include "player/WeaponSlot.h"

namespace {

class WeaponManagerTest : public PlayerTest {
protected:
    // The weapon name is set before Start, so the first character already spawns with it.
    void StartWith(const std::string& weapon) {
        N_LocalPlayer::currentWeapon(ctx) = weapon;
        Start();
        Frames(60);  // the camera settles on the body's view
    }
    glm::vec2 FireButton() { return ScreenCenterOf("PlayerHUD/FireButton"); }
    // Counts hits on a player, not trigger pulls, because a shot that strikes nobody sends no such
    // RPC.
    size_t Shots() { return room->Sent("TakeDamageRpc").size(); }
    // Presses the fire button for some frames, then lets go.
    void HoldFire(int frames) {
        // The touch stays down for the given number of frames. The extra frame after the release
        // lets the game see the button go up, so that a following call counts as a new press.
        ctx.input().TouchDown(0, FireButton());
        Frames(frames);
        ctx.input().TouchUp(0, FireButton());
        Frames(1);
    }
    // Another player straight ahead of the local camera.
    bs::GameObject* TargetAhead(float distance) {
        // Needs a living player camera, so a test that kills the player has to place its target
        // first. The body stands on the ground at y = 0 and is offset along +z, the way the camera
        // is expected to face.
        const glm::vec3 eye = CameraController::currentCamera(ctx)->transform().Position();
        return RemoteCharacter(2, {eye.x, 0, eye.z + distance});
    }
};

// Two presses of 60 and 20 frames tell the kinds apart: a hold weapon fires in every frame, 60 +
// 20 = 80 shots, while a press weapon fires once per press, 2 shots.
TEST_F(WeaponManagerTest, AHoldWeaponShootsEveryFrameHeldAndAPressWeaponOncePerPress) {
    struct Case {
        const char* weapon;
        bool canHold;
        int damage;
    };
    StartWith("SA_Wep_RevolverA");
    for (const Case c : {Case{"SA_Wep_Pistol", true, 6}, Case{"SA_Wep_RevolverA", false, 10}}) {
        SCOPED_TRACE(c.weapon);
        // Set before the spawn, because the new character is expected to carry this weapon.
        N_LocalPlayer::currentWeapon(ctx) = c.weapon;
        Controller().SpawnPlayer();
        Frames(60);
        WeaponManager* manager = WeaponManager::staticWeaponManagerReference(ctx).Get();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->currentWeapon.Get(), nullptr);
        EXPECT_EQ(manager->currentWeapon->canHold, c.canHold);
        EXPECT_FALSE(manager->currentWeapon->object().ActiveSelf());  // the gun in hand is not drawn
        bs::GameObject* target = TargetAhead(10);
        // Drops the traffic of the spawn and of the target's arrival, leaving only shots to count.
        room->rpcs.clear();

        HoldFire(60);
        HoldFire(20);
        const auto shots = room->Sent("TakeDamageRpc");
        EXPECT_EQ(shots.size(), c.canHold ? 80u : 2u);
        for (const auto& s : shots) {
            EXPECT_EQ(s.viewId, ViewOf(*target));
            EXPECT_EQ(s.toActor, 2);
            // The arguments are the weapon's damage and the number of the shooter, here the local
            // player 1.
            EXPECT_EQ(s.args, (bs::net::Args{c.damage, 1}));
        }
        EXPECT_FALSE(Character()->GetComponent<bs::Animator>()->GetBool("Shoot_b"));
        Frames(60);
        EXPECT_EQ(CountNamed("FX_GunFlash"), 0);  // flashes under the hidden gun do not pile up
        // Removed so that the next weapon can have its own target for actor 2 without this one in
        // the line of fire.
        ctx.Destroy(target);
    }
}

// Distances of 38 and 42 lie on either side of the 40-unit limit. A solid box in the way stops the
// shot, while the same box as a trigger lets it through.
TEST_F(WeaponManagerTest, OnlyAPlayerWithinFortyUnitsAndInTheOpenIsHit) {
    enum class Between { Nothing, Block, HazardVolume };
    struct Case {
        const char* name;
        float distance;
        Between between;
        size_t shots;
    };
    const Case cases[] = {
        {"close", 5, Between::Nothing, 1},
        {"just within range", 38, Between::Nothing, 1},
        {"beyond range", 42, Between::Nothing, 0},
        {"behind a block", 10, Between::Block, 0},
        {"through a hazard volume", 10, Between::HazardVolume, 1},
    };
    StartWith("SA_Wep_RevolverA");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bs::GameObject* target = TargetAhead(c.distance);
        bs::GameObject* between = nullptr;
        if (c.between != Between::Nothing) {
            between = ctx.CreateObject("Between");
            between->SetTag("Prop");
            const glm::vec3 eye = CameraController::currentCamera(ctx)->transform().Position();
            // Four units ahead of the eye puts the box, one unit deep, between 3.5 and 4.5 units
            // away, well in front of the target at 10.
            between->transform().SetPosition(eye + glm::vec3(0, 0, 4));
            auto* box = between->AddComponent<bs::BoxCollider>();
            box->size = {2, 2, 1};
            box->isTrigger = c.between == Between::HazardVolume;
        }
        room->rpcs.clear();
        // One frame is enough, as the revolver fires once per press.
        HoldFire(1);
        EXPECT_EQ(Shots(), c.shots);
        ctx.Destroy(target);
        ctx.Destroy(between);
        Frames(1);
    }
}

TEST_F(WeaponManagerTest, AfterDeathAShotShowsItsFlashButSendsNothing) {
    StartWith("SA_Wep_RevolverA");
    // Placed while the camera still exists. It also gives the shot something to hit, since without
    // a target zero hits would prove nothing.
    TargetAhead(8);
    Status().Die();
    // Half a second beyond the four-second mark at which the preview replaces the player cameras.
    ctx.RunFor(4.5);  // the player cameras are gone
    room->rpcs.clear();
    HoldFire(1);
    EXPECT_EQ(Shots(), 0u);
}

TEST_F(WeaponManagerTest, TheFireButtonFollowsOnlyTheCurrentCharacter) {
    StartWith("SA_Wep_RevolverA");
    TargetAhead(8);
    // Three more characters follow the first. If the earlier ones still listened to the button, a
    // single press would send more than one hit.
    for (int spawn = 0; spawn < 3; ++spawn) Controller().SpawnPlayer();
    Frames(60);
    room->rpcs.clear();
    HoldFire(1);
    EXPECT_EQ(Shots(), 1u);
}

TEST_F(WeaponManagerTest, ASlotEquipsItsWeaponAndABlankSlotStaysInert) {
    StartWith("SA_Wep_RevolverA");
    // Two weapons and two blanks, set before the HUD is instantiated because the slots read the
    // table when they first become active.
    GameResources::Game::WEAPONS(ctx) = {"SA_Wep_RevolverA", "SA_Wep_Pistol", "", ""};
    Controller().SpawnPlayer();  // a fresh HUD would read the table when it first becomes active
    ASSERT_NE(ctx.Instantiate("PlayerHUD"), nullptr);
    Frames(2);
    // Any slot serves as a starting value; the loop then picks the one with index 1, which stands
    // for the second table entry, the pistol.
    auto* slot1 = ctx.FindObjectOfType<WeaponSlot>();
    for (WeaponSlot* s : ctx.FindObjectsOfType<WeaponSlot>())
        if (s->slotIndex == 1) slot1 = s;
    slot1->object().GetComponent<bs::Button>()->Click();
    EXPECT_EQ(N_LocalPlayer::currentWeapon(ctx), "SA_Wep_Pistol");
    EXPECT_EQ(WeaponManager::staticWeaponManagerReference(ctx)->currentWeapon->bulletDamage, 6);
    EXPECT_NE(slot1->object().transform().Child(0)->Object().GetComponent<bs::RawImage>()->texture, nullptr);

    for (WeaponSlot* s : ctx.FindObjectsOfType<WeaponSlot>()) {
        if (s->slotIndex != 2) continue;
        EXPECT_EQ(s->weaponID, "");
        // A blank slot has no button component at all, so there is nothing to click.
        EXPECT_EQ(s->object().GetComponent<bs::Button>(), nullptr);
    }
}

}  // namespace

namespace {

// The box around a drawn part of a template, in the template root's own space.
struct Box {
    glm::vec3 lo, hi;
    // Two boxes meet when their ranges overlap on all three axes. The slack widens the test, so
    // parts separated by a gap no larger than it still count as joined.
    bool Meets(const Box& o, float slack) const {
        return glm::all(glm::lessThanEqual(lo, o.hi + slack)) &&
               glm::all(glm::lessThanEqual(o.lo, hi + slack));
    }
};

}  // namespace

// Treats the drawn parts as nodes of a graph, linked where their boxes meet, and requires all of
// them to be reachable from the first.
TEST_F(WeaponManagerTest, EveryWeaponIsOnePieceFromGripToMuzzle) {
    for (const char* name : {"SA_Wep_RevolverA", "SA_Wep_Pistol", "SA_Wep_Rifle", "SA_Wep_Shotgun"}) {
        SCOPED_TRACE(name);
        bs::GameObject* gun = ctx.Instantiate(name);
        ASSERT_NE(gun, nullptr);
        // Measuring in the root's space makes the result independent of where the gun was
        // instantiated.
        const glm::mat4 toRoot = glm::inverse(gun->transform().LocalToWorld());
        std::vector<Box> parts;
        for (auto* r : gun->GetComponentsInChildren<bs::render::MeshRenderer>(true)) {
            glm::vec3 min, max;
            bs::render::PrimitiveBounds(r->mesh, min, max);
            // Starts inside out, with lo above hi, so the first corner sets both ends.
            Box b{glm::vec3(1e9f), glm::vec3(-1e9f)};
            const glm::mat4 m = toRoot * r->transform().LocalToWorld();
            for (int corner = 0; corner < 8; ++corner) {
                // Each bit of the corner number picks min or max on one axis. Corner 5, binary
                // 101, takes max.x, min.y and max.z.
                const glm::vec3 p(corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y,
                                  corner & 4 ? max.z : min.z);
                // All eight corners are transformed, because for a rotated part the two extreme
                // corners alone would not bound the result.
                const glm::vec3 q(m * glm::vec4(p, 1.0f));
                b.lo = glm::min(b.lo, q);
                b.hi = glm::max(b.hi, q);
            }
            parts.push_back(b);
        }
        // With a single part the search below would succeed without testing anything.
        ASSERT_GE(parts.size(), 2u);
        // Every part reaches the first one through parts that meet.
        std::vector<bool> reached(parts.size(), false);
        reached[0] = true;
        // Passes repeat until one adds nothing, so a chain of parts is followed to its end
        // whatever order they are listed in.
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < parts.size(); ++i)
                for (size_t j = 0; j < parts.size(); ++j)
                    if (reached[i] && !reached[j] && parts[i].Meets(parts[j], 0.002f))
                        reached[j] = grew = true;
        }
        EXPECT_EQ(std::count(reached.begin(), reached.end(), true), static_cast<long>(parts.size()))
            << "a part floats apart from the rest";
        ctx.Destroy(gun);
    }
}
