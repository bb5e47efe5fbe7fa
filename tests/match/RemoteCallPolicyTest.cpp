/*
 * Checks which remote calls a client obeys, by handing them straight to its network identities
 * with a made-up sender. Each case in the table sets a known state, takes a text snapshot of it,
 * delivers one call and compares the snapshot and the number of warnings afterwards. The remaining
 * tests use the same offline client to check the ranges of random choices, an exact teleport and
 * the removal of players who are not in the room.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "MatchFixture.h"
#include "core/FloatVector.h"
#include "core/GameResources.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "economy/SharedPrefsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/RawImage.h"
#include "player/PlayerController.h"

using bs::net::Args;
using bs::net::ByteArray;
using bs::net::CallInfo;

namespace {

// Actor 1 is also the local player Ann, so kMaster and kItself differ only in the master flag.
const CallInfo kMaster{1, true, false};
const CallInfo kOtherPlayer{2, false, false};
const CallInfo kItself{1, false, false};  // a player that is not the master, about itself

class RemoteCallPolicyTest : public ::testing::Test {
protected:
    // The profile is opened before the match, so it is there when the match starts.
    RemoteCallPolicyTest() {
        client.OpenProfile();
        client.OpenOffline("Ann", GameResources::Game::Classic);
    }

    // A known state that every call below would change.
    void Baseline() {
        // The values are chosen to differ from what the accepted calls set: stage 2 against 5, a
        // wall that is up against one taken down, a clock at zero against 3 and 5. If a value here
        // equals a call's argument, an accepted call looks like one without effect.
        DisasterManager& m = client.Manager();
        m.stage = 2;
        // Actor 1 is present for LeaveList(1) to remove, and actor 9 is absent from the list {1,
        // 2} that RestorePlayerList brings.
        m.alivePlayers = {{1, "Ann", true, true}, {9, "Gone", false, false}};
        m.currentDisasters = {"DFlood"};
        m.walls->SetActive(true);
        m.screenColorRawImage->color = glm::vec4(0.5f);
        client.Manager().N_SetTimeText(0, 0, bs::net::Target::All);
    }
    // Everything a match call can change on this client.
    std::string State() {
        // A case can expect a change only if its effect appears in this text, so a call that acts
        // on something new needs that added here. The survived count comes from the profile, not
        // from the match.
        DisasterManager& m = client.Manager();
        std::ostringstream s;
        s << "stage " << m.stage << " " << client.StageText() << " | alive";
        for (const auto& p : m.alivePlayers) s << " " << p.actor;
        s << " | disasters";
        for (const auto& d : m.currentDisasters) s << " " << d;
        const glm::vec4 c = m.screenColorRawImage->color;
        s << " | wall " << m.walls->ActiveSelf() << " | tint " << c.r << "," << c.g << "," << c.b << ","
          << c.a << " | clock " << client.TimeText() << " | survived "
          << SharedPrefsManager::Survived(client.ctx());
        return s.str();
    }
    bs::net::NetworkIdentity& Identity(bool shared) {
        // The casts give both branches the common type bs::Component*, which the conditional
        // needs.
        bs::Component* owner =
            shared ? static_cast<bs::Component*>(client.ctx().FindObjectOfType<RPCs_NorrinBehaviour>())
                   : static_cast<bs::Component*>(&client.Manager());
        return *owner->object().GetComponent<bs::net::NetworkIdentity>();
    }

    MatchClient client{"policy", 5};
};

TEST_F(RemoteCallPolicyTest, MatchCallsActOnlyFromTheirRightfulSenderAndOnlyWithWellFormedArguments) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        bool shared;  // sent to RPCs_NorrinBehaviour rather than the driver
        const char* call;
        Args args;
        CallInfo from;
        // Whether State() must differ after the call; false means it must stay the same to the
        // letter.
        bool changes;
        const char* logged;  // part of the one warning expected, or nullptr for none
    };
    // Most calls come once from another player and once from the master, and some from the master
    // with arguments of a wrong type, length or value. LeaveList(1) is also accepted from actor 1
    // without the master flag, but refused from actor 2, who would be removing someone else.
    const Case cases[] = {
        {false, "SetStage", {5}, kOtherPlayer, false, "refused SetStage from actor 2"},
        {false, "SetStage", {5}, kMaster, true, nullptr},
        {false, "SetStage", {std::string("5")}, kMaster, false, "do not match"},
        {false,
         "RestorePlayerList",
         {std::vector<int>{1, 2}},
         kOtherPlayer,
         false,
         "refused RestorePlayerList"},
        {false, "RestorePlayerList", {std::vector<int>{1, 2}}, kMaster, true, nullptr},
        {false,
         "SetCurrentDisasters",
         {std::vector<std::string>{"DTsunami"}},
         kOtherPlayer,
         false,
         "refused"},
        {false, "SetCurrentDisasters", {std::vector<std::string>{"DTsunami"}}, kMaster, true, nullptr},
        {false, "LeaveList", {1}, kOtherPlayer, false, "refused LeaveList(1) from actor 2"},
        {false, "LeaveList", {1}, kItself, true, nullptr},
        {false, "LeaveList", {1}, kMaster, true, nullptr},
        {false, "RespawnRPC", {}, kOtherPlayer, false, "refused RespawnRPC"},
        {false, "CheckLocalPlayerWon", {}, kOtherPlayer, false, "refused CheckLocalPlayerWon"},
        {false, "CheckLocalPlayerWon", {}, kMaster, true, nullptr},
        {false,
         "RewardPlayersWithDisasterEnd",
         {},
         kOtherPlayer,
         false,
         "refused RewardPlayersWithDisasterEnd"},
        {false, "RewardPlayersWithDisasterEnd", {}, kMaster, true, nullptr},
        {false, "SetBlockWall", {false}, kOtherPlayer, false, "refused SetBlockWall"},
        {false, "SetBlockWall", {false}, kMaster, true, nullptr},
        {false,
         "SetScreenColorRPC",
         {ByteArray{1, 2, 3, 4}},
         kOtherPlayer,
         false,
         "refused SetScreenColorRPC"},
        {false, "SetScreenColorRPC", {ByteArray{1, 2, 3, 4}}, kMaster, true, nullptr},
        {false, "SetScreenColorRPC", {ByteArray{1, 2, 3}}, kMaster, false, "four bytes"},
        {false, "DisableScreenColorRPC", {}, kOtherPlayer, false, "refused DisableScreenColorRPC"},
        {false, "DisableScreenColorRPC", {}, kMaster, true, nullptr},
        {false, "OpenInventory", {}, kOtherPlayer, false, "refused OpenInventory"},
        {true, "SetTimeText", {3, 5}, kOtherPlayer, false, "refused SetTimeText"},
        {true, "SetTimeText", {3, 5}, kMaster, true, nullptr},
        {true, "TeleportTo", {std::vector<float>{1, 2, 3}}, kOtherPlayer, false, "refused TeleportTo"},
        {true, "TeleportTo", {std::vector<float>{1, 2}}, kMaster, false, "three finite floats"},
        {true, "SpawnAsPlayer", {std::vector<float>{kNaN, 0, 0}}, kMaster, false, "three finite floats"},
        {true, "SpawnAsPlayer", {std::vector<float>{1, 2, 3}}, kOtherPlayer, false, "refused SpawnAsPlayer"},
        {true, "TeleportObjectRPC", {2, std::vector<float>{1, 2, 3, 4}}, kMaster, false, "three finite"},
        {true,
         "ShowAlert",
         {std::string("Survivors"), std::string("x")},
         kOtherPlayer,
         false,
         "refused ShowAlert"},
        {true, "ShowTopAlert", {std::string("x")}, kOtherPlayer, false, "refused ShowTopAlert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) +
                     (c.from.senderIsMaster ? " from the master" : " from another player"));
        // Has to come before Baseline, because the match goes on during this second and could
        // change the state just set.
        client.ctx().RunFor(1.0, 0.25f);  // warnings about one player come at most once a second
        Baseline();
        const std::string before = State();
        const size_t warnings = client.warnings.size();
        // Delivered directly and without a step of the world, so any difference between the two
        // snapshots comes from this call alone.
        Identity(c.shared).Receive(c.call, c.from, c.args);
        if (c.changes)
            EXPECT_NE(State(), before);
        else
            EXPECT_EQ(State(), before);
        // An accepted call must also be silent: a warning for the rightful sender fails the case.
        if (!c.logged) {
            EXPECT_EQ(client.warnings.size(), warnings);
            continue;
        }
        EXPECT_EQ(client.warnings.size(), warnings + 1);
        // The old count is the index of the first new warning. EXPECT does not stop the test, so
        // this guard keeps the index inside the list when no warning came.
        if (client.warnings.size() > warnings) {
            EXPECT_NE(client.warnings[warnings].find(c.logged), std::string::npos)
                << client.warnings[warnings];
        }
    }
}

TEST_F(RemoteCallPolicyTest, RandomChoicesKeepToTheirRanges) {
    DisasterManager& m = client.Manager();
    int trueCount = 0;
    bool ran = false;
    // The upper bound is left out of the draw: 0 to 1 can only give 0, and 0 to 3 gives 0, 1 or 2,
    // so the check for 3 never runs its callback.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(m.N_RandomInteger(0, 1), 0);
        m.N_RandomAndCheck(0, 3, 3, [&] { ran = true; });
        trueCount += m.N_TrueOrFalse() ? 1 : 0;
    }
    EXPECT_FALSE(ran);
    // 200 fair draws give 100 on average with a standard deviation of about 7, so 61 to 139 lies
    // more than five deviations to either side.
    EXPECT_GT(trueCount, 60);
    EXPECT_LT(trueCount, 140);
    EXPECT_EQ(m.N_GetRandomProp(), nullptr);
    EXPECT_EQ(FloatVector::ToVector3(FloatVector::ToFloatArray({1.5f, 2.0f, -3.0f})),
              glm::vec3(1.5f, 2.0f, -3.0f));
}

TEST_F(RemoteCallPolicyTest, ATeleportPlacesTheLocalCharacterExactlyWithItsCollisionOnAgain) {
    auto* controller = client.ctx().CreateObject("PlayerController")->AddComponent<PlayerController>();
    // The character is looked up only after this short run, which gives the new controller time to
    // have one.
    RunAlone(client, 0.1);
    bs::CharacterController* mover = controller->character.Get();
    ASSERT_NE(mover, nullptr);
    client.Manager().N_TeleporEveryoneTo(FloatVector::ToFloatArray({1.5f, 2.0f, -3.0f}));
    // Exact equality holds because nothing runs between the teleport and the check, so the
    // character has not yet moved or fallen.
    EXPECT_EQ(mover->object().transform().Position(), glm::vec3(1.5f, 2.0f, -3.0f));
    EXPECT_TRUE(mover->Enabled());
}

TEST_F(RemoteCallPolicyTest, ThePlayerCheckDropsEveryoneWhoLeftTheRoom) {
    // The one player to keep stands between two who are gone, so a removal that skips a neighbour
    // or stops early is noticed.
    client.Manager().alivePlayers = {
        {9, "Gone", false, false}, {1, "Ann", true, true}, {4, "Left", false, false}};
    RunAlone(client, 0.25);
    ASSERT_EQ(client.Manager().alivePlayers.size(), 1u);
    EXPECT_EQ(client.Manager().alivePlayers.front().actor, 1);
}

}  // namespace
