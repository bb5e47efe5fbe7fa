// Players who join a room in the middle of a match, on the real gameplay scene
// with its real disasters: what the buffered calls replay to them must leave
// them where the others are.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "building/PropSpawner.h"
#include "core/DisasterRegistry.h"
#include "core/GameResources.h"
#include "disasters/DTsunami.h"
#include "economy/LocalProfile.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/CharacterController.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "support/LoopbackWorld.h"

namespace {

// The tests play clients of one room on a shared in-process server, each with its own log view and
// profile. Join does the setup in a fixed order, and the other helpers read or steer the state of
// a single client.
class LateJoinerTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the clients still exist while their
    // profiles are closed. The folders go only after that.
    ~LateJoinerTest() override {
        for (auto& c : world.Clients()) LocalProfile::Close(*c);
        for (const std::string& dir : profiles) std::filesystem::remove_all(dir);
    }

    // A player with a fresh profile of its own, in the room's gameplay scene as it ships.
    MatchView& Join(const std::string& nickname) {
        // The seed is taken before the new view is added, so the first player gets 40, the second
        // 41 and the third 42, and no two clients share one.
        bs::Context& c = world.AddClient(nickname, 40 + views.size());
        std::string dir = (std::filesystem::temp_directory_path() / "bs-late-XXXXXX").string();
        // mkdtemp replaces the X characters inside dir itself, so the later uses of dir name the
        // folder it created. If it fails, Open is skipped and the failure is recorded, but Join
        // goes on.
        if (!mkdtemp(dir.data()) || !LocalProfile::Open(c, dir))
            ADD_FAILURE() << "no profile for " << nickname;
        profiles.push_back(dir);
        views.push_back(std::make_unique<MatchView>(c));
        bs::net::Network& net = bs::LoopbackWorld::Net(c);
        net.SetNickname(nickname);
        loaders.push_back(std::make_unique<LoadOnJoin>(net));
        // The callback must be registered before JoinRoom, because the gameplay scene is loaded
        // from OnJoinedRoom.
        net.AddCallbacks(loaders.back().get());
        EXPECT_TRUE(
            world.JoinRoom(c, "late", {{GameResources::Keys::KEY_GAME_MODE, GameResources::Game::Ultra}}));
        // Being in the room is not enough, as the scene and the player's body follow later.
        // Waiting for the player's status lets the tests use the body as soon as Join returns.
        EXPECT_TRUE(
            world.RunUntil([&c] { return PlayerStatus::currentPlayerStatus(c).Get() != nullptr; }, 5));
        return *views.back();
    }
    bool RunUntil(const std::function<bool()>& condition, double timeout) {
        return world.RunUntil(condition, timeout);
    }
    // The master's next draw is replaced by the named disaster, before it is announced.
    void NextDisasterIs(MatchView& master, const std::string& name) {
        // A change of the stage number is the sign that a new round was drawn. Comparing with the
        // number at the call, not with a fixed one, lets a test use this again for a later round.
        const int stage = master.Manager().stage;
        ASSERT_TRUE(RunUntil([&] { return master.Manager().stage != stage; }, 30));
        master.Manager().currentDisasters = {name};
        master.Manager().SetCurrentDisastersMethod({name});
    }
    // dialogsShown keeps dialogs that have since closed, so this stays true once the title has
    // appeared. It cannot tell a second "Survivors" from the first.
    static bool Showed(MatchView& v, const std::string& title) {
        return std::any_of(v.dialogsShown.begin(), v.dialogsShown.end(),
                           [&](const Alert& a) { return a.title == title; });
    }
    static std::vector<int> Alive(MatchView& v) {
        std::vector<int> actors;
        for (const auto& p : v.Manager().alivePlayers) actors.push_back(p.actor);
        return actors;
    }
    // Gives this client's own copy of the wave, so two clients can be compared. Nothing is checked
    // for null: the client must have the scene with DTsunami loaded, as it has after Join.
    static bs::GameObject& Wave(MatchView& v) {
        auto* tsunami = static_cast<DTsunami*>(DisasterRegistry::Find(v.ctx(), "DTsunami"));
        return *tsunami->tsunamiInstance.Get();
    }
    static PlayerStatus* Me(MatchView& v) { return PlayerStatus::currentPlayerStatus(v.ctx()).Get(); }
    // Building needs both the match's flag and the tool's own flag, and a client without the tool
    // counts as not building.
    static bool Builds(MatchView& v) {
        const PropSpawner* tool = PropSpawner::GetPropSpawner(v.ctx());
        return v.Manager().canBuild && tool && tool->canBuild;
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != l.npos; });
    }

    std::vector<std::unique_ptr<MatchView>> views;  // before the world: they read its clients' logs
    std::vector<std::unique_ptr<LoadOnJoin>> loaders;
    std::vector<std::string> profiles;
    bs::LoopbackWorld world{BRICKSTORM_ASSETS};
};

// One whole tsunami round passes before Dee joins, so the buffered calls she receives describe a
// wave that is already over. The second round then shows whether her copy of the wave was left in
// the right place.
TEST_F(LateJoinerTest, AfterATsunamiAJoinerSharesTheMatchStateAndMeetsTheNextWaveWhereItStarts) {
    MatchView& ann = Join("Ann");
    MatchView& bob = Join("Bob");
    // Read before any wave has run, this is the reference for where the next one must rise.
    const glm::vec3 waveStart = Wave(ann).transform().Position();
    NextDisasterIs(ann, "DTsunami");
    ASSERT_TRUE(RunUntil([&] { return Showed(ann, "Survivors"); }, 60));
    world.Run(0.5);

    MatchView& dee = Join("Dee");
    world.Run(0.5);
    EXPECT_EQ(dee.StageText(), ann.StageText());
    EXPECT_EQ(Alive(dee), Alive(ann));
    EXPECT_EQ(dee.Manager().currentDisasters, ann.Manager().currentDisasters);
    // The replay must not leave the finished wave standing in the joiner's scene.
    EXPECT_FALSE(Wave(dee).ActiveSelf());

    // The next wave rises far from the waiting area on the joiner's screen too.
    NextDisasterIs(ann, "DTsunami");
    // The wait is on Dee's own wave, so its position is read just as it appears. The 1.0 margin
    // allows for the little it may have moved by then.
    ASSERT_TRUE(RunUntil([&] { return Wave(dee).ActiveSelf(); }, 40));
    EXPECT_LT(glm::distance(Wave(dee).transform().Position(), waveStart), 1.0f);
    // Half a second gives a wave that rose in the wrong place time to kill her before isDead is
    // read.
    world.Run(0.5);
    ASSERT_NE(Me(dee), nullptr);
    EXPECT_FALSE(Me(dee)->isDead) << "the wave appeared on the joiner";
    EXPECT_FALSE(Me(bob)->isDead);
}

// Dee enters once building has been switched off, so she must not count among those who faced the
// disaster, even though she is unharmed when it ends.
TEST_F(LateJoinerTest, AJoinerDuringAHazardIsNoSurvivorOfItAndIsNotRewarded) {
    MatchView& ann = Join("Ann");
    Join("Bob");
    NextDisasterIs(ann, "DTsunami");
    ASSERT_TRUE(RunUntil([&] { return Showed(ann, "Next Disaster"); }, 20));
    ASSERT_TRUE(RunUntil([&] { return !ann.Manager().canBuild; }, 20));

    MatchView& dee = Join("Dee");
    world.Run(0.2);
    EXPECT_EQ(Alive(dee), Alive(ann));
    // Dee waits out the wave on a high ledge (the mover held still above the water).
    PlayerController& controller = *PlayerController::GetPlayerController(dee.ctx());
    controller.freezePlayer = true;
    bs::GameObject* body = controller.CharacterObject();
    ASSERT_NE(body, nullptr);
    // The mover is off while the position is written, so the jump to the ledge is not a move it
    // has to carry out. It is switched on again at the new place.
    controller.character->SetEnabled(false);
    body->transform().SetPosition({40, 20, 40});
    controller.character->SetEnabled(true);

    ASSERT_TRUE(RunUntil([&] { return Showed(dee, "Survivors"); }, 60));
    // A reward might come a little after the dialog, so the counter is read only after two more
    // seconds.
    world.Run(2.0);
    // find_if must find an entry here, because Showed has just held for the same title.
    const Alert survivors = *std::find_if(dee.dialogsShown.begin(), dee.dialogsShown.end(),
                                          [](const Alert& a) { return a.title == "Survivors"; });
    EXPECT_EQ(survivors.message.find("Dee"), std::string::npos);
    EXPECT_EQ(Alive(dee), Alive(ann));
    // Join gave Dee a new profile, so a count above 0 could only come from this match.
    EXPECT_EQ(SharedPrefsManager::Survived(dee.ctx()), 0) << "the joiner rewarded itself";
}

TEST_F(LateJoinerTest, AJoinerDuringABuildPhaseAndAMemberSwitchingBuildingOffLeaveEveryoneBuilding) {
    MatchView& ann = Join("Ann");
    MatchView& bob = Join("Bob");
    NextDisasterIs(ann, "DThunderbolts");
    ASSERT_TRUE(RunUntil([&] { return Showed(ann, "Next Disaster") && Builds(ann); }, 20));
    world.Run(1.0);

    // A member of our protocol that skips the game's checks sends what only the master may.
    bs::net::RoomClient hostile(world.Server().NewTransport());
    hostile.Connect("1.0", "Mallory");
    hostile.JoinRoom("late");
    ASSERT_TRUE(RunUntil(
        [&] {
            hostile.Service();
            // The events are taken and dropped, since only the state InRoom reports matters here.
            while (hostile.NextEvent()) {
            }
            return hostile.InRoom();
        },
        2));
    // The calls are addressed to the networked object that carries the match manager, found by its
    // view id on Ann's client.
    const int driver = ann.Manager().object().GetComponent<bs::net::NetworkIdentity>()->viewId;
    // AllBuffered makes the server keep the calls for players who join later, which puts them into
    // Cid's replay. If a client accepted them, false would stop its building.
    for (const char* call : {"SetCanBuildRPC", "SetCanSpawnPropRPC"})
        ASSERT_TRUE(hostile.SendRemoteCall(driver, call, bs::proto::Target::AllBuffered, {false}));
    hostile.Service();
    world.Run(0.5);

    // A player who joins now, its replay holding the member's calls, builds as the others do.
    MatchView& cid = Join("Cid");
    world.Run(0.5);
    // The log names the sender by actor number, so the line looked for reads like "refused
    // SetCanBuildRPC from actor 3".
    const std::string mallory = "actor " + std::to_string(hostile.LocalActor());
    for (MatchView* v : {&ann, &bob, &cid}) {
        SCOPED_TRACE(v->ctx().Name());
        EXPECT_TRUE(Builds(*v));
        EXPECT_TRUE(v->Manager().canSpawnProp);
        // Looking for the refusal proves that the call reached each client, Cid by replay, and was
        // turned down there. The flags alone would also be right if it had got lost.
        EXPECT_TRUE(Contains(v->warnings, "refused SetCanBuildRPC from " + mallory));
    }

    // The hazard switches it off for everyone, the joiner included.
    ASSERT_TRUE(RunUntil([&] { return !ann.Manager().canBuild; }, 130));
    world.Run(0.5);
    for (MatchView* v : {&ann, &bob, &cid}) EXPECT_FALSE(Builds(*v)) << v->ctx().Name();
}

}  // namespace
