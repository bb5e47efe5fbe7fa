// A hostile room member, a bare client of our protocol that skips every check of the game,
// against honest players on the in-process room server: what it may not send changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "frontend/ShopManager.h"
#include "platform/net/EmbeddedServer.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/RoomClient.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "player/ShotRules.h"
#include "server/ServerCore.h"
#include "support/LoopbackWorld.h"

namespace {

using bs::net::RoomClient;
using bs::proto::Target;
using bs::proto::Value;
using bs::proto::ValueList;

// Opens the match scene as soon as the member is in the room, since Join starts no level itself.
// It keeps a reference, so the network must still exist whenever the callback runs.
struct LoadOnJoin : bs::net::NetworkCallbacks {
    explicit LoadOnJoin(bs::net::Network& n) : net(n) {}
    void OnJoinedRoom() override { net.LoadLevel("Gameplay"); }
    bs::net::Network& net;
};

bool Mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != l.npos; });
}

// Honest players are full clients of a LoopbackWorld with a MatchView each; the hostile one is a
// bare RoomClient on the same server, outside the world. Run is what services it, so during
// world.RunUntil it neither sends nor takes in events until the next Run.
class HostileMemberTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order. The loaders are declared before the world so that
    // they outlive the networks given plain pointers to them, and hostile after it, so that its
    // transport goes before the server it came from.
    std::vector<std::unique_ptr<MatchView>> views;
    std::vector<std::unique_ptr<LoadOnJoin>> loaders;
    bs::LoopbackWorld world{BRICKSTORM_ASSETS};
    std::unique_ptr<RoomClient> hostile;
    std::vector<bs::net::RoomEvent> hostileEvents;

    // The listeners are in place before JoinRoom: joining triggers LoadOnJoin, which loads
    // Gameplay, which in turn runs CompleteMatchScene. The returned reference stays good while
    // more members join, since a growing vector moves only the pointers.
    MatchView& Join(const std::string& nickname) {
        bs::Context& c = world.AddClient(nickname);
        views.push_back(std::make_unique<MatchView>(c));
        c.OnSceneLoaded([&c](const std::string& scene) {
            if (scene == "Gameplay") CompleteMatchScene(c);
        });
        bs::net::Network& net = bs::LoopbackWorld::Net(c);
        net.SetNickname(nickname);
        loaders.push_back(std::make_unique<LoadOnJoin>(net));
        net.AddCallbacks(loaders.back().get());
        EXPECT_TRUE(
            world.JoinRoom(c, "match", {{GameResources::Keys::KEY_GAME_MODE, GameResources::Game::Classic}}));
        world.Step();
        return *views.back();
    }
    void JoinHostile() {
        hostile = std::make_unique<RoomClient>(world.Server().NewTransport());
        hostile->Connect("1.0", "Mallory");
        hostile->JoinRoom("match");
        Run(0.2);
        ASSERT_TRUE(hostile->InRoom());
    }
    // The hostile client is serviced before the step to hand over what it queued, and after it to
    // take in the answers. Until JoinHostile has run there is no such client and only the world
    // advances.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += MatchView::kDt) {
            if (hostile) hostile->Service();
            world.Step();
            if (!hostile) continue;
            hostile->Service();
            while (auto e = hostile->NextEvent()) hostileEvents.push_back(std::move(*e));
        }
    }
    // Counts the error replies since the member was created. The list is not cleared between
    // checks, so an exact number must include whatever was refused earlier in the test.
    size_t Refusals() const {
        return std::count_if(hostileEvents.begin(), hostileEvents.end(), [](const bs::net::RoomEvent& e) {
            return std::holds_alternative<bs::proto::ErrorReply>(e);
        });
    }
    static int ViewOf(bs::Component& c) {
        return c.object().GetComponent<bs::net::NetworkIdentity>()->viewId;
    }
    static PlayerStatus& Body(MatchView& v) { return *PlayerStatus::currentPlayerStatus(v.ctx()).Get(); }
    // Success means only that the call was sent. A refusal shows later, as an ErrorReply to the
    // sender or as a warning in an honest client's log. targetActor is given along with
    // Target::Player.
    void Call(int viewId, const std::string& method, ValueList args, Target target = Target::All,
              int targetActor = 0) {
        ASSERT_TRUE(hostile->SendRemoteCall(viewId, method, target, std::move(args), targetActor));
    }
};

TEST_F(HostileMemberTest, CallsFromTheWrongMemberCreationsOfReservedTemplatesAndForgedDamageChangeNothing) {
    MatchView& ann = Join("Ann");
    MatchView& bob = Join("Bob");
    JoinHostile();
    world.RunUntil([&] { return ann.Manager().stage == 1; }, 30);
    Run(1.0);
    const int mallory = hostile->LocalActor();
    const int shared = ViewOf(*ann.ctx().FindObjectOfType<RPCs_NorrinBehaviour>());
    const int driver = ViewOf(ann.Manager());
    const int annBody = ViewOf(Body(ann));
    const int stage = ann.Manager().stage;
    // Far below the -100 that the checks at the end allow, so a forged spawn or teleport that
    // worked would show in a body's height.
    const std::vector<float> abyss{0, -1000, 0};

    Call(shared, "ShowAlert", {std::string("Survivors"), std::string("[HOST] Mallory\n")});
    Call(shared, "ShowTopAlert", {std::string("forged banner")});
    Call(shared, "SetTimeText", {7, 7});
    Call(shared, "SpawnAsPlayer", {abyss});
    Call(shared, "TeleportTo", {abyss});
    Call(shared, "TeleportObjectRPC", {annBody, abyss});
    Call(shared, "StartIconSortingRPC", {});
    Call(driver, "SetStage", {99}, Target::AllBuffered);
    Call(driver, "RespawnRPC", {});
    Call(driver, "SetBlockWall", {true});
    Call(driver, "SetCanBuildRPC", {true});
    Call(driver, "CheckLocalPlayerWon", {});
    // The arguments are the damage and the actor said to have shot. The first call names its real
    // sender but an amount that no weapon deals; the second has a believable amount, but names Bob
    // as the shooter. If either took effect, Ann would drop below 100.
    Call(annBody, "TakeDamageRpc", {1'000'000, mallory}, Target::Player, ann.net().LocalActor());
    Call(annBody, "TakeDamageRpc", {10, bob.net().LocalActor()}, Target::Player,
         ann.net().LocalActor());
    const int matchesBefore = static_cast<int>(bob.ctx().FindObjectsOfType<DisasterManager>().size());
    // Instantiate hands back a view id at once, even for a creation the server will refuse, so a
    // non-zero result does not mean that anything was built. The refusals arrive during Run. The
    // last argument of the second call asks for a room object.
    EXPECT_NE(hostile->Instantiate("GameplayMatch", {0, 0, 0}, {0, 0, 0, 1}, 0, {}), 0);
    EXPECT_NE(hostile->Instantiate("prop_box1", {0, 5, 0}, {0, 0, 0, 1}, 0, {}, true), 0);
    Run(0.5);

    for (MatchView* v : {&ann, &bob}) {
        SCOPED_TRACE(v->ctx().Name());
        EXPECT_FALSE(std::any_of(v->dialogsShown.begin(), v->dialogsShown.end(), [](const Alert& a) {
            return a.message.find("Mallory") != std::string::npos;
        }));
        EXPECT_FALSE(Mentions(v->bannersShown, "forged banner"));
        EXPECT_NE(v->TimeText(), "07:07");
        EXPECT_EQ(v->Manager().stage, stage);
        EXPECT_GT(Body(*v).transform().Position().y, -100.0f);
        EXPECT_GT(v->net().FindIdentity(annBody)->transform().Position().y, -100.0f);
        EXPECT_EQ(static_cast<int>(v->ctx().FindObjectsOfType<DisasterManager>().size()), matchesBefore);
        EXPECT_TRUE(Mentions(v->warnings, "refused ShowAlert from actor " + std::to_string(mallory)));
    }
    EXPECT_EQ(Body(ann).health.Get(), 100)
        << "a forged amount and a shot in another's name count for nothing";
    EXPECT_EQ(Refusals(), 2u) << "the reserved template and the room object";
}

TEST_F(HostileMemberTest, AHitCountsOnlyFromALivingBodyHoldingThatWeaponWithinItsReach) {
    MatchView& ann = Join("Ann");
    Join("Bob");
    JoinHostile();
    ASSERT_TRUE(world.RunUntil([&] { return ann.Manager().stage == 1; }, 30)) << "a build phase";
    Run(1.0);
    const int mallory = hostile->LocalActor();
    const int annBody = ViewOf(Body(ann));
    const glm::vec3 annAt = Body(ann).transform().Position();
    auto hit = [&](int damage) {
        Call(annBody, "TakeDamageRpc", {damage, mallory}, Target::Player, ann.net().LocalActor());
    };
    int body = 0;
    // Sends one state record of a character, with the values in the order and types such a record
    // uses. The fifth is the dead flag, the only one besides the position that the steps vary.
    auto pose = [&](glm::vec3 at, bool dead) {
        ASSERT_TRUE(hostile->SendState(body, {Value(std::vector<float>{at.x, at.y, at.z}),
                                              Value(std::vector<float>{0, 0, 0, 1}), Value(0.0f), Value(0),
                                              Value(dead), Value(0.0f)}));
        Run(0.2);
    };
    auto hold = [&](const char* weapon) {
        Call(body, "HoldWeaponRPC", {std::string(weapon)}, Target::OthersBuffered);
    };
    struct Step {
        const char* what;
        std::function<void()> before;
        int damage;
        int health;  // Ann's health afterwards
    };
    const glm::vec3 near = annAt + glm::vec3(3, 0, 0);
    // The steps build on each other and must run in this order. The refused ones fail on one
    // condition each: no body, no weapon, 10 from a shotgun that deals 25, 100 units away, dead,
    // weapon gone. Only the living, armed body three units away takes 25 off, so 100 becomes 75
    // and stays there.
    const Step steps[] = {
        {"no body", [] {}, 25, 100},
        {"a body that holds nothing",
         [&] {
             body = hostile->Instantiate("SP2_Character_Reporter_Black", {near.x, near.y, near.z}, {0, 0, 0, 1},
                                         0, {});
             pose(near, false);
         },
         25, 100},
        {"the damage of another weapon", [&] { hold("SA_Wep_Shotgun"); }, 10, 100},
        {"out of reach", [&] { pose(annAt + glm::vec3(0, 0, 100), false); }, 25, 100},
        {"a dead body", [&] { pose(near, true); }, 25, 100},
        {"a living body with a shotgun close by", [&] { pose(near, false); }, 25, 75},
        {"a weapon put away", [&] { hold(""); }, 25, 75},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        // The new pose or weapon has to reach Ann's client before the shot does, and the shot
        // needs its own time to land before her health is read.
        Run(0.2);
        hit(step.damage);
        Run(0.2);
        EXPECT_EQ(Body(ann).health.Get(), step.health);
    }
    EXPECT_EQ(Body(ann).lastAttackerPlayerID, mallory);
    EXPECT_TRUE(Mentions(ann.warnings, "TakeDamageRpc on"));

    // Switching between the shotgun and the rifle for every shot deals no more a second than the
    // shotgun alone (375): 30 pairs of 25 and 4 a second would be 870.
    Body(ann).maxHealth = 1'000'000;
    // Large enough that the 60 * (25 + 4) = 1740 points sent below cannot kill her, so the loss in
    // health is the sum of the hits that counted.
    Body(ann).health = 1'000'000;
    Run(1.0);
    for (int pair = 0; pair < 60; ++pair) {
        hold("SA_Wep_Shotgun");
        hit(25);
        hold("SA_Wep_Rifle");
        hit(4);
        Run(1.0 / 30);
    }
    Run(0.2);
    const int dealt = 1'000'000 - Body(ann).health.Get();
    // More than 375 means that hits went on counting after the stored second was used up. The
    // upper limit of 1125 is well below the 1740 sent.
    EXPECT_GT(dealt, 375) << "honest-looking hits count";
    EXPECT_LE(dealt, 3 * 375) << "a second's worth in store and two seconds of the strongest weapon";
}

TEST_F(HostileMemberTest, AMemberFillingTheReplayStoreLeavesTheMastersCallsFlowingToPlayersAndJoiners) {
    MatchView& ann = Join("Ann");
    MatchView& bob = Join("Bob");
    JoinHostile();
    const int shared = ViewOf(*ann.ctx().FindObjectOfType<RPCs_NorrinBehaviour>());
    const std::string junk(4000, 'x');
    // Far past a member's share of the store, at a pace under the server's budget for calls.
    for (int second = 0; second < 3; ++second) {
        // Three rounds of 100 calls with 4000 characters make 1.2 million characters. AllBuffered
        // asks the server to keep each call for later joiners, which is what uses up the store.
        for (int i = 0; i < 100; ++i) Call(shared, "Junk", {junk}, Target::AllBuffered);
        Run(1.0);
    }
    EXPECT_GT(Refusals(), 0u) << "the member is told its calls are no longer kept";
    ASSERT_TRUE(world.RunUntil([&] { return ann.Manager().stage >= 1; }, 30));
    Run(0.5);
    EXPECT_EQ(bob.Manager().stage, ann.Manager().stage) << "the master's calls reach the room";

    // Dee joins after the stage was set, so her stage and disasters have to come from the calls
    // the server kept and replays to her.
    MatchView& dee = Join("Dee");
    Run(0.5);
    EXPECT_EQ(dee.Manager().stage, ann.Manager().stage) << "and are kept for joiners";
    EXPECT_EQ(dee.Manager().currentDisasters, ann.Manager().currentDisasters);
    EXPECT_LE(world.Server().Core().Stats().replayBytes, bs::server::ServerConfig{}.maxReplayBytes);
}

TEST_F(HostileMemberTest, AMemberCreatesOnlyBodiesBlocksAndEffectsAndNothingElseIsBuilt) {
    MatchView& ann = Join("Ann");
    MatchView& bob = Join("Bob");
    JoinHostile();
    world.RunUntil([&] { return ann.Manager().stage == 1; }, 30);
    auto rigs = [](MatchView& v) { return v.ctx().FindObjectsOfType<PlayerController>(true).size(); };
    auto shops = [](MatchView& v) { return v.ctx().FindObjectsOfType<ShopManager>(true).size(); };
    // An honest client may have a rig and a shop of its own, so the counts are compared with those
    // from before. Ann's numbers serve for Bob too, as both load the same scene.
    const size_t rigsBefore = rigs(ann);
    const size_t shopsBefore = shops(ann);
    const uint64_t refusedBefore = world.Server().Core().Stats().refusedRequests;
    for (int i = 0; i < 20; ++i) EXPECT_NE(hostile->Instantiate("PlayerRig", {0, 0, 0}, {0, 0, 0, 1}, 0, {}), 0);
    EXPECT_NE(hostile->Instantiate("Shop", {0, 0, 0}, {0, 0, 0, 1}, 0, {}), 0);
    const int block = hostile->Instantiate("prop_box1", {3, 5, 0}, {0, 0, 0, 1}, 0, {});
    const int body = hostile->Instantiate("SP2_Character_Reporter_Black", {0, 1, 4}, {0, 0, 0, 1}, 0, {});
    Run(0.5);

    // Twenty rigs and one shop. The exact count also shows that the block and the body were not
    // refused.
    EXPECT_EQ(world.Server().Core().Stats().refusedRequests - refusedBefore, 21u) << "the rigs and the shop";
    EXPECT_GT(Refusals(), 0u) << "the member is told";
    for (MatchView* v : {&ann, &bob}) {
        SCOPED_TRACE(v->ctx().Name());
        EXPECT_EQ(rigs(*v), rigsBefore);
        EXPECT_EQ(shops(*v), shopsBefore);
        EXPECT_NE(v->net().FindIdentity(block), nullptr) << "a block is built";
        EXPECT_NE(v->net().FindIdentity(body), nullptr) << "and a body";
    }
}

// A room server that lets every creation through (one that is not ours, or an old one): each
// client still builds only what a member may create.
TEST(HostileMemberOnAnOpenServer, EveryClientChecksACreationAgainBeforeItBuilds) {
    // Starts from the game's own server settings and takes away both lists that limit creations,
    // so that what is refused below is refused by Ann's client.
    bs::server::ServerConfig open = bs::net::GameServerConfig(BRICKSTORM_ASSETS);
    open.memberTemplates.reset();
    open.reservedTemplates.clear();
    bs::LoopbackWorld world(BRICKSTORM_ASSETS, open);
    bs::Context& ann = world.AddClient("Ann");
    // Ann is first in the room and so its master; the member that joins later is not, which is
    // what the GameplayMatch check turns on. No match scene is loaded here, so the right number of
    // shops and managers is zero.
    ASSERT_TRUE(world.JoinRoom(ann, "match"));
    std::vector<std::string> warnings;
    ann.log().AddListener([&](bs::LogLevel level, const std::string& line) {
        if (level == bs::LogLevel::Warn) warnings.push_back(line);
    });
    RoomClient hostile(world.Server().NewTransport());
    auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += MatchView::kDt) {
            hostile.Service();
            world.Step();
            while (hostile.NextEvent()) {
            }
        }
    };
    hostile.Connect("1.0", "Mallory");
    hostile.JoinRoom("match");
    run(0.2);
    ASSERT_TRUE(hostile.InRoom());
    const int shop = hostile.Instantiate("Shop", {0, 0, 0}, {0, 0, 0, 1}, 0, {});
    run(1.1);  // warnings about one player reach the log once a second
    const int match = hostile.Instantiate("GameplayMatch", {0, 0, 0}, {0, 0, 0, 1}, 0, {});
    const int block = hostile.Instantiate("prop_box1", {0, 5, 0}, {0, 0, 0, 1}, 0, {});
    run(0.5);
    bs::net::Network& net = bs::LoopbackWorld::Net(ann);
    EXPECT_EQ(net.FindIdentity(shop), nullptr);
    EXPECT_EQ(ann.FindObjectsOfType<ShopManager>(true).size(), 0u);
    EXPECT_EQ(net.FindIdentity(match), nullptr);
    EXPECT_EQ(ann.FindObjectsOfType<DisasterManager>(true).size(), 0u);
    EXPECT_NE(net.FindIdentity(block), nullptr);
    EXPECT_TRUE(Mentions(warnings, "'Shop' is not created over the network"));
    EXPECT_TRUE(Mentions(warnings, "only the master client creates 'GameplayMatch'"))
        << "reserved templates come from the master only";
}

TEST_F(HostileMemberTest, AFloodOfMalformedRecordsWritesAboutALineASecondIntoAnHonestLog) {
    MatchView& ann = Join("Ann");
    Join("Bob");
    JoinHostile();
    // Both objects are of kinds a member may create, so the records that follow name views Ann
    // knows and fail on their contents: a string for the block, and a single number for a body
    // whose record has six values.
    const int block = hostile->Instantiate("prop_box1", {3, 5, 0}, {0, 0, 0, 1}, 0, {});
    const int body = hostile->Instantiate("SP2_Character_Reporter_Black", {0, 1, 4}, {0, 0, 0, 1}, 0, {});
    Run(0.5);
    ann.warnings.clear();
    const std::string mallory = "from actor " + std::to_string(hostile->LocalActor());
    for (double t = 0; t < 3.0; t += MatchView::kDt) {
        for (int i = 0; i < 5; ++i) {  // 600 a second, within the server's budget for records
            ASSERT_TRUE(hostile->SendState(block, {Value(std::string("junk"))}));
            ASSERT_TRUE(hostile->SendState(body, {Value(7)}));
        }
        Run(MatchView::kDt);
    }
    const auto lines = std::count_if(ann.warnings.begin(), ann.warnings.end(),
                                     [&](const std::string& l) { return l.find(mallory) != l.npos; });
    EXPECT_GE(lines, 1) << "the first one is told";
    // The first line at once and one for each of the three seconds make four at most.
    EXPECT_LE(lines, 4) << "and then one a second";
    EXPECT_TRUE(Mentions(ann.warnings, "more warnings about this player held back"));
}

TEST(HostileMemberNames, NamesThatTurnTheTextAroundOrHideInItAreRefusedWithTheReason) {
    bs::LoopbackWorld world(BRICKSTORM_ASSETS);
    bs::Context& ann = world.AddClient("Ann");
    ASSERT_TRUE(world.JoinRoom(ann, "match"));
    RoomClient hostile(world.Server().NewTransport());
    std::vector<bs::net::RoomEvent> events;
    auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += MatchView::kDt) {
            hostile.Service();
            world.Step();
            hostile.Service();
            while (auto e = hostile.NextEvent()) events.push_back(std::move(*e));
        }
    };
    const std::string reason = "contains an invisible character or one that turns the text around.";
    hostile.Connect("1.0", "Mallory");
    run(0.2);
    // The literal is split because e is a hexadecimal digit: written in one piece, the escape
    // before it would swallow it. The n after the escape in the nickname below is not one, so no
    // split is needed there.
    hostile.CreateRoom("\xE2\x80\xAE" "evil", {});
    run(0.2);
    hostile.JoinRoom("match");
    run(0.2);
    ASSERT_TRUE(hostile.InRoom());
    hostile.SetNickname("A\xE2\x80\x8Bnn");
    run(0.2);

    std::vector<std::string> failures;
    // The room name is refused while the member is in no room, the nickname while it is in one. A
    // refusal can come as either of two event types, so both are gathered, in order of arrival.
    for (const auto& e : events) {
        if (auto* f = std::get_if<bs::proto::RequestFailed>(&e)) failures.push_back(f->text);
        if (auto* r = std::get_if<bs::proto::ErrorReply>(&e)) failures.push_back(r->text);
    }
    EXPECT_EQ(failures, (std::vector<std::string>{"The room name " + reason, "The nickname " + reason}));
    bs::net::Network& net = bs::LoopbackWorld::Net(ann);
    EXPECT_EQ(net.FindPlayer(hostile.LocalActor()).value_or(bs::net::Player{}).nickname, "Mallory");
    EXPECT_EQ(world.Server().Core().Stats().rooms, 1u);
}

}  // namespace

TEST(ShotRules, AHitCountsWithAWeaponsDamageAtMostAsFastAsThatWeaponFires) {
    MatchClient client("shots", 3);
    bs::Context& ctx = client.ctx();
    ctx.RunFor(2.0);
    EXPECT_EQ(ShotRules::RateOf(ctx, 10), ShotRules::kPressShotsPerSecond);  // the revolver
    EXPECT_EQ(ShotRules::RateOf(ctx, 6), ShotRules::kHoldShotsPerSecond);    // the pistol, held
    EXPECT_EQ(ShotRules::DamageOf(ctx, "SA_Wep_Shotgun"), 25);
    EXPECT_EQ(ShotRules::DamageOf(ctx, "PlayerRig"), std::nullopt);
    for (int damage : {0, 11, -10, 1'000'000})
        EXPECT_TRUE(ShotRules::Refusal(ctx, 2, damage, {0, 0, 0})) << damage;
    // An accepted call also spends from the budget of actor 2, so the loop ends at the first
    // refusal and counted is what the budget held.
    int counted = 0;
    while (!ShotRules::BudgetRefusal(ctx, 2, 10)) ++counted;
    EXPECT_EQ(counted, 15) << "a second's worth of shots arriving together still counts";
    EXPECT_FALSE(ShotRules::BudgetRefusal(ctx, 3, 10)) << "each attacker has a budget of their own";
    // The budget refills with time: 0.2 seconds at 15 shots a second give 3 more.
    ctx.RunFor(0.2);
    counted = 0;
    while (!ShotRules::BudgetRefusal(ctx, 2, 10)) ++counted;
    EXPECT_EQ(counted, 3);
}

TEST(ShotRules, MixingDamagesDealsNoMoreASecondThanTheStrongestWeapon) {
    MatchClient client("shots", 3);
    bs::Context& ctx = client.ctx();
    ctx.RunFor(1.0);
    const double strongest = 25 * ShotRules::kPressShotsPerSecond;  // the shotgun: 375 a second
    int dealt = 0;
    // Both damages are tried on 90 of the 180 frames, 90 * 29 = 2610 points in all, well over the
    // limit of 375 * 4 = 1500.
    for (int frame = 0; frame < 180; ++frame) {  // three seconds of 30 pairs of 25 and 4 a second
        if (frame % 2 == 0) {
            for (int damage : {25, 4})
                if (!ShotRules::BudgetRefusal(ctx, 2, damage)) dealt += damage;
        }
        ctx.RunFor(1.0 / 60);
    }
    EXPECT_LE(dealt, strongest * 4) << "a second's worth in store and three seconds of refill";
    // The lower bound is 562.5, more than the 375 in store, so some of the refill must have been
    // spent too. It keeps a rule that refuses everything from passing.
    EXPECT_GE(dealt, strongest * 1.5) << "and yet the hits count up to the budget";
}
