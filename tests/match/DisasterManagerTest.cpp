/*
 * Plays disaster cycles with a single client in the offline room and checks stage, building,
 * dialogs and rewards as time passes. A test opens a client, sets testTrigger when a cycle should
 * start despite the lone player, then runs until something visible happens and looks at the
 * manager and the client. Waits follow on from each other, so a measured time runs from the
 * previous event to the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchFixture.h"
#include "core/DisasterBehaviour.h"
#include "core/DisasterRegistry.h"
#include "core/GameResources.h"
#include "economy/DisasterCount.h"
#include "economy/N_LocalPlayer.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace {

// One client playing alone in the offline room.
class OfflineMatchTest : public ::testing::Test {
protected:
    // Replaces any earlier client, so a loop over modes starts afresh each time. References taken
    // from c() or manager() before the call are dangling after it, and both need a client to be
    // open.
    void Open(int gameMode = GameResources::Game::Classic) {
        owned = std::make_unique<MatchClient>("solo", 7);
        owned->OpenOffline("Ann", gameMode);
    }
    MatchClient& c() { return *owned; }
    DisasterManager& manager() { return owned->Manager(); }
    // Runs until pred holds (or fails the test after limit seconds); returns the time it took.
    double RunUntil(const std::function<bool()>& pred, double limit = 120) {
        // A wait that runs out records a failure but does not stop the test: the caller goes on
        // with the time that passed.
        const double start = c().ctx().time().Now();
        RunAlone(c(), limit, pred);
        EXPECT_TRUE(pred()) << "still waiting after " << limit << " s";
        return c().ctx().time().Now() - start;
    }
    // Looks only at the newest dialog, so it turns false as soon as "Survivors" is shown and can
    // be waited on again for the next cycle.
    bool Announced() { return !c().dialogsShown.empty() && c().dialogsShown.back().title == "Next Disaster"; }

    std::unique_ptr<MatchClient> owned;
};

TEST_F(OfflineMatchTest, ASinglePlayerWaitsForever) {
    Open();
    Recorded shown = RunAlone(c(), 60);
    EXPECT_TRUE(shown.times.empty());
    EXPECT_TRUE(c().Shown("Canvas/WaitingPlayers/Dialog"));
    EXPECT_EQ(manager().stage, 0);
    EXPECT_TRUE(manager().currentDisasters.empty());
    EXPECT_FALSE(manager().canBuild);
    EXPECT_EQ(c().StageText(), "Stage: 0");
}

TEST_F(OfflineMatchTest, ACycleCountsDownAnnouncesBuildsAndEndsWithTheSurvivors) {
    Open();
    // Lets the countdown start with one player; without it the match keeps waiting, as the test
    // above shows.
    manager().testTrigger = true;
    Recorded countdown = RunAlone(c(), 30, [&] { return Announced(); });
    EXPECT_EQ(countdown.times,
              (std::vector<std::string>{"00:05", "00:04", "00:03", "00:02", "00:01", "00:00"}));
    ASSERT_EQ(manager().currentDisasters.size(), 1u);
    // The draw can be any class of the pool, so the test takes the name from the manager and
    // derives the expected title from that component.
    const std::string drawn = manager().currentDisasters.front();
    EXPECT_NE(std::find(DisasterManager::disasters.begin(), DisasterManager::disasters.end(), drawn),
              DisasterManager::disasters.end());
    DisasterBehaviour* disaster = DisasterRegistry::Find(c().ctx(), drawn);
    ASSERT_NE(disaster, nullptr);
    EXPECT_EQ(c().dialogsShown.back(),
              (Alert{"Next Disaster", std::string(disaster->Descriptor().disasterTitle) + " "}));
    EXPECT_EQ(manager().stage, 1);
    EXPECT_EQ(c().StageText(), "Stage: 1");
    EXPECT_TRUE(manager().canBuild);
    EXPECT_FALSE(manager().walls->ActiveSelf());

    RunUntil([&] { return !c().bannersShown.empty(); }, 6);
    EXPECT_EQ(c().bannersShown.back(), "Build to escape");
    EXPECT_TRUE(c().ConfirmDialog()) << "the announcement, read";

    // In Classic, building ends when the hazard begins, so this wait stops at the start of the
    // hazard phase.
    RunUntil([&] { return !manager().canBuild; });
    auto* overlay = manager().screenColorRawImage.Get();
    ASSERT_NE(overlay, nullptr);
    EXPECT_NEAR(overlay->color.a, 45.0f / 255.0f, 1e-6);

    RunUntil([&] { return c().dialogsShown.back().title == "Survivors"; });
    // The recorded message still has a backslash followed by n, while the open dialog on the next
    // line holds a real line break.
    EXPECT_EQ(c().dialogsShown.back().message, "[HOST] Ann\\n");
    EXPECT_EQ(c().OpenDialogs(), (std::vector<Alert>{{"Survivors", "[HOST] Ann\n"}}));
    EXPECT_TRUE(manager().walls->ActiveSelf());
    EXPECT_EQ(overlay->color, glm::vec4(0.0f));

    // The next cycle follows the 10-second countdown, one stage higher; its announcement replaces the
    // survivors nobody confirmed, and building is on.
    const double wait = RunUntil([&] { return manager().stage == 2; }, 15);
    // One second more than the number the countdown starts from, just as 00:05 down to 00:00 makes
    // six times and not five.
    EXPECT_NEAR(wait, 11.0, 0.1);
    RunUntil([&] { return Announced(); }, 10);
    ASSERT_EQ(c().OpenDialogs().size(), 1u);
    EXPECT_EQ(c().OpenDialogs().front().title, "Next Disaster");
    EXPECT_TRUE(c().Shown("Canvas/AlertDialog"));
    EXPECT_TRUE(manager().canBuild);
}

TEST_F(OfflineMatchTest, UltraShortensTheBuildPhaseAndProtectorKeepsBuilding) {
    struct Case {
        int mode;
        double buildSeconds;  // from the announcement to the hazard's tint
        bool canBuildInHazard;
    };
    // The expected build times are likewise one second above the 20 and 10 seconds of the phase.
    for (const Case k :
         {Case{GameResources::Game::Classic, 21, false}, Case{GameResources::Game::Ultra, 11, false},
          Case{GameResources::Game::Protector, 21, true}}) {
        SCOPED_TRACE(GameResources::Game::ModeName(k.mode));
        Open(k.mode);
        manager().testTrigger = true;
        RunUntil([&] { return Announced(); }, 10);
        EXPECT_TRUE(manager().canBuild);
        // The tint marks the start of the hazard, because canBuild never drops in Protector and
        // could not be waited on.
        const double build = RunUntil([&] { return manager().screenColorRawImage->color.a > 0; }, 30);
        EXPECT_NEAR(build, k.buildSeconds, 0.05);
        EXPECT_EQ(manager().canBuild, k.canBuildInHazard);
    }
}

TEST_F(OfflineMatchTest, WhenEveryoneDiesTheMatchRestartsAtStageOne) {
    Open();
    // A high starting stage makes the restart visible: the cycle raises it to 5, and only a reset
    // can bring the next one to stage 1.
    manager().stage = 4;
    manager().testTrigger = true;
    RunUntil([&] { return Announced(); }, 10);
    RunUntil([&] { return !manager().canBuild; });
    // The player's status reports the death to every client.
    manager().object().GetComponent<bs::net::NetworkIdentity>()->Send(bs::proto::calls::LeaveList,
                                                                      bs::net::Target::AllBuffered, 1);
    // No frame has run since the call was sent, so it has to take effect on the sender at once.
    EXPECT_TRUE(manager().alivePlayers.empty());

    RunUntil([&] { return c().dialogsShown.back().title == "Info"; });
    // Remembered so that the last wait needs a dialog newer than these.
    const size_t n = c().dialogsShown.size();
    ASSERT_GE(n, 2u);
    // Both dialogs were shown, in this order, although only the newer one stays open.
    EXPECT_EQ(c().dialogsShown[n - 2], (Alert{"Survivors", ""}));
    EXPECT_EQ(c().dialogsShown[n - 1], (Alert{"Info", "No one survived. Restarting match..."}));
    // The newest announcement replaces the unconfirmed ones: nothing waits behind an empty "Survivors".
    RunAlone(c(), 0.1);
    ASSERT_EQ(c().OpenDialogs().size(), 1u);
    EXPECT_EQ(c().OpenDialogs().front().title, "Info");
    EXPECT_EQ(c().OpenDialogs().front().message, "No one survived. Restarting match...");
    EXPECT_EQ(c().StageText(), "Stage: 0");

    RunUntil([&] { return Announced() && c().dialogsShown.size() > n; }, 20);
    EXPECT_EQ(manager().stage, 1);
    EXPECT_EQ(c().StageText(), "Stage: 1");
}

TEST_F(OfflineMatchTest, ASurvivorIsRewardedByStageAndCountedInTheProfile) {
    struct Case {
        int coinReward, xpReward;
        int coins, xp;  // credited after a disaster of stage 3
    };
    // The reward is multiplied by the stage: at stage 3, rewards of 2 and 5 credit 6 coins and 15
    // XP.
    for (const Case k : {Case{1, 1, 3, 3}, Case{2, 5, 6, 15}}) {
        SCOPED_TRACE("rewards " + std::to_string(k.coinReward) + "/" + std::to_string(k.xpReward));
        owned = std::make_unique<MatchClient>("reward", 21);
        c().OpenProfile();
        c().OpenOffline("Ann", GameResources::Game::Classic);
        // Set on every disaster, since the draw has not happened yet.
        for (DisasterBehaviour* d : c().ctx().FindObjectsOfType<DisasterBehaviour>()) {
            d->coinReward = k.coinReward;
            d->xpReward = k.xpReward;
        }
        // The cycle raises the stage before it pays out, so starting from 2 gives a reward for
        // stage 3.
        manager().stage = 2;
        manager().testTrigger = true;
        RunUntil([&] { return !c().dialogsShown.empty() && c().dialogsShown.back().title == "Survivors"; });
        ASSERT_EQ(manager().stage, 3);
        // Leaves time after the dialog for the reward to be credited.
        RunAlone(c(), 3);
        const std::string drawn = manager().currentDisasters.front();
        EXPECT_EQ(N_LocalPlayer::GetLocalCurrency(c().ctx()), k.coins);
        EXPECT_EQ(N_LocalPlayer::GetXP(c().ctx()), k.xp);
        EXPECT_EQ(SharedPrefsManager::Survived(c().ctx()), 1);
        // The count is stored under the class name of the disaster.
        EXPECT_EQ(SharedPrefsManager::GetInt(c().ctx(), drawn), 1);

        // The disasters panel shows the count of each disaster.
        for (const char* disaster : {drawn.c_str(), drawn == "DFlood" ? "DTsunami" : "DFlood"}) {
            // Builds a small widget for the drawn disaster and for one that was not drawn, which
            // must show 0. The second name switches to "DTsunami" when the flood itself was drawn,
            // so the two always differ.
            bs::GameObject* widget = c().ctx().CreateObject("Count");
            widget->AddComponent<DisasterCount>()->disaster = disaster;
            c().ctx().CreateObject("Icon", widget);
            auto* label = c().ctx().CreateObject("Label", widget)->AddComponent<bs::Text>();
            // The frame runs only once the name is set and the label exists, so the component
            // finds both.
            c().ctx().Frame(MatchView::kDt);
            // drawn is a std::string, so this compares the text and not the pointers.
            EXPECT_EQ(label->text, disaster == drawn ? "1" : "0");
        }
    }
}

}  // namespace
