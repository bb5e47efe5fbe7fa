/*
 * Plays block building between several clients on the loopback server and compares their copies of
 * the same block. A block is placed through one client's network, which makes that client its
 * owner, and its view id then finds the copy on the others. Removal, carrying and dropping start
 * at any client but are settled by the owner, whose result the others take over. Messages travel
 * only while the world steps, so each test runs it between an action and the check on another
 * client.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "building/Prop.h"
#include "building/PropSpawner.h"
#include "core/ModeManager.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "platform/engine/Camera.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEmitter.h"
#include "support/LoopbackWorld.h"

namespace {

class PropNetworkTest : public ::testing::Test {
protected:
    // Every client gets a ground plane of its own before it joins, because each context simulates
    // its own copies of the blocks. The first to join is actor 1 and the next actor 2, which the
    // pose test relies on.
    bs::Context& Join(const std::string& name) {
        bs::Context& c = world.AddClient(name);
        c.CreateObject("Ground")->AddComponent<bs::PlaneCollider>();
        EXPECT_TRUE(world.JoinRoom(c, "room"));
        return c;
    }
    static bs::net::Network& Net(bs::Context& c) { return bs::LoopbackWorld::Net(c); }
    // A block placed by c, as the place button does; its view id.
    static int Place(bs::Context& c, const glm::vec3& at) {
        // The view id is the same on every client, so it serves as the block's name across them; 0
        // stands for a failed placement.
        bs::GameObject* b = Net(c).Instantiate("prop_box1", at, glm::quat(1, 0, 0, 0));
        EXPECT_NE(b, nullptr);
        return b ? b->GetComponent<bs::net::NetworkIdentity>()->viewId : 0;
    }
    // A block already marked for destruction counts as gone, so callers see nullptr from that
    // moment and not only once the object has been deleted.
    static bs::GameObject* Copy(bs::Context& c, int viewId) {
        bs::net::NetworkIdentity* id = Net(c).FindIdentity(viewId);
        return id && !id->object().IsDestroying() ? &id->object() : nullptr;
    }
    // A block that is not kinematic is moved by physics; a carried or placed one is held still.
    // The copy must exist, here and in Where.
    static bool Loose(bs::Context& c, int viewId) {
        return !Copy(c, viewId)->GetComponent<bs::Rigidbody>()->isKinematic;
    }
    static glm::vec3 Where(bs::Context& c, int viewId) { return Copy(c, viewId)->transform().Position(); }
    static int Effects(bs::Context& c) {
        int n = 0;
        // Adds one for each burst effect still alive; those on their way out are skipped.
        for (const auto& o : c.Objects()) n += !o->IsDestroying() && o->Name() == "DestroyFx";
        return n;
    }
    // A build tool looking from eye toward target.
    static PropSpawner& Tool(bs::Context& c) {
        auto* camera = c.CreateObject("CAMERA_1")->AddComponent<bs::Camera>();
        auto* tool = c.CreateObject("BuildTool")->AddComponent<PropSpawner>();
        tool->targetCamera = camera;
        return *tool;
    }
    static void Aim(PropSpawner& tool, const glm::vec3& eye, const glm::vec3& target) {
        tool.targetCamera->transform().SetPosition(eye);
        tool.targetCamera->transform().LookAt(target);
    }
    // The server's running total since it started, so tests take the difference between two
    // readings.
    uint64_t Relayed() { return world.Server().Core().Stats().relayedMessages; }

    bs::LoopbackWorld world{BRICKSTORM_ASSETS};
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance,
                const std::string& what) {
    EXPECT_LT(glm::distance(actual, expected), tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST_F(PropNetworkTest, APlayerWhoLeavesTheMatchTakesItsBlocksAlongWithoutEffects) {
    bs::Context& a = Join("a");
    bs::Context& b = Join("b");
    ASSERT_NE(a.Instantiate("GameplayHUD"), nullptr);
    const int first = Place(a, {0, 1, 0});
    const int second = Place(a, {4, 1, 0});
    // Gives the placements time to reach b; without this, the missing copies at the end would
    // prove nothing.
    world.Run(0.2);
    ASSERT_NE(Copy(b, first), nullptr);

    a.FindObjectOfType<ModeManager>()->LeaveRoom();  // the menu's "Leave"
    world.Run(1.0);
    EXPECT_EQ(a.SceneName(), "MainMenu");
    EXPECT_TRUE(a.FindObjectsOfType<Prop>(true).empty());
    EXPECT_EQ(Effects(a), 0) << "the leaving player sees its blocks burst on the way out";
    EXPECT_EQ(Copy(b, first), nullptr);
    EXPECT_EQ(Copy(b, second), nullptr);
}

TEST_F(PropNetworkTest, RemovingAnotherPlayersBlockTellsThePlayerWhyItStays) {
    bs::Context& a = Join("a");
    bs::Context& b = Join("b");
    std::vector<std::string> banners;
    // Only b's log is watched, because the explanation belongs to the player who tried the
    // removal.
    b.log().AddListener([&banners](bs::LogLevel, const std::string& line) {
        if (line.rfind("banner: ", 0) == 0) banners.push_back(line.substr(8));
    });
    ASSERT_NE(b.Instantiate("GameplayHUD"), nullptr);
    const int block = Place(a, {0, 1, 0});
    world.Run(0.2);
    PropSpawner& tool = Tool(b);
    // From z = -6 straight along the z axis the ray meets the near face of a's block at z = -1.
    Aim(tool, {0, 1, -6}, {0, 1, 0});
    world.Step();
    tool.DestroyObject();
    world.Run(0.2);
    // Comparing the whole list demands exactly one banner, so a repeated message fails as well.
    EXPECT_EQ(banners, (std::vector<std::string>{PropSpawner::kNotYourBlock}));
    EXPECT_NE(Copy(a, block), nullptr);
    EXPECT_NE(Copy(b, block), nullptr);
}

TEST_F(PropNetworkTest, ThePlacingPuffIsDrawnAtTheSameSizeOnEveryClient) {
    bs::Context& a = Join("a");
    bs::Context& b = Join("b");
    // Spawning through the behaviour's call brings the puff along with the block, and both clients
    // must then show it.
    a.CreateObject("Shared")->AddComponent<RPCs_NorrinBehaviour>()->N_SpawnProp("prop_box1", {3, 1, 3},
                                                                                glm::quat(1, 0, 0, 0));
    world.Run(0.3);
    float drawn[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        bs::Context& c = i == 0 ? a : b;
        SCOPED_TRACE(c.Name());
        bs::GameObject* puff = c.Find("FX_SmokePuff");
        ASSERT_NE(puff, nullptr);
        EXPECT_EQ(puff->transform().LocalScale(), glm::vec3(15.0f));
        auto* smoke = puff->GetComponent<bs::render::ParticleEmitter>();
        ASSERT_FALSE(smoke->Particles().empty());
        // A copy of the particle, so setting its age and scale leaves the emitter itself
        // untouched.
        bs::render::Particle born = smoke->Particles().front();
        born.age = 0;  // lifetimes vary a little from particle to particle
        drawn[i] = smoke->SizeOf(born);
        bs::render::Particle unscaled = born;
        unscaled.scale = 1;
        // At equal age the scaled particle must be 15 times the size of the one with scale 1,
        // which ties the drawn size to the object's scale of 15.
        EXPECT_FLOAT_EQ(drawn[i], 15.0f * smoke->SizeOf(unscaled)) << "the puff's size follows its scale";
    }
    EXPECT_FLOAT_EQ(drawn[0], drawn[1]);
}

TEST_F(PropNetworkTest, ANonOwnersExhaustedCopyAsksTheOwnerWhoRemovesTheBlockOnce) {
    bs::Context& a = Join("a");
    bs::Context& b = Join("b");
    const int block = Place(a, {0, 1, 0});
    ASSERT_TRUE(world.RunUntil([&] { return Copy(b, block) != nullptr; }));
    Prop* copy = Copy(b, block)->GetComponent<Prop>();

    const uint64_t before = Relayed();
    // Two exhausting hits before any step: each sends its own request, so the owner gets a second
    // one for a block it is already removing.
    copy->GeneralHealth(-10);
    copy->GeneralHealth(-20);
    EXPECT_EQ(Relayed() - before, 0u) << "nothing delivered before the server steps";
    world.Step();
    EXPECT_EQ(Relayed() - before, 2u) << "one call to the owner per exhausting hit";
    EXPECT_NE(Copy(b, block), nullptr) << "a non-owner never removes the block itself";

    ASSERT_TRUE(world.RunUntil([&] { return !Copy(a, block) && !Copy(b, block); }));
    // Extra time after the block is gone, so that a second removal would have shown up as a second
    // burst effect.
    world.Run(0.2);
    EXPECT_EQ(Effects(a), 1) << "removed once";
    EXPECT_EQ(Effects(b), 1);
}

TEST_F(PropNetworkTest, ALateJoinerSeesAFallenBlockLooseWhereItLanded) {
    bs::Context& a = Join("a");
    PropSpawner& tool = Tool(a);
    const int block = Place(a, {0, 1, 0});
    world.Run(0.2);
    Aim(tool, {0, 1, -6}, {0, 1, 0});
    world.Step();
    // Pick works as a toggle: this call takes hold of the aimed block and the next one lets it go.
    tool.Pick();
    // The block keeps its distance of 6 from the eye, so it is carried to (6, 5, 0) and later
    // falls to a resting height of 1.
    Aim(tool, {6, 5, -6}, {6, 5, 0});
    world.Run(1.5);
    tool.Pick();  // let go in the air
    world.Run(2.0);
    const glm::vec3 landed = Where(a, block);
    EXPECT_NEAR(landed.y, 1.0f, 0.05f);
    EXPECT_NEAR(landed.x, 6.0f, 0.1f);

    // Joins after the fall, so this client saw neither the carrying nor the drop and has to learn
    // the state from what the room kept.
    bs::Context& c = Join("c");
    ASSERT_TRUE(world.RunUntil([&] { return Copy(c, block) != nullptr; }));
    world.Run(2.0);
    EXPECT_TRUE(Loose(c, block)) << "the buffered call reached the joiner";
    ExpectNear(Where(c, block), landed, 0.01f, "the joiner's copy lies where the owner's landed");
}

TEST_F(PropNetworkTest, ACarriedBlockMovesOnEveryClient) {
    bs::Context& a = Join("a");
    bs::Context& b = Join("b");
    bs::Context& c = Join("c");
    const int block = Place(a, {0, 1, 0});
    // Both other copies must exist before b can aim at the block and c can follow it.
    ASSERT_TRUE(world.RunUntil([&] { return Copy(b, block) && Copy(c, block); }));

    // b carries a's block: the owner follows b's hands and passes the pose on to c.
    PropSpawner& tool = Tool(b);
    Aim(tool, {0, 1, -6}, {0, 1, 0});
    world.Step();
    tool.Pick();
    Aim(tool, {-4, 3, -6}, {-4, 3, 0});
    // Long enough for the block to catch up with the hands; its centre ends 6 in front of the eye,
    // at (-4, 3, 0).
    world.Run(2.0);
    const glm::vec3 held = Where(b, block);
    ExpectNear(held, {-4, 3, 0}, 0.05f, "in b's hands");
    ExpectNear(Where(a, block), held, 0.05f, "on the owner");
    ExpectNear(Where(c, block), held, 0.05f, "on a third client");

    tool.Pick();
    world.Run(3.0);
    const glm::vec3 landed = Where(a, block);
    EXPECT_NEAR(landed.y, 1.0f, 0.05f);
    // The landing tolerance is tighter than the one while carrying: 0.01 instead of 0.05, since
    // the block is at rest and the copies must agree with the owner's.
    for (bs::Context* other : {&b, &c}) {
        EXPECT_TRUE(Loose(*other, block)) << other->Name();
        ExpectNear(Where(*other, block), landed, 0.01f, other->Name() + " lands it where the owner does");
    }
}

TEST_F(PropNetworkTest, AMalformedPoseFromAPeerIsRefusedAndMovesNothing) {
    bs::Context& a = Join("a");
    bs::Context& b = Join("b");
    const int block = Place(a, {0, 1, 0});
    ASSERT_TRUE(world.RunUntil([&] { return Copy(b, block) != nullptr; }));
    std::vector<std::string> warnings;
    // Listens on the owner, which is where the poses arrive and are refused.
    a.log().AddListener([&](bs::LogLevel level, const std::string& line) {
        if (level >= bs::LogLevel::Warn) warnings.push_back(line);
    });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto* id = Copy(b, block)->GetComponent<bs::net::NetworkIdentity>();
    // A second apart: warnings about one sender reach the log once a second.
    id->SendTo(bs::proto::calls::CarryPoseRPC, 1, std::vector<float>{5, 5}, std::vector<float>{0, 0, 0, 1});
    world.Run(1.1);
    // The length is right this time, but one coordinate is not a number.
    id->SendTo(bs::proto::calls::CarryPoseRPC, 1, std::vector<float>{5, nan, 5},
               std::vector<float>{0, 0, 0, 1});
    world.Run(1.1);
    // Position and length are fine, but a quaternion of four zeros describes no rotation.
    id->SendTo(bs::proto::calls::CarryPoseRPC, 1, std::vector<float>{5, 5, 5},
               std::vector<float>{0, 0, 0, 0});
    world.Run(0.5);
    // One warning for each bad pose; fewer would mean that one was accepted or dropped silently.
    ASSERT_EQ(warnings.size(), 3u);
    for (const std::string& w : warnings)
        EXPECT_NE(w.find("CarryPoseRPC from actor 2 refused"), std::string::npos) << w;
    // Compared exactly, without a tolerance: a refused pose must not shift the block at all, on
    // the owner or on the sender.
    EXPECT_EQ(Where(a, block), glm::vec3(0, 1, 0));
    EXPECT_EQ(Where(b, block), glm::vec3(0, 1, 0));
}

}  // namespace
