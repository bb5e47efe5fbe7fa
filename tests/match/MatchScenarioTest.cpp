/*
 * Plays whole matches between several clients on an in-process server and checks that all of them
 * see the same clock, dialogs, walls and alive players. Each client gets a view on its log, a
 * callback that loads the gameplay scene on joining, and a hook that swaps the scene's disasters
 * for the test disaster. The tests then step the shared world in virtual time and compare what the
 * views report. The first client to join acts as the master, and several tests depend on this join
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "building/Prop.h"
#include "core/GameResources.h"
#include "core/PlayerWaiter.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/NetworkIdentity.h"
#include "player/PlayerLinks.h"
#include "player/PlayerStatus.h"
#include "support/LoopbackWorld.h"

using bs::net::Target;

namespace {

// Two countdowns in a row: ten values from 00:10 to 00:01 before the match, then six from 00:05 to
// 00:00 for the announcement. Only changes are recorded, so each value stands once.
const std::vector<std::string> kPreMatchAndAnnouncement = {
    "00:10", "00:09", "00:08", "00:07", "00:06", "00:05", "00:04", "00:03",
    "00:02", "00:01", "00:05", "00:04", "00:03", "00:02", "00:01", "00:00"};

// Clients of one room on the in-process server, each playing the match scene.
class MatchScenarioTest : public ::testing::Test {
protected:
    // Before the world: the views outlive the clients whose log they read.
    std::vector<std::unique_ptr<MatchView>> views;
    // Declared before the world too, because each client's network keeps a plain pointer to its
    // loader.
    std::vector<std::unique_ptr<LoadOnJoin>> loaders;
    std::vector<std::pair<std::string, double>> sceneLoads;  // client, game time
    bs::LoopbackWorld world{BRICKSTORM_ASSETS};

    MatchView& Join(const std::string& nickname, int mode = GameResources::Game::Classic) {
        bs::Context& c = world.AddClient(nickname);
        views.push_back(std::make_unique<MatchView>(c));
        // The hook stays in place for the client's life, so the scene loaded again after the host
        // leaves is completed and timed as well. It must be set before JoinRoom, which leads to
        // the first load.
        c.OnSceneLoaded([this, &c](const std::string& scene) {
            if (scene != "Gameplay") return;
            CompleteMatchScene(c);
            sceneLoads.emplace_back(c.Name(), c.time().Now());
        });
        bs::net::Network& net = bs::LoopbackWorld::Net(c);
        net.SetNickname(nickname);
        loaders.push_back(std::make_unique<LoadOnJoin>(net));
        net.AddCallbacks(loaders.back().get());
        EXPECT_TRUE(world.JoinRoom(c, "match", {{GameResources::Keys::KEY_GAME_MODE, mode}}));
        // One more step has to be enough for the scene and its match manager to be there, so tests
        // can call Manager right after Join.
        world.Step();
        EXPECT_NE(DisasterManager::GetDisasterManager(c), nullptr);
        return *views.back();
    }
    std::vector<MatchView*> All() {
        std::vector<MatchView*> out;
        for (auto& v : views) out.push_back(v.get());
        return out;
    }
    bool RunUntil(const std::function<bool()>& condition, double timeout = 60) {
        return world.RunUntil(condition, timeout);
    }
    // Looks only at the latest dialog, so a newer one makes this false again. It does not say
    // whether the dialog is still open.
    static bool Showing(MatchView& v, const std::string& title) {
        return !v.dialogsShown.empty() && v.dialogsShown.back().title == title;
    }
    // Keeps the order of the list, so comparing two clients also compares the order of their
    // players.
    static std::vector<int> Alive(MatchView& v) {
        std::vector<int> actors;
        for (const auto& p : v.Manager().alivePlayers) actors.push_back(p.actor);
        return actors;
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != l.npos; });
    }
};

// Follows one round from waiting alone to the survivor list, with three clients compared at each
// phase.
TEST_F(MatchScenarioTest, ThreePlayersPlayAWholeCycle) {
    MatchView& ann = Join("Ann");
    // Seven seconds is well past the 3.1 s within which the clock must show its first value once a
    // second player is there, so a clock that wrongly started for Ann alone would be caught.
    Recorded alone = Record({&ann}, 7, [&] { world.Step(); }).front();
    EXPECT_TRUE(alone.times.empty()) << "a room with one player never counts down";
    EXPECT_TRUE(ann.Shown("Canvas/WaitingPlayers/Dialog"));

    MatchView& bob = Join("Bob");
    // Taken between the two joins, because the clock's start is measured from the second player
    // and not the third.
    const double arrival = ann.ctx().time().Now();
    MatchView& cid = Join("Cid");
    EXPECT_FALSE(bob.Shown("Canvas/WaitingPlayers/Dialog"));
    // Recording stops only when all three clients show the announcement, so each list holds the
    // complete countdown.
    std::vector<Recorded> shown = Record(
        All(), 25, [&] { world.Step(); },
        [&] {
            return Showing(ann, "Next Disaster") && Showing(bob, "Next Disaster") &&
                   Showing(cid, "Next Disaster");
        });

    ASSERT_FALSE(shown[0].times.empty());
    const double firstTick = shown[0].timeStamps.front() - arrival;
    EXPECT_GT(firstTick, 1.0) << "the clock's first value comes a second after it starts";
    // The limit is up to 2 s until the start is noticed, 1 s until the first value, and 0.1 s to
    // spare.
    EXPECT_LE(firstTick, 3.1) << "the clock starts within 2 s of the second player's arrival";
    EXPECT_FALSE(ann.Shown("Canvas/WaitingPlayers/Dialog"));
    // The disaster is drawn at random, so Ann's message serves as the expected text for the
    // others. Each title is followed by a space, hence the check of the last character.
    const std::string titles = ann.dialogsShown.back().message;
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), ' ');
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(views[i]->ctx().Name());
        EXPECT_EQ(shown[i].times, kPreMatchAndAnnouncement);
        EXPECT_EQ(views[i]->dialogsShown.back(), (Alert{"Next Disaster", titles}));
        EXPECT_EQ(views[i]->StageText(), "Stage: 1");
    }

    // Build phase: everyone builds behind an open wall.
    ASSERT_TRUE(RunUntil([&] { return ann.Manager().canBuild; }, 2));
    world.Run(0.2);
    for (MatchView* v : All()) {
        EXPECT_TRUE(v->Manager().canBuild) << v->ctx().Name();
        EXPECT_FALSE(v->Manager().walls->ActiveSelf()) << v->ctx().Name();
    }
    // Hazard phase: nobody builds; Cid dies and leaves every alive list.
    ASSERT_TRUE(RunUntil([&] { return !ann.Manager().canBuild; }, 40));
    world.Run(0.2);
    for (MatchView* v : All()) EXPECT_FALSE(v->Manager().canBuild) << v->ctx().Name();
    // The numbers are read from the network, so the expected list holds whatever the server
    // assigned.
    const int ann1 = ann.net().LocalActor(), bob2 = bob.net().LocalActor();
    PlayerLinks::SendLeaveList(cid.ctx(), cid.net().LocalActor());
    world.Run(0.2);
    for (MatchView* v : All()) EXPECT_EQ(Alive(*v), (std::vector<int>{ann1, bob2})) << v->ctx().Name();

    // The end: every client lists the survivors, the master marked as the host.
    ASSERT_TRUE(RunUntil([&] { return Showing(cid, "Survivors"); }, 40));
    world.Run(0.2);
    for (MatchView* v : All()) {
        // The expected text has a backslash and an n where the dialog breaks the line, as the log
        // writes it. Cid is absent because he left the alive list.
        EXPECT_EQ(v->dialogsShown.back(), (Alert{"Survivors", "[HOST] Ann\\nBob\\n"})) << v->ctx().Name();
        EXPECT_TRUE(v->Manager().walls->ActiveSelf()) << v->ctx().Name();
    }
}

// Dee's replay holds the master's calls as well as Bob's forged ones, and she has to apply the
// first and refuse the second.
TEST_F(MatchScenarioTest, ALateJoinerTakesTheMatchStateAndForgedMasterCallsChangeNothing) {
    MatchView& ann = Join("Ann");
    MatchView& bob = Join("Bob");
    ASSERT_TRUE(RunUntil([&] { return Showing(ann, "Next Disaster"); }));
    ASSERT_TRUE(RunUntil([&] { return !ann.Manager().canBuild; }, 40));

    // Bob is no master: what only the master sends is refused everywhere, also when replayed.
    auto* driver = bob.Manager().object().GetComponent<bs::net::NetworkIdentity>();
    // Each value differs from the true state, so an accepted call would show: stage 9 against 1, a
    // raised wall against an open one, a list with Bob alone. Only the two AllBuffered calls are
    // kept for Dee, while the wall call reaches just those present.
    driver->Send(bs::proto::calls::SetStage, Target::AllBuffered, 9);
    driver->Send(bs::proto::calls::SetBlockWall, Target::All, true);
    driver->Send(bs::proto::calls::RestorePlayerList, Target::AllBuffered, std::vector<int>{2});
    world.Run(0.2);
    for (MatchView* v : {&ann, &bob}) {
        SCOPED_TRACE(v->ctx().Name());
        EXPECT_EQ(v->StageText(), "Stage: 1");
        EXPECT_FALSE(v->Manager().walls->ActiveSelf());
        // Bob joined second, so the refusal names actor 2.
        EXPECT_TRUE(Contains(v->warnings, "refused SetStage from actor 2"));
    }

    MatchView& dee = Join("Dee");
    world.Run(0.5);
    EXPECT_EQ(dee.StageText(), "Stage: 1");
    EXPECT_EQ(dee.Manager().stage, 1);
    EXPECT_FALSE(dee.Manager().canBuild);
    EXPECT_EQ(dee.Manager().currentDisasters, ann.Manager().currentDisasters);
    // The warning proves that the forged call was replayed to Dee and refused by her own client,
    // which the right stage alone would not show.
    EXPECT_TRUE(Contains(dee.warnings, "refused SetStage from actor 2"));
    EXPECT_FALSE(ann.Manager().canBuild);
}

// The old host's departure has to bring a loading screen, a reload and a fresh match, and later
// joiners must get nothing of the scene before it.
TEST_F(MatchScenarioTest, WhenTheHostLeavesEveryoneReloadsAndTheNewHostRunsTheMatch) {
    MatchView& ann = Join("Ann");
    MatchView& bob = Join("Bob");
    MatchView& cid = Join("Cid");
    ASSERT_TRUE(RunUntil([&] { return Showing(cid, "Next Disaster"); }));
    // The three first loads are dropped, so a size of 2 later means that both remaining clients
    // have reloaded.
    sceneLoads.clear();
    // Each remaining player places a block, so the old scene has something that must not come
    // back. The Prop count at the end depends on these.
    for (MatchView* v : {&bob, &cid})
        ASSERT_NE(v->net().Instantiate("prop_box1", {3, 1, 3}, {1, 0, 0, 0}), nullptr);
    world.Run(0.2);

    const double left = bob.ctx().time().Now();
    world.RemoveClient(ann.ctx());
    ASSERT_TRUE(RunUntil([&] { return bob.Shown("Canvas/Loading") && cid.Shown("Canvas/Loading"); }, 2));
    EXPECT_LE(bob.ctx().time().Now() - left, 0.6);
    EXPECT_TRUE(bob.net().IsMasterClient());

    ASSERT_TRUE(RunUntil([&] { return sceneLoads.size() == 2; }, 6));
    for (const auto& [client, at] : sceneLoads) {
        SCOPED_TRACE(client);
        // The reload is due about 4 s after the host left, with 0.1 s allowed before and 0.7 s
        // after.
        EXPECT_GE(at - left, 3.9);
        EXPECT_LE(at - left, 4.7);
    }
    world.Run(0.1);
    for (MatchView* v : {&bob, &cid}) {
        SCOPED_TRACE(v->ctx().Name());
        // The whole list is compared, so an announcement left open from the old match would fail
        // here too.
        EXPECT_EQ(v->OpenDialogs(), (std::vector<Alert>{{"Info", "Host left"}}));
        EXPECT_FALSE(v->Shown("Canvas/Loading"));
        // Stage 0 shows that the counter began anew; the next announcement takes it to 1.
        EXPECT_EQ(v->StageText(), "Stage: 0");
    }

    // The reloaded match starts over, decided by the new host.
    ASSERT_TRUE(RunUntil([&] { return Showing(cid, "Next Disaster"); }, 25));
    EXPECT_EQ(cid.StageText(), "Stage: 1");
    EXPECT_EQ(cid.Manager().currentDisasters, bob.Manager().currentDisasters);
    world.Run(0.2);
    EXPECT_TRUE(cid.Manager().canBuild);

    // A later joiner is given the reloaded scene's objects only: one body for each player and
    // none of the old scene's bodies or blocks.
    MatchView& dee = Join("Dee");
    world.Run(1.0);
    std::vector<int> players;
    // Actor numbers rise in the order of joining, for example 2, 3 and 4, so this list is already
    // sorted like the bodies it is compared with.
    for (MatchView* v : {&bob, &cid, &dee}) players.push_back(v->net().LocalActor());
    for (MatchView* v : {&bob, &cid, &dee}) {
        SCOPED_TRACE(v->ctx().Name());
        std::vector<int> bodies;
        // Bodies are matched by who created them. A leftover from the old scene would show as a
        // repeated number, and Ann's as one not in the list.
        for (PlayerStatus* body : v->ctx().FindObjectsOfType<PlayerStatus>())
            bodies.push_back(body->object().GetComponent<bs::net::NetworkIdentity>()->CreatorActorNr());
        std::sort(bodies.begin(), bodies.end());
        EXPECT_EQ(bodies, players);
        EXPECT_EQ(v->ctx().FindObjectsOfType<Prop>().size(), 0u);
    }
}

// Two short checks of shared calls: one that clients must refuse from a player who is not the
// master, and one that must arrive unchanged.
TEST_F(MatchScenarioTest, SharedCallsCarryExactPositionsAndOnlyTheMasterSetsTheClock) {
    MatchView& ann = Join("Ann");
    MatchView& bob = Join("Bob");
    world.Run(0.2);
    // The clock's first value comes more than a second after it starts, so within these 0.2 s the
    // text has no reason to change by itself.
    const std::string clock = ann.TimeText();
    bob.Manager().N_SetTimeText(12, 34, Target::All);
    world.Run(0.2);
    EXPECT_EQ(ann.TimeText(), clock);
    // The call is aimed at everyone, the sender included, so Bob's own clock must hold as well.
    EXPECT_EQ(bob.TimeText(), clock);

    auto* rpcs = ann.ctx().FindObjectOfType<RPCs_NorrinBehaviour>();
    rpcs->N_TeleportObjectTo(*rpcs->GetRPCs(), glm::vec3(1.5f, 2.0f, -3.0f), Target::All);
    world.Run(0.2);
    auto* moved = bob.ctx().FindObjectOfType<RPCs_NorrinBehaviour>();
    // Compared without a tolerance, since a position sent in a shared call must not be rounded on
    // the way.
    EXPECT_EQ(moved->transform().Position(), glm::vec3(1.5f, 2.0f, -3.0f));
}

TEST_F(MatchScenarioTest, ThePlayerWaiterReportsTheRoomEveryTwoSeconds) {
    MatchView& ann = Join("Ann");
    PlayerWaiter& waiter = *PlayerWaiter::GetPlayerWaiter(ann.ctx());
    std::vector<std::pair<char, double>> calls;  // '+' more than one player, '-' fewer than two
    waiter.SetEvents([&](Norrin::Timers::Interval&) { calls.emplace_back('+', ann.ctx().time().Now()); },
                     [&](Norrin::Timers::Interval&) { calls.emplace_back('-', ann.ctx().time().Now()); });
    // 4.1 s holds two reports at 2 s apart with a little to spare.
    world.Run(4.1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, '-');
    // The 0.02 s tolerance is just over one frame at 60 per second, about 0.017 s, because a
    // report can only fall on a frame.
    EXPECT_NEAR(calls[1].second - calls[0].second, 2.0, 0.02);

    Join("Bob");
    Join("Cid");
    // Reports made during the two joins are dropped, so only what comes with three players in the
    // room is counted.
    calls.clear();
    world.Run(2.05);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, '+');
    // With three players present, the flag decides the comparison: true asks for exactly that
    // number, false for at least that many.
    EXPECT_FALSE(waiter.HasPlayers(2, true));
    EXPECT_TRUE(waiter.HasPlayers(2, false));
    EXPECT_TRUE(waiter.HasPlayers(3, true));

    // Without its events the waiter makes no more calls over two periods, yet its list of players
    // stays filled.
    waiter.ClearEvents();
    calls.clear();
    world.Run(4.1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(waiter.players.size(), 3u);
}

}  // namespace
