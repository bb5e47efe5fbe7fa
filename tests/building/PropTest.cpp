/*
 * Checks how a block loses its hold and is removed as its two health values run out, and how
 * health is written as text. The block tests set healths through the prop's setters and let frames
 * pass before looking at the scene.
 */
#include <gtest/gtest.h>

#include "BuildingFixture.h"
#include "building/Prop.h"
#include "building/PropHealth.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace {

using PropTest = BuildingTest;

TEST_F(PropTest, AHitOf100MakesADefaultBlockFallAndFourRemoveIt) {
    Build();
    bs::GameObject* block = Block(glm::vec3(0, 5, 0));
    Frames();
    Prop* prop = block->GetComponent<Prop>();
    auto* body = block->GetComponent<bs::Rigidbody>();
    ASSERT_TRUE(body->isKinematic);
    EXPECT_EQ(prop->defaultGeneralHealth, 400.0f);
    EXPECT_EQ(prop->defaultKinematicHealth, 100.0f);

    // Takes 100 from both healths. The kinematic one is at 0 after the first hit, so the block
    // falls, while the general one goes 400, 300, 200, 100, 0 and removes it at the fourth.
    auto hit = [&] {
        prop->KinematicHealth(prop->KinematicHealth() - 100);
        prop->GeneralHealth(prop->GeneralHealth() - 100);
    };
    hit();
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(prop->GeneralHealth(), 300.0f);
    ctx.RunFor(2.0);
    EXPECT_NEAR(block->transform().Position().y, 1.0f, 0.05f) << "fell onto the ground";
    EXPECT_EQ(CountBlocks(), 1);

    // The plain pointer must not be used once the block is gone; the reference can still tell that
    // it is missing.
    bs::Ref<bs::GameObject> ref(block);
    hit();
    hit();
    Frames();
    EXPECT_EQ(CountBlocks(), 1);
    EXPECT_EQ(CountObjectsNamed("DestroyFx"), 0);
    hit();
    Frames();
    EXPECT_TRUE(ref.Missing());
    EXPECT_EQ(CountBlocks(), 0);
    EXPECT_EQ(CountObjectsNamed("DestroyFx"), 1);
}

TEST_F(PropTest, AnOnDieHandlerKeepsTheBlock) {
    Build();
    bs::GameObject* block = Block(glm::vec3(0, 1, 0));
    Frames();
    Prop* prop = block->GetComponent<Prop>();
    int told = 0;
    // With a handler set, an exhausted block is reported instead of removed.
    prop->SetEventOnDie([&](Prop& p) {
        EXPECT_EQ(&p, prop);
        ++told;
    });
    prop->GeneralHealth(0);
    prop->GeneralHealth(-50);
    Frames();
    EXPECT_EQ(told, 2) << "every exhausting set tells the handler";
    EXPECT_EQ(CountBlocks(), 1);
}

TEST(PropHealthText, ShortestDecimalForms) {
    struct Case {
        float health, maximum;
        const char* text;
    };
    // Whole numbers get no decimals, 0.1f is not spelled out to its full binary value, and
    // negative health is not clamped.
    const Case cases[] = {{400, 400, "400/400"},
                          {300, 400, "300/400"},
                          {12.5f, 400, "12.5/400"},
                          {-100, 400, "-100/400"},
                          {0.1f, 2500, "0.1/2500"}};
    for (const Case& c : cases) EXPECT_EQ(PropHealth::HealthText(c.health, c.maximum), c.text);
}

}  // namespace
