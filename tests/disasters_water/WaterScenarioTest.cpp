/*
 * Runs disasters in a room of two clients and compares what each client sees. The parameterised
 * scenario follows one disaster from the host's trigger through the guest's death to the respawn;
 * the black hole test measures the pull on the guest's character and on the host's copy of it.
 * Disasters are started on the host, and the world has to run for a while before their effect on
 * the guest is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WaterFixture.h"
#include "core/DisasterBehaviour.h"
#include "core/DisasterManager.h"
#include "core/DisasterRegistry.h"
#include "core/GameResources.h"
#include "disasters/BlackHole.h"
#include "disasters/DBlackhole.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "player/PlayerStatus.h"
#include "support/LoopbackWorld.h"

using Game = GameResources::Game;

namespace {

bool Contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
bool Contains(const std::vector<std::string>& v, const std::string& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Two players stand in the open at the waiting area while the host's driver
// runs one disaster of the pool at stage 1.
class WaterScenario : public ::testing::TestWithParam<const char*> {};

TEST_P(WaterScenario, APlayerInTheOpenDiesLeavesEveryAliveListAndTheDriverGetsControlBack) {
    WaterRoom room(Game::Ultra);
    bs::Context& host = room.host();
    bs::Context& guest = room.guest();
    const int guestActor = bs::LoopbackWorld::Net(guest).LocalActor();
    ASSERT_NE(WaterRoom::LocalStatus(host), nullptr);
    ASSERT_NE(WaterRoom::LocalStatus(guest), nullptr);
    // A Ref, because the character may be replaced while the world runs; the checks after the
    // respawn look the status up again.
    bs::Ref<PlayerStatus> guestStatus(WaterRoom::LocalStatus(guest));

    DisasterManager& driver = Driver(host);
    driver.SetStageMethod(1);
    driver.RestorePlayerListMethod();
    room.world().Run(0.5);
    // The guest has to be on both lists now, or its absence after death would prove nothing.
    ASSERT_TRUE(Contains(WaterRoom::Alive(host), guestActor));
    ASSERT_TRUE(Contains(WaterRoom::Alive(guest), guestActor));
    EXPECT_EQ(DisasterBehaviour::stage(guest), 1);

    driver.TriggerDisaster(GetParam());
    ASSERT_TRUE(room.world().RunUntil([&] { return guestStatus && guestStatus->isDead; }, 240))
        << "the guest never died";
    // Gives the removal time to reach the alive list of each client.
    room.world().Run(0.5);
    EXPECT_FALSE(Contains(WaterRoom::Alive(host), guestActor));
    EXPECT_FALSE(Contains(WaterRoom::Alive(guest), guestActor));

    ASSERT_TRUE(room.world().RunUntil([&] { return Contains(room.Titles(guest), "Survivors"); }, 240))
        << "the disaster never handed control back";
    EXPECT_TRUE(driver.clockPrepared);
    room.world().Run(1.0);
    EXPECT_NE(WaterRoom::LocalStatus(guest), nullptr);
    EXPECT_FALSE(WaterRoom::LocalStatus(guest)->isDead) << "everyone is respawned after the disaster";
}

// The last argument names each case after its disaster, so one can be picked by a filter ending
// in, say, /DFlood.
INSTANTIATE_TEST_SUITE_P(EachDisaster, WaterScenario,
                         ::testing::Values("DTsunami", "DFlood", "DAcidRain", "DBlizzard", "DBlackhole"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

namespace {

// The real character on its owner's client, drawn by the scene's hole: straight at it at six
// units a second, and every other client sees the same body on its way.
TEST(BlackholePull, CarriesTheRealCharacterStraightAtTheHoleOnEveryClient) {
    WaterRoom room(Game::Classic);
    bs::Context& host = room.host();
    bs::Context& guest = room.guest();
    room.world().Run(0.5);  // everyone stands on the ground
    bs::GameObject& body = WaterRoom::LocalStatus(guest)->object();
    // The view id is shared by both clients, which is how the host's copy of this body is found
    // below.
    const int view = body.GetComponent<bs::net::NetworkIdentity>()->viewId;
    auto* disaster = static_cast<DBlackhole*>(DisasterRegistry::Find(host, "DBlackhole"));
    const glm::vec3 hole = disaster->blackHole->transform().Position();
    const glm::vec3 start = body.transform().Position();

    DisasterBehaviour::stage(host) = 1;
    disaster->InitDisaster();
    room.world().Run(2.0);
    const glm::vec3 moved = body.transform().Position() - start;
    // Two seconds at six units a second make 12, with one unit of slack either way.
    EXPECT_NEAR(glm::length(moved), 12.0f, 1.0f) << "six units a second, against its own weight";
    // The dot product of two unit vectors is the cosine of the angle between them; 0.99 allows
    // about 8 degrees off the line to the hole.
    EXPECT_GT(glm::dot(glm::normalize(moved), glm::normalize(hole - start)), 0.99f);
    room.world().Run(0.5);
    const bs::GameObject& copy = bs::LoopbackWorld::Net(host).FindIdentity(view)->object();
    // The body is still moving, so the host's copy may trail it: two units at six a second is a
    // lag of about a third of a second.
    EXPECT_LT(glm::distance(copy.transform().Position(), body.transform().Position()), 2.0f);
}

}  // namespace
