/*
 * Checks the character and weapon templates and how a character's body moves, without calling
 * Start, so no scene or local player is built. One test instantiates templates and looks at their
 * components and joints. The other sets Animator parameters on a single character, runs frames,
 * and reads the effect back from CharacterAnimation and the hips joint.
 */
#include "PlayerFixture.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "economy/ItemDetails.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Resources.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/Rigidbody.h"
#include "player/CharacterAnimation.h"
#include "player/PlayerSerialization.h"
#include "player/PlayerStatus.h"
#include "player/Weapon.h"

namespace {

class CharacterAnimationTest : public PlayerTest {};

TEST_F(CharacterAnimationTest, EveryPlayerTemplateLoadsWithItsParts) {
    using Names = GameResources::ObjectNames;
    for (const char* name : {"SP2_Character_Reporter_Black", "SP2_Character_Reporter_Brown"}) {
        SCOPED_TRACE(name);
        bs::GameObject* c = ctx.Instantiate(name);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->CompareTag("Player"));
        EXPECT_TRUE(c->GetComponent<MultiTag>()->Contains("Player"));
        EXPECT_NE(c->GetComponent<PlayerStatus>(), nullptr);
        EXPECT_NE(c->GetComponent<PlayerSerialization>(), nullptr);
        EXPECT_NE(c->GetComponent<bs::Animator>(), nullptr);
        EXPECT_NE(c->GetComponent<bs::Rigidbody>(), nullptr);
        EXPECT_NE(c->GetComponent<bs::net::NetworkIdentity>(), nullptr);
        EXPECT_EQ(c->GetComponent<ItemDetails>()->itemID, name);
        // The index pins the order of the children as well as the presence of the hips joint.
        EXPECT_EQ(c->transform().Child(1)->Object().Name(), "Hips_jnt");
        for (const char* joint :
             {Names::OBJECT_NAME_SPINE_JNT1, Names::OBJECT_NAME_SPINE_HEAD, Names::OBJECT_NAME_RIGHT_HAND})
            EXPECT_NE(c->Find(joint), nullptr) << joint;
    }
    for (const char* name : {"SA_Wep_RevolverA", "SA_Wep_Pistol"}) {
        SCOPED_TRACE(name);
        bs::GameObject* w = ctx.Instantiate(name);
        ASSERT_NE(w, nullptr);
        EXPECT_NE(w->GetComponent<Weapon>(), nullptr);
        EXPECT_EQ(w->GetComponent<ItemDetails>()->category, "Weapon");
    }
    EXPECT_NE(ctx.Instantiate("FX_GunFlash"), nullptr);
    // The listener is attached in the PlayerTest constructor, so this covers every instantiation
    // above.
    EXPECT_TRUE(errors.empty());
}

TEST_F(CharacterAnimationTest, LegsSwingWhileWalkingAndTheBodyFallsWhenDead) {
    bs::GameObject* c = ctx.Instantiate(kCharacter);
    auto* anim = c->GetComponent<bs::Animator>();
    auto* motion = c->GetComponent<CharacterAnimation>();
    bs::GameObject* hips = c->Find("Hips_jnt");
    const float standing = hips->transform().LocalPosition().y;
    Frames(10);
    EXPECT_EQ(motion->Swing(), 0.0f);

    anim->SetFloat("Speed_f", 6);
    float widest = 0;
    // The comma runs one frame after each sample, so the 60 samples span one second at kDt; abs
    // counts a swing either way.
    for (int i = 0; i < 60; ++i, Frames(1)) widest = std::max(widest, std::abs(motion->Swing()));
    EXPECT_GT(widest, 20.0f);
    EXPECT_LE(widest, motion->swingAngle);

    anim->SetBool("Death_b", true);
    Frames(60);
    EXPECT_EQ(motion->FallProgress(), 1.0f);
    // A dot product near 1 or -1 means the hips' forward axis is vertical, so the body may lie
    // face up or face down.
    EXPECT_NEAR(std::abs(glm::dot(hips->transform().Forward(), glm::vec3(0, 1, 0))), 1.0f, 1e-3f);
    EXPECT_LT(hips->transform().LocalPosition().y, standing);
    // Speed_f is still 6 here, so it is death that stills the legs.
    EXPECT_LT(std::abs(motion->Swing()), 1.0f);
}

}  // namespace
