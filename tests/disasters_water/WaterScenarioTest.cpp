#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WaterFixture.h"
#include "core/DisasterBehaviour.h"
#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "player/PlayerStatus.h"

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
    const int guestActor = bs::LoopbackWorld::Net(guest).LocalActorNumber();
    ASSERT_NE(WaterRoom::LocalStatus(host), nullptr);
    ASSERT_NE(WaterRoom::LocalStatus(guest), nullptr);
    bs::Ref<PlayerStatus> guestStatus(WaterRoom::LocalStatus(guest));

    DisasterManager& driver = Driver(host);
    driver.SetStageMethod(1);
    driver.RestorePlayerListMethod();
    room.world().Run(0.5);
    ASSERT_TRUE(Contains(WaterRoom::Alive(host), guestActor));
    ASSERT_TRUE(Contains(WaterRoom::Alive(guest), guestActor));
    EXPECT_EQ(DisasterBehaviour::stage(guest), 1);

    driver.TriggerDisaster(GetParam());
    ASSERT_TRUE(room.world().RunUntil([&] { return guestStatus && guestStatus->isDead; }, 240))
        << "the guest never died";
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

INSTANTIATE_TEST_SUITE_P(EachDisaster, WaterScenario,
                         ::testing::Values("DTsunami", "DFlood", "DAcidRain", "DBlizzard", "DBlackhole"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
