#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WaterFixture.h"
#include "bots/ShelterPlan.h"
#include "building/Prop.h"
#include "core/DisasterManager.h"
#include "core/DisasterRegistry.h"
#include "core/GameResources.h"
#include "core/Interval.h"
#include "disasters/DAcidRain.h"
#include "disasters/DBlizzard.h"
#include "disasters/FollowVector.h"
#include "disasters/RainCollider.h"
#include "disasters/RainPuddle.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/RawImage.h"
#include "player/PlayerStatus.h"

using Game = GameResources::Game;

namespace {

// The storm's phase at one stage: its spawn period, first clock text and tint.
struct Phase {
    float period = 0;
    std::string firstText;
    float tintAlpha = 0;
};

// Starts the storm through its test switch, which skips the build phase, and takes the figures
// once the clock first changes. If that does not happen within 1.1 s, firstText stays at the idle
// text and the caller's comparison fails.
template <class D>
Phase RunPhase(int stage, const char* name) {
    OfflineWater w(Game::Classic);
    DisasterBehaviour::stage(w.ctx()) = stage;
    auto& d = static_cast<D&>(*DisasterRegistry::Find(w.ctx(), name));
    const std::string idle = TimeText(w.ctx());
    d.test = true;
    Phase seen;
    w.RunUntil([&] { return TimeText(w.ctx()) != idle; }, 1.1);
    seen.firstText = TimeText(w.ctx());
    // The two disasters name their interval differently, and if constexpr compiles just the branch
    // whose member exists in D.
    if constexpr (std::is_same_v<D, DAcidRain>) {
        seen.period = d.rainSpawnInterval->time;
    } else {
        seen.period = d.spawnBlizzardInterval->time;
    }
    seen.tintAlpha = Driver(w.ctx()).screenColorRawImage->color.a * 255.0f;
    return seen;
}

TEST(StormPhase, SpawnPeriodAndLengthFollowTheStage) {
    struct Case {
        int stage;
        float rainPeriod;
        float windPeriod;
        const char* length;
    };
    // The wind period is 0.2 s divided by the stage, so stage 4 gives 0.05. The rain period
    // follows no such formula: it falls to 0.2 at stage 3 and stays there at stage 4.
    const Case cases[] = {
        {1, 2.0f, 0.2f, "01:50"},
        {2, 1.0f, 0.1f, "02:50"},
        {3, 0.2f, 0.2f / 3.0f, "02:50"},
        {4, 0.2f, 0.05f, "02:50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        const Phase rain = RunPhase<DAcidRain>(c.stage, "DAcidRain");
        EXPECT_FLOAT_EQ(rain.period, c.rainPeriod);
        EXPECT_EQ(rain.firstText, c.length);
        EXPECT_NEAR(rain.tintAlpha, 45.0f, 1e-3f);
        const Phase wind = RunPhase<DBlizzard>(c.stage, "DBlizzard");
        EXPECT_FLOAT_EQ(wind.period, c.windPeriod);
        EXPECT_EQ(wind.firstText, c.length);
        EXPECT_NEAR(wind.tintAlpha, 165.0f, 1e-3f);
    }
}

TEST(DAcidRain, DropsFallWithinTheRadiusLeavePuddlesAndTheStopClearsBothAndEnds) {
    OfflineWater w(Game::Ultra);
    DisasterBehaviour::stage(w.ctx()) = 3;
    auto& rain = static_cast<DAcidRain&>(*DisasterRegistry::Find(w.ctx(), "DAcidRain"));
    const glm::vec3 centre = rain.transform().Position();
    // Fifty positions are drawn, as one could lie inside by chance; each must keep the centre's
    // height and fall inside the circle, not just the square around it.
    for (int i = 0; i < 50; ++i) {
        const glm::vec3 p = rain.NextDropPosition();
        EXPECT_EQ(p.y, centre.y);
        EXPECT_LE(glm::length(glm::vec2(p.x - centre.x, p.z - centre.z)), rain.radius);
    }
    rain.StartDisaster();
    ASSERT_TRUE(w.RunUntil([&] { return !Driver(w.ctx()).canBuild; }, 25));
    w.Run(8.0);  // drops every 0.2 s, each falls for about three seconds
    // Eight seconds at one drop per 0.2 s make about 40, with some 15 in the air at a time and the
    // others landed, so more than five of each is a loose bound.
    EXPECT_GT(CountTagged(w.ctx(), "Rain"), 5);
    EXPECT_GT(CountTagged(w.ctx(), "Puddle"), 5);
    for (RainPuddle* puddle : w.ctx().FindObjectsOfType<RainPuddle>()) {
        if (puddle->transform().LocalScale() != puddle->defaultScale) continue;  // one still growing
        // At the height of the top of what the drop touched: the ground, or a 5 high wall of the
        // waiting area.
        const float y = puddle->transform().Position().y;
        EXPECT_TRUE(std::abs(y) < 0.01f || std::abs(y - 5.0f) < 0.01f) << y;
    }
    rain.OnHostLeft();  // runs the stop at once, as the clock's end would
    EXPECT_TRUE(Driver(w.ctx()).clockPrepared);
    w.ctx().Frame(OfflineWater::kDt);
    EXPECT_EQ(CountTagged(w.ctx(), "Rain"), 0);
    EXPECT_EQ(CountTagged(w.ctx(), "Puddle"), 0);
    EXPECT_EQ(Driver(w.ctx()).screenColorRawImage->color.a, 0.0f);
}

TEST(DAcidRain, AfterTheClearNoPuddleIsLeftInTheRoomForALaterJoiner) {
    WaterRoom room(Game::Ultra);
    DisasterBehaviour::stage(room.host()) = 3;
    auto& rain = static_cast<DAcidRain&>(*DisasterRegistry::Find(room.host(), "DAcidRain"));
    rain.test = true;
    room.world().Run(8.0);
    ASSERT_GT(CountTagged(room.guest(), "Puddle"), 5);
    // About 40 drops have come by now; fewer than 30 on the guest means that landed ones were
    // removed there too.
    EXPECT_LT(CountTagged(room.guest(), "Rain"), 30)
        << "a guest's drops end where they land, as the master's";
    rain.OnHostLeft();  // runs the stop at once, as the clock's end would
    room.world().Run(0.5);
    EXPECT_EQ(CountTagged(room.host(), "Puddle"), 0);
    EXPECT_EQ(CountTagged(room.guest(), "Puddle"), 0);

    // A late client builds its world from what the room still holds, so it would show puddles that
    // the two present clients no longer display.
    bs::Context& late = room.JoinLate();
    room.world().Run(1.0);
    EXPECT_TRUE(late.FindObjectsOfType<RainPuddle>(true).empty()) << "the room still hands out puddles";
}

TEST(RainCollider, WhereADropLeavesItsPuddle) {
    struct Case {
        const char* what;
        const char* tag;
        glm::vec3 position;
        glm::vec3 scale;
        bool puddle;
        float puddleY;
    };
    // A puddle lies on the top face, at the position plus half the height scale: 5 + 2 / 2 = 6 for
    // the block and -0.5 + 1 / 2 = 0 for the ground.
    const Case cases[] = {
        {"a block of height scale 2", "Prop", {0, 5, 0}, {2, 2, 2}, true, 6.0f},
        {"the ground", "Untagged", {0, -0.5f, 0}, {300, 1, 300}, true, 0.0f},
        {"a spared object", "SkipOnCollider", {0, 5, 0}, {2, 2, 2}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfflineWater w(Game::Classic);
        bs::GameObject* drop = w.ctx().Instantiate(DAcidRain::kDropTemplate, {3, 20, 4});
        bs::GameObject* other = w.ctx().CreateObject("Other");
        other->SetTag(c.tag);
        other->transform().SetPosition(c.position);
        other->transform().SetLocalScale(c.scale);
        drop->GetComponent<RainCollider>()->HandleContact(*other);
        w.ctx().Frame(OfflineWater::kDt);
        EXPECT_EQ(drop->Life().Alive(), !c.puddle) << "a drop that lands ends";
        EXPECT_EQ(CountTagged(w.ctx(), "Puddle"), c.puddle ? 1 : 0);
        if (!c.puddle) continue;
        bs::GameObject* puddle = w.ctx().Find("AcidPuddle");
        ASSERT_NE(puddle, nullptr);
        EXPECT_EQ(puddle->transform().Position(), glm::vec3(3, c.puddleY, 4));
        EXPECT_NE(puddle->GetComponent<bs::net::NetworkIdentity>()->viewId, 0) << "created through the room";
    }
}

// A long storm keeps one puddle per puddle-sized cell of each surface: a drop landing in a cell
// that has one replaces it, so the count stays bounded while every landing still makes a puddle.
TEST(RainCollider, ADropLandingInACellWithAPuddleReplacesIt) {
    OfflineWater w(Game::Classic);
    bs::GameObject* ground = w.ctx().CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->transform().SetLocalScale({300, 1, 300});
    bs::GameObject* block = w.ctx().CreateObject("Block");
    block->SetTag("Prop");
    block->transform().SetPosition({1, 1, 1});
    block->transform().SetLocalScale({2, 2, 2});
    // Feeds the contact in by hand, so each drop lands exactly where the test says. The frame
    // afterwards lets the drop and any puddle it replaced go before the next count.
    auto land = [&](glm::vec3 at, bs::GameObject& on) {
        bs::GameObject* drop = w.ctx().Instantiate(DAcidRain::kDropTemplate, at);
        drop->GetComponent<RainCollider>()->HandleContact(on);
        w.ctx().Frame(OfflineWater::kDt);
    };
    auto puddles = [&] {
        std::vector<glm::vec3> at;
        for (RainPuddle* p : w.ctx().FindObjectsOfType<RainPuddle>()) at.push_back(p->transform().Position());
        return at;
    };
    land({1, 20, 1}, *ground);
    land({2, 20, 2}, *ground);  // the same cell of the ground
    ASSERT_EQ(puddles().size(), 1u);
    EXPECT_EQ(puddles()[0], glm::vec3(2, 0, 2)) << "the newer puddle stays";
    // Same x and z as the last drop, but on the block's top at 1 + 2 / 2 = 2, so the ground puddle
    // below it stays.
    land({2, 20, 2}, *block);    // the block's top is another surface
    land({12, 20, 2}, *ground);  // another cell
    EXPECT_EQ(puddles().size(), 3u);
    for (int i = 0; i < 200; ++i)
        land({w.ctx().random().Range(-8.0f, 8.0f), 20, w.ctx().random().Range(-8.0f, 8.0f)}, *ground);
    // The 25 cells of the patch plus the block's top and the cell at x = 12 make 27, which the
    // bound of 30 covers. Without replacement, 200 landings would leave over 200 puddles.
    EXPECT_LE(puddles().size(), 30u) << "a 16 x 16 patch holds at most 5 x 5 cells, besides the two others";
}

TEST(RainPuddle, GrowsFromNothingToItsTemplateSizeInAboutHalfASecond) {
    OfflineWater w(Game::Classic);
    bs::GameObject* puddle = w.ctx().Instantiate("AcidPuddle", {0, 0, 0});
    // Read before the first frame, because from then on the puddle is scaled up from near zero.
    const glm::vec3 full = puddle->transform().LocalScale();
    w.ctx().Frame(OfflineWater::kDt);
    auto* growth = puddle->GetComponent<RainPuddle>();
    EXPECT_EQ(growth->defaultScale, full);
    EXPECT_LT(puddle->transform().LocalScale().x, full.x * 0.25f);
    w.Run(0.5);
    EXPECT_NEAR(puddle->transform().LocalScale().x, full.x, full.x * 0.01f);
}

TEST(DBlizzard, GustPositions) {
    OfflineWater w(Game::Classic);
    auto& b = static_cast<DBlizzard&>(*DisasterRegistry::Find(w.ctx(), "DBlizzard"));
    const glm::vec3 B = b.transform().Position();
    const float Tz = b.targetPos->transform().Position().z;
    const glm::vec3 r(0.5f, -0.25f, 0.1f), r2(-0.2f, 0.4f, 0.9f);

    const DBlizzard::Gust aimed = b.AimedGust({7, 10, -3}, r);
    EXPECT_EQ(aimed.start, glm::vec3(7, 12, B.z));
    EXPECT_EQ(aimed.end, glm::vec3(B.x + 50, 12, Tz));

    const DBlizzard::Gust free = b.FreeGust(r, r2);
    EXPECT_EQ(free.start, glm::vec3(B.x - 36, B.y + 72, B.z));
    EXPECT_EQ(free.end, glm::vec3(B.x + 50, B.y - 25, Tz));

    // Snow from above (the scene's: within 1 unit of the player, from 24 above the feet).
    const DBlizzard::Gust fall = b.FallingGust({7, 10, -3}, r);
    EXPECT_EQ(fall.start, glm::vec3(7.5f, 34, -2.9f));
    EXPECT_EQ(fall.end, glm::vec3(7.5f, 8, -2.9f)) << "gone as it reaches the feet";
}

TEST(DBlizzard, AGustFliesAtAHundredUnitsASecondAndEndsAtItsGoal) {
    OfflineWater w(Game::Classic);
    auto& b = static_cast<DBlizzard&>(*DisasterRegistry::Find(w.ctx(), "DBlizzard"));
    const DBlizzard::Gust g = b.AimedGust({0, 10, 0}, glm::vec3(0.0f));
    b.object().GetComponent<bs::net::NetworkIdentity>()->Send(
        bs::proto::calls::SpawnWindRPC, bs::net::Target::All,
        std::vector<float>{g.start.x, g.start.y, g.start.z}, std::vector<float>{g.end.x, g.end.y, g.end.z});
    bs::GameObject* gust = w.ctx().Find(DBlizzard::kWindTemplate);
    ASSERT_NE(gust, nullptr);
    EXPECT_EQ(CountTagged(w.ctx(), "Wind"), 1);
    w.Run(0.5);
    EXPECT_NEAR(gust->transform().Position().z, g.start.z + 50.0f, 1.0f);
    EXPECT_EQ(gust->transform().Position().y, 12.0f);
    const double journey = (glm::distance(g.start, g.end) - 2.0) / 100.0;
    w.Run(journey - 0.5 + 0.05);
    EXPECT_FALSE(gust->Life().Alive());
}

TEST(DBlizzard, TheDisasterPhasePlaysTheStormOnTheMasterAndTheStopSilencesAndClearsIt) {
    OfflineWater w(Game::Ultra);
    DisasterBehaviour::stage(w.ctx()) = 4;
    auto& b = static_cast<DBlizzard&>(*DisasterRegistry::Find(w.ctx(), "DBlizzard"));
    bs::GameObject& sound = b.audioSource->object();
    EXPECT_FALSE(sound.ActiveSelf());
    auto infoLines = std::make_shared<int>(0);  // what a player's log file gets during the storm
    w.ctx().log().AddListener(
        [infoLines](bs::LogLevel level, const std::string&) { *infoLines += level >= bs::LogLevel::Info; });
    b.StartDisaster();
    ASSERT_TRUE(w.RunUntil([&] { return !Driver(w.ctx()).canBuild; }, 35));
    EXPECT_TRUE(sound.ActiveSelf());
    w.Run(1.0);
    EXPECT_GT(CountTagged(w.ctx(), "Wind"), 0);
    // The stage 4 clock runs 2:50, or 170 s, so 180 s leave a small margin. At one gust per 0.05 s
    // that storm brings about 3400 gusts.
    ASSERT_TRUE(w.RunUntil([&] { return Driver(w.ctx()).clockPrepared; }, 180));
    w.ctx().Frame(OfflineWater::kDt);
    EXPECT_FALSE(sound.ActiveSelf());
    EXPECT_EQ(CountTagged(w.ctx(), "Wind"), 0);
    EXPECT_LT(*infoLines, 20) << "thousands of gusts, each one a line of the log";
}

}  // namespace

namespace {

// A closed hut of 2-unit blocks around the waiting area's centre: two rings of walls and a roof.
std::vector<Prop*> BuildShelter(bs::Context& ctx) {
    std::vector<Prop*> blocks;
    auto* net = bs::net::Network::Of(ctx);
    for (int level = 0; level < 3; ++level)
        for (int x = -1; x <= 1; ++x)
            for (int z = -1; z <= 1; ++z) {
                // Three levels of nine blocks less the two inner places make 27 - 2 = 25. Block
                // centres lie at heights 1, 3 and 5, which leaves a room 2 wide and 4 high under
                // the roof.
                if (level < 2 && x == 0 && z == 0) continue;  // the room inside
                const glm::vec3 at(x * 2.0f, 1.0f + level * 2.0f, z * 2.0f);
                if (bs::GameObject* o = net->Instantiate("prop_box1", at, glm::quat(1, 0, 0, 0)))
                    blocks.push_back(Prop::Of(*o));
            }
    return blocks;
}

// Plays the disaster at that stage until the driver prepares the next one; died tells whether
// the player died on the way (the driver respawns everyone at the end, so it is watched meanwhile).
void PlayStorm(OfflineWater& w, const bs::Ref<PlayerStatus>& player, const char* disaster, int stage,
               bool& died) {
    DisasterBehaviour::stage(w.ctx()) = stage;
    DisasterRegistry::Find(w.ctx(), disaster)->StartDisaster();
    ASSERT_TRUE(w.RunUntil(
        [&] {
            if (Driver(w.ctx()).clockPrepared) return true;
            died = died || !player || player->isDead;
            return false;
        },
        210));
}

// Acid eats into the blocks it lands on; a gust is air and snow and breaks on a
// wall without wearing it, so a closed hut stands through the blizzard's harder stages.
TEST(StormTuning, ThePlayerInAClosedShelterSurvivesWhileAcidWearsItsBlocksAndWindLeavesThem) {
    struct Case {
        const char* name;
        int stage;
        bool wears;
    };
    for (const Case c : {Case{"DAcidRain", 1, true}, Case{"DBlizzard", 3, false}}) {
        SCOPED_TRACE(c.name);
        OfflineWater w(Game::Ultra, true);
        ASSERT_TRUE(
            w.RunUntil([&] { return PlayerStatus::currentPlayerStatus(w.ctx()).Get() != nullptr; }, 2));
        bs::Ref<PlayerStatus> player(PlayerStatus::currentPlayerStatus(w.ctx()).Get());
        std::vector<bs::Ref<Prop>> blocks;
        for (Prop* p : BuildShelter(w.ctx())) blocks.emplace_back(p);
        ASSERT_EQ(blocks.size(), 25u);
        bool died = false;
        ASSERT_NO_FATAL_FAILURE(PlayStorm(w, player, c.name, c.stage, died));
        EXPECT_FALSE(died);
        const bool worn = std::any_of(blocks.begin(), blocks.end(), [](const bs::Ref<Prop>& b) {
            return !b || b->generalHealth < b->defaultGeneralHealth ||
                   b->kinematicHealth < b->defaultKinematicHealth;
        });
        EXPECT_EQ(worn, c.wears);
    }
}

}  // namespace

namespace {

enum class Cover { None, Walls, Hut };

// The hut a bot builds round the player in the waiting area's centre (one cell inside two
// rings of walls, one roof block), or its two rings alone.
void BuildBotHut(bs::Context& ctx, Cover cover) {
    if (cover == Cover::None) return;
    auto* net = bs::net::Network::Of(ctx);
    for (const Placement& p : ShelterPlan::Hut(glm::vec3(0.0f), cover == Cover::Hut))
        ASSERT_NE(net->Instantiate("prop_box1", p.block, glm::quat(1, 0, 0, 0)), nullptr);
}

// What the weather does to a player who stays in the open, or inside such a shelter, through a
// whole storm.
TEST(StormTuning, TheBotsClosedHutSavesItsPlayerWhereWallsAloneFailAgainstBoltsAndSnow) {
    struct Case {
        const char* disaster;
        int stage;
        Cover cover;
        bool lives;
    };
    const Case cases[] = {
        {"DAcidRain", 2, Cover::None, false},
        {"DAcidRain", 3, Cover::Hut, true},
        {"DAcidRain", 5, Cover::Hut, true},
        {"DThunderbolts", 2, Cover::Hut, true},
        {"DThunderbolts", 5, Cover::Hut, true},
        {"DThunderbolts", 2, Cover::Walls, false},
        // Gusts break on walls, but snow also falls from above round a player, which a roof stops.
        {"DBlizzard", 1, Cover::None, false},
        {"DBlizzard", 3, Cover::Walls, false},
        {"DBlizzard", 5, Cover::Hut, true},
    };
    const char* const covers[] = {" in the open", " in walls", " in a hut"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.disaster) + " at stage " + std::to_string(c.stage) +
                     covers[static_cast<int>(c.cover)]);
        OfflineWater w(Game::Ultra, true);
        ASSERT_NE(w.ctx().Instantiate("SkyDisasters"), nullptr);
        ASSERT_TRUE(
            w.RunUntil([&] { return PlayerStatus::currentPlayerStatus(w.ctx()).Get() != nullptr; }, 2));
        bs::Ref<PlayerStatus> player(PlayerStatus::currentPlayerStatus(w.ctx()).Get());
        BuildBotHut(w.ctx(), c.cover);
        bool died = false;
        ASSERT_NO_FATAL_FAILURE(PlayStorm(w, player, c.disaster, c.stage, died));
        EXPECT_EQ(!died, c.lives);
    }
}

}  // namespace
