/*
 * Spawns characters through the controller and checks what is left in the scene, the room and the
 * cameras. Start gives a first local character; later SpawnPlayer calls replace it, so tests fetch
 * Character() again after a spawn instead of keeping the old pointer. Frames run between an action
 * and its checks, as destruction and movement take effect there. Input axes, buttons and the
 * freeze flag outlive a character and have to be reset by hand when a test goes on to another
 * case.
 */
#include "PlayerFixture.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/MeshRenderer.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerHands.h"
#include "player/PlayerStatus.h"
#include "player/WeaponManager.h"

namespace {

using Names = GameResources::ObjectNames;

class PlayerControllerTest : public PlayerTest {
protected:
    // Characters with a status owned by this client, the preview copies aside.
    int PlayableCharactersHere() {
        int n = 0;
        // Ownership leaves out other players' characters, and the tag leaves out the preview copy,
        // which has a status too if it kept that component.
        for (PlayerStatus* s : ctx.FindObjectsOfType<PlayerStatus>())
            if (s->IsOwned() && !s->object().CompareTag("Protected")) ++n;
        return n;
    }
    // Drops the height, so settling or falling doesn't count as walking.
    glm::vec2 Flat(const glm::vec3& p) { return {p.x, p.z}; }
};

TEST_F(PlayerControllerTest, TwoSpawnsLeaveOneCameraPairAndOnePlayableCharacter) {
    Start();
    bs::GameObject* first = Character();
    bs::GameObject* second = Controller().SpawnPlayer(3, 1, 4);
    // Gives the replaced character and its cameras time to go before anything is counted.
    Frames(2);
    ASSERT_EQ(Character(), second);
    EXPECT_NE(first, second);
    EXPECT_EQ(CountNamed("CAMERA_1"), 1);
    EXPECT_EQ(CountNamed("CAMERA_2"), 1);
    EXPECT_EQ(MultiTag::CountObjectsWithTag(ctx, "PlayerCamera"), 2);
    EXPECT_EQ(PlayableCharactersHere(), 1);

    // One preview copy on show here, and none in the room: only this player looks at it.
    bs::GameObject* viewer = Controller().characterViewerPoint.Get();
    ASSERT_EQ(viewer->transform().ChildCount(), 1);
    bs::GameObject& preview = viewer->transform().Child(0)->Object();
    EXPECT_EQ(preview.Layer(), PlayerController::LAYER_PREVIEW);
    EXPECT_TRUE(preview.CompareTag("Protected"));
    // The room's list is checked apart from the local scene: a preview created through the network
    // would show up here even if this client looked right.
    int roomCharacters = 0, roomPreviews = 0;
    for (const auto& c : room->LiveCreations()) {
        if (c.templateName != kCharacter) continue;
        // The conditional picks which counter to increment. A creation within 0.01 of the viewer
        // point counts as a preview, any other as a playable character.
        ++(glm::length(c.position - viewer->transform().Position()) < 0.01f ? roomPreviews : roomCharacters);
    }
    // Two characters were created in the room, so the count of one also shows that the first was
    // destroyed through it.
    EXPECT_EQ(roomCharacters, 1);
    EXPECT_EQ(roomPreviews, 0);

    EXPECT_EQ(CameraController::currentCamera(ctx)->object().Name(), "CAMERA_1");
    EXPECT_EQ(CameraController::staticReference(ctx)->playerBody.Get(), second);
    EXPECT_FALSE(ctx.Find("Canvas/Loading"));  // hidden once a character spawned
}

TEST_F(PlayerControllerTest, OnlyTheLocalCharacterBecomesAFirstPersonBody) {
    Start();
    bs::GameObject* mine = Character();
    bs::GameObject* other = RemoteCharacter(2, {4, 0, 0});
    ASSERT_NE(other, nullptr);
    Frames(1);

    // The head is gone from our own character only; the remote one keeps it, since this client
    // sees that one from outside.
    EXPECT_EQ(mine->Find(Names::OBJECT_NAME_SPINE_HEAD), nullptr);
    EXPECT_NE(other->Find(Names::OBJECT_NAME_SPINE_HEAD), nullptr);
    EXPECT_NE(mine->GetComponent<bs::CharacterController>(), nullptr);
    EXPECT_NE(mine->GetComponent<WeaponManager>(), nullptr);
    EXPECT_EQ(other->GetComponent<bs::CharacterController>(), nullptr);
    EXPECT_EQ(other->GetComponent<WeaponManager>(), nullptr);
    // Our rig hangs its meshes on the joints: every one of them is kept from the player camera.
    for (auto* r : mine->GetComponentsInChildren<bs::render::MeshRenderer>(true))
        EXPECT_EQ(r->object().Layer(), PlayerController::LAYER_OWN_BODY) << r->object().Name();
    for (auto* r : other->GetComponentsInChildren<bs::render::MeshRenderer>(true))
        EXPECT_EQ(r->object().Layer(), 0) << r->object().Name();

    bs::Camera* main = CameraController::currentCamera(ctx).Get();
    ASSERT_NE(main, nullptr);
    // As bits, -16641 is ~0x4100: every layer is drawn except 8 and 14.
    EXPECT_EQ(main->cullingMask, -16641);
    EXPECT_EQ(main->object().Parent(), nullptr);
    bs::GameObject* depth = main->object().Find("CAMERA_2");
    ASSERT_NE(depth, nullptr);
    // 0x8000 is bit 15 alone, so this camera draws a single layer.
    EXPECT_EQ(depth->GetComponent<bs::Camera>()->cullingMask, 0x8000);
    EXPECT_TRUE(depth->GetComponent<MultiTag>()->Contains("IgnoreExplosion"));

    // The hand model: a drawn copy only, on the hands layer.
    PlayerHands* hands = ctx.FindObjectOfType<PlayerHands>();
    ASSERT_NE(hands, nullptr);
    bs::GameObject& hand = hands->object();
    EXPECT_EQ(hand.Parent(), depth);
    EXPECT_EQ(hand.Layer(), PlayerController::LAYER_HANDS);
    EXPECT_EQ(hand.GetComponent<PlayerStatus>(), nullptr);
    EXPECT_EQ(hand.GetComponent<bs::net::NetworkIdentity>(), nullptr);
    EXPECT_EQ(hand.GetComponent<bs::Animator>(), nullptr);
    // A collider on the hand would move with the camera and could touch the world or the player's
    // own body.
    EXPECT_TRUE(hand.GetComponentsInChildren<bs::Collider>(true).empty());
}

TEST_F(PlayerControllerTest, EveryCharacterOfTheShopPlaysWithItsHandAndGun) {
    Start();
    for (const char* name : {"SP2_Character_Reporter_Black", "SP2_Character_Reporter_Brown",
                             "SP2_Character_Rescuer_Red", "SP2_Character_Spacesuit_White"}) {
        SCOPED_TRACE(name);
        // Set before the spawn, which takes the template name from here.
        GameResources::Game::CHARACTER(ctx) = name;
        Controller().SpawnPlayer();
        Frames(2);
        ASSERT_NE(Character(), nullptr);
        EXPECT_EQ(Character()->Name(), name);
        EXPECT_EQ(Character()->Find(Names::OBJECT_NAME_SPINE_HEAD), nullptr) << "no head in the own view";
        auto* weapons = Character()->GetComponent<WeaponManager>();
        ASSERT_NE(weapons, nullptr);
        EXPECT_NE(weapons->rightHand.Get(), nullptr);
        EXPECT_NE(weapons->currentWeapon.Get(), nullptr);
        // The loop reuses one scene, so a hand left over from the previous character would make
        // this two.
        EXPECT_EQ(ctx.FindObjectsOfType<PlayerHands>().size(), 1u);
        EXPECT_EQ(PlayableCharactersHere(), 1);
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PlayerControllerTest, TheJoystickDrivesWalkSpeedAndMovementEvenWhenOnlyOneOfThemShows) {
    // Each row gives the input, the state and two separate results: the walk parameter and whether
    // the character really moves. Frozen has the parameter at 6 with no movement, and axes of -1
    // and 1 have movement with the parameter at 0, so neither result can be derived from the
    // other.
    struct Case {
        const char* name;
        float horizontal, vertical;
        bool freeze, dead;
        float speedParameter;
        bool moves;
    };
    const Case cases[] = {
        {"forward", 0, 1, false, false, 6, true},
        {"frozen: still, but the walk plays", 0, 1, true, false, 6, false},
        {"opposite axes: moving with walk speed 0", -1, 1, false, false, 0, true},
        {"standing", 0, 0, false, false, 0, false},
        {"dead: the joystick is ignored", 0, 1, false, true, 0, false},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new character for every row, so position and health don't carry over from the one
        // before.
        Controller().SpawnPlayer();
        Frames(30);  // settle on the ground
        Controller().freezePlayer = c.freeze;
        if (c.dead) Status().Die();
        auto* anim = Character()->GetComponent<bs::Animator>();
        // Cleared so that a 6 read later was written during the 60 frames below.
        anim->SetFloat("Speed_f", 0);
        const glm::vec3 start = Character()->transform().Position();
        ctx.input().SetAxis("Horizontal", c.horizontal);
        ctx.input().SetAxis("Vertical", c.vertical);
        Frames(60);
        EXPECT_FLOAT_EQ(anim->GetFloat("Speed_f"), c.speedParameter);
        // Sixty frames are one second, so a moving character has to cover more than 3 units in it.
        const float moved = glm::length(Flat(Character()->transform().Position() - start));
        if (c.moves)
            EXPECT_GT(moved, 3.0f);
        else
            EXPECT_LT(moved, 0.01f);
        // The input keeps its axes until they are set again; without this the next character would
        // walk while it settles.
        ctx.input().SetAxis("Horizontal", 0);
        ctx.input().SetAxis("Vertical", 0);
        Controller().freezePlayer = false;
    }
}

TEST_F(PlayerControllerTest, HoldingJumpJumpsAgainOnEveryLanding) {
    Start();
    Frames(30);
    auto* mover = Character()->GetComponent<bs::CharacterController>();
    ASSERT_TRUE(mover->IsGrounded());
    // Never released: every later take-off comes from the held button and not from a new press.
    ctx.input().SetButton("Jump", true);
    int takeOffs = 0;
    bool wasGrounded = true;
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        // Counts only the change from ground to air, so the many frames of one jump add one. Two
        // or more within 240 frames, four seconds, need a landing in between.
        if (wasGrounded && !mover->IsGrounded()) ++takeOffs;
        wasGrounded = mover->IsGrounded();
    }
    EXPECT_GE(takeOffs, 2);
}

TEST_F(PlayerControllerTest, ASpawnWithoutALoadableTemplateIsAbandonedAfterClearingTheOldCharacter) {
    Start();
    GameResources::Game::CHARACTER(ctx) = "NoSuchCharacter";
    EXPECT_EQ(Controller().SpawnPlayer(), nullptr);
    // The old character and its camera leave the scene during this frame; the failed spawn puts
    // nothing in their place.
    Frames(1);
    EXPECT_EQ(Controller().CharacterObject(), nullptr);
    EXPECT_EQ(CountNamed("CAMERA_1"), 0);
    EXPECT_FALSE(errors.empty());
}

}  // namespace
