/*
 * Checks which bodies a black hole pulls, how fast, and what remains after it is switched off. The
 * fixture places an inactive hole 200 units away, and each test builds its bodies before
 * activating it, because targets are expected to be gathered at activation. Tests then run the
 * virtual clock and compare positions with ones saved earlier. The hole is far enough that no body
 * arrives within these runs, so distance moved is simply speed times time.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "SkyFixture.h"
#include "core/FollowObject.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "disasters/BlackHole.h"
#include "disasters/UFO.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "player/PlayerStatus.h"

namespace {

constexpr glm::vec3 kHole{0, 0, 200};

class BlackholeTest : public ::testing::Test {
protected:
    BlackholeTest() {
        hole = client.ctx().CreateObject("Hole");
        hole->transform().SetPosition(kHole);
        // Deactivated before the component is added, so the pull starts only when a test calls
        // SetActive(true).
        hole->SetActive(false);
        hole->AddComponent<BlackHole>();
    }
    static float Moved(bs::GameObject& o, const glm::vec3& from) {
        return glm::distance(o.transform().Position(), from);
    }

    SkyClient client;
    bs::GameObject* hole = nullptr;
};

TEST_F(BlackholeTest, PullsPlayersAtSixAndOtherBodiesAtEightButNeverTheProtected) {
    PlayerStatus* player = client.Body({0, 1, 0});
    bs::GameObject* block = client.Physical({10, 1, 0}, "Prop");
    bs::GameObject* preview = client.Physical({-10, 1, 0}, "Protected");
    bs::GameObject* scenery = client.Box({20, 1, 0});  // no rigid body
    struct Case {
        bs::GameObject* object;
        float perSecond;
    };
    // Expected speeds: over the two-second run the player should cover 12 units and the block 16,
    // while the tagged preview and the box without a rigid body stay put.
    const Case cases[] = {{&player->object(), 6.0f}, {block, 8.0f}, {preview, 0.0f}, {scenery, 0.0f}};
    std::vector<glm::vec3> start;
    for (const Case& c : cases) start.push_back(c.object->transform().Position());

    hole->SetActive(true);
    client.Run(2.0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].object->Name() + " " + cases[i].object->Tag());
        EXPECT_NEAR(Moved(*cases[i].object, start[i]), 2.0f * cases[i].perSecond, 0.25f);
        // Straight at the hole.
        if (cases[i].perSecond > 0) {
            // Moved gives only a length, so direction is checked separately; a dot product above
            // 0.999 allows under 3 degrees of error. Bodies that should not move are excluded, as
            // normalising a zero vector gives no usable direction.
            const glm::vec3 way = cases[i].object->transform().Position() - start[i];
            EXPECT_GT(glm::dot(glm::normalize(way), glm::normalize(kHole - start[i])), 0.999f);
        }
    }
    // Only the player and the block may be registered as targets.
    EXPECT_EQ(hole->GetComponent<BlackHole>()->targetObjects.size(), 2u);
}

// The cube a Protector room defends is anchored: a black hole would otherwise swallow it and
// end the match at once, whatever the players built.
TEST_F(BlackholeTest, TheProtectorModesObjectStaysWhereItIs) {
    // The game mode is set before ProtectorMode is instantiated, so the object finds the room
    // already in that mode.
    bs::net::Network::Of(client.ctx())
        ->SetRoomProperties({{GameResources::Keys::KEY_GAME_MODE, GameResources::Game::Protector}});
    client.ctx().Instantiate("ProtectorMode");
    client.Frame();
    bs::GameObject* cube = MultiTag::FindFirst(client.ctx(), UFO::kProtectedObjectTag);
    ASSERT_TRUE(cube);
    // This block is the control: its 16 units of travel prove the hole was pulling while the cube
    // stood still.
    bs::GameObject* block = client.Physical({10, 1, 0}, "Prop");
    const glm::vec3 cubeAt = cube->transform().Position();
    const glm::vec3 blockAt = block->transform().Position();

    hole->SetActive(true);
    client.Run(2.0);
    EXPECT_LT(Moved(*cube, cubeAt), 0.01f);
    EXPECT_NEAR(Moved(*block, blockAt), 16.0f, 0.25f);
}

TEST_F(BlackholeTest, TheReleaseLeavesEveryoneWhereTheyAreAndKillsNobody) {
    PlayerStatus* player = client.Body({0, 1, 0});
    bs::GameObject* kept = client.Physical({10, 1, 0}, "Prop");
    bs::GameObject* broken = client.Physical({-10, 1, 0}, "Prop");
    hole->SetActive(true);
    client.Run(1.0);
    // A block that breaks during the pull must not stop the release of the others.
    client.ctx().Destroy(broken);
    client.Run(0.5);
    hole->SetActive(false);
    // One frame lets the deactivation take effect before the resting positions are recorded; a
    // pull that carried on would move the player 12 units in the next two seconds.
    client.Frame();
    const glm::vec3 playerAt = player->transform().Position();
    const glm::vec3 keptAt = kept->transform().Position();
    client.Run(2.0);
    EXPECT_LT(Moved(player->object(), playerAt), 1e-4f);
    EXPECT_LT(Moved(*kept, keptAt), 1e-4f);
    EXPECT_FALSE(player->object().GetComponent<FollowObject>());
    EXPECT_FALSE(kept->GetComponent<FollowObject>());
    EXPECT_FALSE(player->isDead);
    EXPECT_EQ(player->health, 100);
    EXPECT_TRUE(hole->GetComponent<BlackHole>()->targetObjects.empty());
}

TEST_F(BlackholeTest, EachSwitchPullsOnlyWhatExistsThen) {
    hole->SetActive(true);
    // A frame passes with the hole active before the block appears, so the block misses this
    // activation.
    client.Frame();
    bs::GameObject* late = client.Physical({10, 1, 0}, "Prop");
    client.Run(1.0);
    // Exact equality is intended: the kinematic block should not be touched at all.
    EXPECT_EQ(late->transform().Position(), glm::vec3(10, 1, 0));
    hole->SetActive(false);
    client.Frame();
    // Switching on again gathers targets afresh, and one second at 8 units per second now moves
    // the block 8 units.
    hole->SetActive(true);
    client.Run(1.0);
    EXPECT_NEAR(Moved(*late, {10, 1, 0}), 8.0f, 0.25f);
}

}  // namespace
