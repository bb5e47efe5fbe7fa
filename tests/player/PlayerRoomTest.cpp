// Two game clients and the in-process room server.

#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/MeshRenderer.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerLinks.h"
#include "player/PlayerStatus.h"
#include "player/WeaponManager.h"
#include "support/LoopbackWorld.h"

namespace {

constexpr glm::vec3 kViewerPoint(0, 400, 0);  // where the rig keeps the preview copies

// Two full clients, a and b, share one room, each with its own context and scene. Tests act on one
// client and then run the world so that the effect can be checked on the other.
class PlayerRoomTest : public ::testing::Test {
protected:
    PlayerRoomTest() {
        a = &Join("a");
        b = &Join("b");
        // Gives both local characters time to spawn and to appear on the other client before a
        // test body starts.
        world.Run(1.0);
    }
    bs::Context& Join(const char* name) {
        bs::Context& c = world.AddClient(name, 11);
        // The room is joined before the scene is built, because the first frame after
        // BuildPlayerScene spawns the local character into it.
        EXPECT_TRUE(world.JoinRoom(c, "player room"));
        BuildPlayerScene(c);
        return c;
    }
    static int Actor(bs::Context& c) { return bs::LoopbackWorld::Net(c).LocalActor(); }
    // Fetch this again after a respawn, since the controller then has a different object.
    static bs::GameObject* Mine(bs::Context& c) {
        return PlayerController::GetPlayerController(c)->CharacterObject();
    }
    // The characters of one player on one client, split into playable ones and preview copies.
    static std::pair<std::vector<bs::GameObject*>, int> CharactersOf(bs::Context& c, int actor) {
        std::vector<bs::GameObject*> playable;
        int previews = 0;
        for (PlayerStatus* s : c.FindObjectsOfType<PlayerStatus>()) {
            auto* id = s->object().GetComponent<bs::net::NetworkIdentity>();
            // Objects without a network identity are skipped, so the preview count covers only
            // copies that exist as networked views.
            if (!id || id->OwnerActorNr() != actor) continue;
            if (glm::length(s->object().transform().Position() - kViewerPoint) < 1.0f)
                ++previews;
            else
                playable.push_back(&s->object());
        }
        return {playable, previews};
    }

    bs::LoopbackWorld world{BRICKSTORM_ASSETS};
    bs::Context* a = nullptr;
    bs::Context* b = nullptr;
};

TEST_F(PlayerRoomTest, OnlyTheOwnerTurnsItsCharacterIntoAFirstPersonBodyAndOthersFollowItsStream) {
    using Names = GameResources::ObjectNames;
    auto [copies, previews] = CharactersOf(*b, Actor(*a));
    ASSERT_EQ(copies.size(), 1u);
    bs::GameObject* copy = copies[0];
    // The owner's own body has lost its head joint while the copy on the other client keeps it;
    // likewise only the owner's side has a WeaponManager.
    EXPECT_EQ(Mine(*a)->Find(Names::OBJECT_NAME_SPINE_HEAD), nullptr);
    EXPECT_NE(copy->Find(Names::OBJECT_NAME_SPINE_HEAD), nullptr);
    EXPECT_EQ(copy->GetComponent<WeaponManager>(), nullptr);

    a->input().SetAxis("Vertical", 1);
    world.Run(1.0);
    a->input().SetAxis("Vertical", 0);
    // The axis is released first so that the copy can catch up with a standing target. Closing
    // 8/60 of the gap per step, 90 steps leave less than a hundred-thousandth of it.
    world.Run(1.5);
    const glm::vec3 there = Mine(*a)->transform().Position();
    // Proves that the character really walked; otherwise two bodies resting at the start would
    // pass the next check.
    EXPECT_GT(glm::length(there), 4.0f);
    EXPECT_LT(glm::length(copy->transform().Position() - there), 0.05f);
}

TEST_F(PlayerRoomTest, SpawnsLeaveOneCharacterPerPlayerAndHazardsNeverAimAtAPreview) {
    for (int i = 0; i < 3; ++i) {
        // Three spawns on consecutive steps, at x = 0, 2 and 4, so each comes before the previous
        // one has settled on the other client.
        PlayerController::GetPlayerController(*a)->SpawnPlayer(2.0f * i, 0, 2);
        world.Step();
    }
    world.Run(1.0);
    const std::string character = GameResources::Game::CHARACTER(*a);
    for (bs::Context* c : {a, b}) {
        SCOPED_TRACE(c->Name());
        EXPECT_EQ(CharactersOf(*c, Actor(*a)).first.size(), 1u);
        EXPECT_EQ(CharactersOf(*c, Actor(*a)).second, 0);
        int parked = 0;  // anything of the character's make parked at the viewer point
        // Searching by name also finds leftovers without a PlayerStatus or an identity, which
        // CharactersOf would miss. The owner's legitimate preview hangs under the viewer, so the
        // parent check excludes it.
        for (const auto& o : c->Objects())
            if (!o->IsDestroying() && o->Name() == character && !o->Parent() &&
                glm::length(o->transform().Position() - kViewerPoint) < 1.0f)
                ++parked;
        EXPECT_EQ(parked, 0);
        // What the thunderbolts and the blizzard aim at.
        auto* shared = c->FindObjectOfType<RPCs_NorrinBehaviour>();
        ASSERT_NE(shared, nullptr);
        // The pick is random, so one draw proves little. Were one of three candidates a preview,
        // 40 draws would miss it about once in ten million runs.
        for (int i = 0; i < 40; ++i) {
            bs::net::NetworkIdentity* body = shared->N_GetRandomPlayerBody();
            ASSERT_NE(body, nullptr);
            EXPECT_GT(glm::length(body->transform().Position() - kViewerPoint), 100.0f);
        }
    }
    // The owner still sees its character on show.
    bs::GameObject* viewer = PlayerController::GetPlayerController(*a)->characterViewerPoint.Get();
    ASSERT_EQ(viewer->transform().ChildCount(), 1);
    bs::GameObject& preview = viewer->transform().Child(0)->Object();
    EXPECT_EQ(preview.Name(), character);
    EXPECT_EQ(preview.Layer(), PlayerController::LAYER_PREVIEW);
    EXPECT_NE(preview.GetComponentInChildren<bs::render::MeshRenderer>(), nullptr);
}

TEST_F(PlayerRoomTest, AShotDamagesOnlyTheHitPlayerOnItsOwnersClient) {
    // The owner places its body ten units ahead of b (a teleport: mover off, placed, on again).
    auto* mover = Mine(*a)->GetComponent<bs::CharacterController>();
    mover->SetEnabled(false);
    Mine(*a)->transform().SetPosition({0, 0, 10});
    mover->SetEnabled(true);
    Mine(*b)->transform().SetPosition({0, 0, 0});
    // Time for the new positions to travel, since each client sees the other's body only through
    // its stream.
    world.Run(1.0);

    WeaponManager* gun = WeaponManager::staticWeaponManagerReference(*b).Get();
    ASSERT_NE(gun, nullptr);
    gun->FireParticle();
    world.Run(0.5);
    // Health starts at 100 and a hit takes 10, so 90 also shows that the shot was counted once;
    // twice would leave 80.
    EXPECT_EQ(Mine(*a)->GetComponent<PlayerStatus>()->health.Get(), 90);
    EXPECT_EQ(Mine(*a)->GetComponent<PlayerStatus>()->lastAttackerPlayerID, Actor(*b));
    auto [copies, previews] = CharactersOf(*b, Actor(*a));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->GetComponent<PlayerStatus>()->health.Get(), 100);  // the copy on b stays inert
    EXPECT_EQ(Mine(*b)->GetComponent<PlayerStatus>()->health.Get(), 100);
}

TEST_F(PlayerRoomTest, APlayerWhoJoinsLaterKnowsTheWeaponInEveryHandAndTakesItsShots) {
    // c was not in the room when the others took up their weapons, so its knowledge of them has to
    // reach it on or after joining.
    bs::Context& c = Join("c");
    world.Run(1.0);
    auto* mover = Mine(c)->GetComponent<bs::CharacterController>();
    mover->SetEnabled(false);
    Mine(c)->transform().SetPosition({0, 0, 10});
    mover->SetEnabled(true);
    Mine(*b)->transform().SetPosition({0, 0, 0});
    world.Run(1.0);
    auto [copies, previews] = CharactersOf(c, Actor(*b));
    ASSERT_EQ(copies.size(), 1u);
    // Compares c's copy of b with what b itself says it holds, not with a fixed weapon name.
    EXPECT_EQ(copies[0]->GetComponent<PlayerStatus>()->heldWeapon, PlayerLinks::CurrentWeapon(*b));

    WeaponManager::staticWeaponManagerReference(*b)->FireParticle();
    world.Run(0.5);
    EXPECT_EQ(Mine(c)->GetComponent<PlayerStatus>()->health.Get(), 90);
}

TEST_F(PlayerRoomTest, TheMastersRespawnCallBringsEveryPlayerBackAndTheDeadNeverSeeThePreview) {
    // Kept for the address comparison at the end; the object may be gone after the respawn, so do
    // not dereference it there.
    bs::GameObject* deadBody = Mine(*a);
    deadBody->GetComponent<PlayerStatus>()->Die();
    Mine(*b)->transform().SetPosition({9, 0, 9});
    bool previewSeen = false;
    // Looks after every step and latches the result, because a preview shown for a single frame
    // would escape a check made at the end.
    auto watch = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            world.Step();
            bs::Camera* preview = CameraController::staticReference(*a)->cameraPreview.Get();
            previewSeen |= preview && preview->object().ActiveInHierarchy();
        }
    };
    // Covers the time spent dead, before the respawn is called.
    watch(2.0);
    DisasterManager::GetDisasterManager(*a)->Respawn();  // RespawnRPC to everyone
    watch(5.0);
    EXPECT_FALSE(previewSeen);
    for (bs::Context* c : {a, b}) {
        SCOPED_TRACE(c->Name());
        PlayerStatus* status = PlayerStatus::currentPlayerStatus(*c).Get();
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(&status->object(), Mine(*c));
        EXPECT_FALSE(status->isDead);
        EXPECT_EQ(status->health.Get(), 100);
        // b never died and was put about 12.7 units away, so finding it here shows that the call
        // moves living players too.
        EXPECT_LT(glm::length(Mine(*c)->transform().Position()), 1.5f);  // the wait area (they share it)
    }
    EXPECT_NE(Mine(*a), deadBody);
    // The other client must have dropped the dead body as well, leaving only the new one.
    EXPECT_EQ(CharactersOf(*b, Actor(*a)).first.size(), 1u);
}

}  // namespace
