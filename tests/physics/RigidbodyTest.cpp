/*
 * Steps small physics scenes and checks where boxes end up. The expected heights follow from unit
 * cubes and a ground whose top is at zero, so a box lying on it has its centre at 0.5. Tests
 * change a body between runs of Steps and then read its transform. Settled heights get a small
 * tolerance, while kinematic positions are compared exactly.
 */
#include "physics/PhysicsFixture.h"

namespace {

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, AKinematicBlockSwitchedToDynamicFallsAndLands) {
    Ground();
    bs::Rigidbody* block = DynamicBox("block", {0, 5, 0});
    block->isKinematic = true;
    auto* log = block->object().AddComponent<ContactLog>();
    Steps(50);
    EXPECT_EQ(block->transform().Position(), glm::vec3(0, 5, 0));

    block->isKinematic = false;
    Steps(200);
    const glm::vec3 p = block->transform().Position();
    EXPECT_NEAR(p.y, 0.5f, 0.02f) << "resting on the ground";
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(glm::length(block->Velocity()), 0.0f, 0.05f);
    // One entry after 200 steps: the log must not gain another for each step the contact lasts.
    EXPECT_EQ(log->collisions, std::vector<std::string>{"ground"});

    // Back to kinematic: code moves it and it stays where it is put.
    block->isKinematic = true;
    block->transform().SetPosition({3, 4, 0});
    Steps(20);
    EXPECT_EQ(block->transform().Position(), glm::vec3(3, 4, 0));
}

TEST_F(RigidbodyTest, ChildCollidersFallWithTheirBodyAndTurnStaticWithoutIt) {
    Ground();
    bs::GameObject* root = Object("crate", {0, 5, 0});
    auto* rb = root->AddComponent<bs::Rigidbody>();
    rb->freezeRotation = true;
    Box("lid", {0, 6, 0}, glm::vec3(1), root);  // one above the body's origin
    Steps(200);
    // The lid's centre rests at 0.5 and the root is one below it, so the root ends at 0.5 - 1 =
    // -0.5.
    EXPECT_NEAR(root->transform().Position().y, -0.5f, 0.02f) << "the child's bottom rests on the ground";

    // Without its rigid body the collider stays where it is and carries others.
    ctx.Destroy(rb);
    bs::Rigidbody* dropped = DynamicBox("dropped", {0, 4, 0});
    Steps(200);
    EXPECT_NEAR(root->transform().Position().y, -0.5f, 0.02f);
    // The lid spans heights 0 to 1, so the box on it has its centre at 1 + 0.5.
    EXPECT_NEAR(dropped->transform().Position().y, 1.5f, 0.02f) << "on top of the lid";
}

TEST_F(RigidbodyTest, ASleepingBodyFallsWhenWhatCarriesItGoes) {
    Ground();
    bs::Rigidbody* prop = DynamicBox("prop", {0, 0.5f, 0});
    prop->isKinematic = true;
    bs::Rigidbody* crate = DynamicBox("crate", {0, 1.6f, 0});
    Steps(250);
    // Must hold before the prop goes, or the fall would only show that an awake body falls.
    ASSERT_TRUE(crate->IsSleeping());
    EXPECT_NEAR(crate->transform().Position().y, 1.5f, 0.02f);
    ctx.Destroy(&prop->object());
    Steps(100);
    EXPECT_NEAR(crate->transform().Position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, VelocitiesAndImpulsesMoveADynamicBody) {
    bs::Rigidbody* rb = DynamicBox("puck", {0, 0, 0});
    rb->useGravity = false;
    rb->mass = 2.0f;
    rb->SetVelocity({2, 0, 0});  // before its first step
    // Fifty steps make one second: 2 units per second give x = 2 here, and 1 gives z = 1 below.
    Steps(50);
    EXPECT_NEAR(rb->transform().Position().x, 2.0f, 1e-3);
    rb->AddImpulse({0, 0, 2});  // one unit per second more for a mass of two
    EXPECT_NEAR(rb->Velocity().z, 1.0f, 1e-4);
    Steps(50);
    EXPECT_NEAR(rb->transform().Position().z, 1.0f, 1e-3);
    EXPECT_NEAR(rb->transform().Position().y, 0.0f, 1e-6);
}

}  // namespace
