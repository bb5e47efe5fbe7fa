/*
 * Runs two headless clients in one room and compares what their HUDs show. The order of joining
 * decides the roles: the first client is the master, the second an ordinary player. Both get their
 * own HUD instance, and Pump then steps the server and both clients together, so a difference
 * between the two screens comes from their roles or from local input.
 */
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "core/DebugTools.h"
#include "core/DisasterBehaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

class RoomHudTest : public RoomTest {
protected:
    static std::string StageShown(bs::Context& c) {
        return c.Find("Canvas/Stage")->GetComponent<bs::Text>()->text;
    }
};

TEST_F(RoomHudTest, OnlyTheMasterClientSeesTheWaitingPanelAndDebugStagesStayLocal) {
    bs::Context& master = Join();
    // Joining again grows the client list, but the list holds pointers, so the reference to the
    // master stays valid.
    bs::Context& other = Join();
    for (bs::Context* c : {&master, &other}) {
        DebugTools::developmentBuild(*c) = true;
        ASSERT_NE(c->Instantiate("GameplayHUD"), nullptr);
    }
    Pump();
    ASSERT_TRUE(bs::net::Network::Of(master)->IsMasterClient());
    ASSERT_FALSE(bs::net::Network::Of(other)->IsMasterClient());
    EXPECT_NE(master.Find("Canvas/WaitingPlayers"), nullptr);
    EXPECT_EQ(other.Find("Canvas/WaitingPlayers"), nullptr) << "hidden as soon as the HUD starts";

    other.Find("Canvas/DebugPanel/StagePlusButton")->GetComponent<bs::Button>()->Click();
    // Twenty frames are a third of a second, enough for a shared stage to show up on the master if
    // it were sent.
    Pump(20);
    EXPECT_EQ(DisasterBehaviour::stage(other), 1);
    EXPECT_EQ(StageShown(other), "Stage: 1");
    EXPECT_EQ(DisasterBehaviour::stage(master), 0);
    EXPECT_EQ(StageShown(master), "Stage: 0");
}

TEST_F(RoomHudTest, TheMastersMatchClockReachesEveryHud) {
    bs::Context& master = Join();
    bs::Context& other = Join();
    for (bs::Context* c : {&master, &other}) {
        ASSERT_NE(c->Instantiate("GameplayHUD"), nullptr);
        ASSERT_NE(c->Instantiate("GameplayMatch"), nullptr);
    }
    // The player waiter sees the second player within 2 s; the 10-second clock then ticks.
    Pump(static_cast<int>(4.5 / kDt));
    auto shown = [](bs::Context& c) { return c.Find("Canvas/TimeText")->GetComponent<bs::Text>()->text; };
    EXPECT_NE(shown(master), "00:00") << "the clock has started";
    // The clocks are compared with each other, not with a fixed time, so the test does not depend
    // on the exact tick.
    EXPECT_EQ(shown(other), shown(master));
    EXPECT_EQ(master.Find("Canvas/WaitingPlayers/Dialog"), nullptr) << "the match started";
}

}  // namespace
