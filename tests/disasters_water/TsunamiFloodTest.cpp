/*
 * Runs the tsunami and the flood and checks their timing, their movement and the way they give
 * control back to the DisasterManager. RunBuildPhase starts a disaster by name and steps frames
 * until building is switched off, the moment the wave sets out or the water begins to rise; the
 * movement tests go on from there. Rest positions are read before the start, since both disasters
 * return to them at the end. One flood test uses a room of two to compare master and guest, and
 * the last tests call Water directly to check splashes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "WaterFixture.h"
#include "core/DisasterManager.h"
#include "core/DisasterRegistry.h"
#include "core/GameResources.h"
#include "disasters/DFlood.h"
#include "disasters/DTsunami.h"
#include "disasters/Water.h"
#include "platform/engine/GameObject.h"

using Game = GameResources::Game;

namespace {

// The first clock text a disaster shows, and when its build phase gives way to the hazard.
struct BuildPhase {
    std::string firstText;
    double seconds = 0;
};

BuildPhase RunBuildPhase(OfflineWater& w, const char* disaster) {
    // Read before the start: the first text that differs from this one is the disaster's own
    // clock.
    const std::string idle = TimeText(w.ctx());
    DisasterRegistry::Find(w.ctx(), disaster)->StartDisaster();
    const double start = w.ctx().time().Now();
    BuildPhase seen;
    EXPECT_TRUE(Driver(w.ctx()).canBuild);
    // The condition runs once per frame, so seconds is exact to about 1/60 s. It records firstText
    // once and ends when canBuild drops; 40 s is well above the longest build phase tested, 23 s.
    EXPECT_TRUE(w.RunUntil(
        [&] {
            if (seen.firstText.empty() && TimeText(w.ctx()) != idle) seen.firstText = TimeText(w.ctx());
            return !Driver(w.ctx()).canBuild;
        },
        40));
    seen.seconds = w.ctx().time().Now() - start;
    return seen;
}

TEST(WaterBuildPhase, LastsByDisasterAndMode) {
    struct Case {
        const char* disaster;
        int mode;
        const char* firstText;
        double seconds;  // a clock of N seconds ends one second after showing 0:01
    };
    const Case cases[] = {
        {"DTsunami", Game::Classic, "00:20", 21},
        {"DTsunami", Game::Ultra, "00:10", 11},
        {"DFlood", Game::Classic, "00:22", 23},
        {"DFlood", Game::Ultra, "00:22", 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.disaster) + " in mode " + std::to_string(c.mode));
        OfflineWater w(c.mode);
        const BuildPhase phase = RunBuildPhase(w, c.disaster);
        EXPECT_EQ(phase.firstText, c.firstText);
        EXPECT_NEAR(phase.seconds, c.seconds, 0.05);
    }
}

TEST(DTsunami, TheWaveTravelsAtItsSpeedAndIsPutBackAtItsScenePosition) {
    OfflineWater w(Game::Ultra);
    auto* tsunami = DisasterRegistry::Find(w.ctx(), "DTsunami");
    auto& t = static_cast<DTsunami&>(*tsunami);
    bs::GameObject& wave = *t.tsunamiInstance;
    const glm::vec3 start = wave.transform().Position();
    EXPECT_FALSE(wave.ActiveSelf());
    RunBuildPhase(w, "DTsunami");
    EXPECT_TRUE(wave.ActiveSelf());
    EXPECT_TRUE(t.startTsunamiDisplacement);

    // The clock counts down to the wave's arrival instead of standing still.
    const std::string arrival = TimeText(w.ctx());
    w.Run(1.0);
    EXPECT_NEAR(glm::distance(wave.transform().Position(), start), t.tsunamiSpeed * 1.0, 0.3);
    EXPECT_FALSE(Driver(w.ctx()).clockPrepared);
    EXPECT_NE(TimeText(w.ctx()), arrival);
    const glm::vec3 target = t.tsunamiTargetPosition->transform().Position();
    // Time left is the distance to the arrival radius over the speed, rounded up: with 47 units to
    // go at 10 a second, 4.7 becomes 5 and the clock reads 00:05.
    const int left = static_cast<int>(std::ceil(
        (glm::distance(wave.transform().Position(), target) - DTsunami::kArrivalDistance) / t.tsunamiSpeed));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d:%02d", left / 60, left % 60);
    EXPECT_EQ(TimeText(w.ctx()), expected);

    ASSERT_TRUE(w.RunUntil([&] { return !t.startTsunamiDisplacement; }, 30));
    EXPECT_TRUE(Driver(w.ctx()).clockPrepared) << "End() hands control back to the driver";
    EXPECT_FALSE(wave.ActiveSelf());
    EXPECT_EQ(wave.transform().Position(), start);
}

TEST(DTsunami, AWaveAlreadyWithinFourUnitsEndsTheTsunamiInTheFirstFrame) {
    OfflineWater w(Game::Classic);
    auto& t = static_cast<DTsunami&>(*DisasterRegistry::Find(w.ctx(), "DTsunami"));
    const glm::vec3 target = t.tsunamiTargetPosition->transform().Position();
    // 3.9 units from the target is just inside the arrival distance, and testTrigger skips the
    // build phase, so a single frame both starts and ends the wave.
    t.tsunamiInstance->transform().SetPosition(target + glm::vec3(0, 0, -3.9f));
    t.tsunamiSpeed = 0.0f;  // it would arrive anyway; standing still shows the start alone counts
    t.testTrigger = true;
    w.ctx().Frame(OfflineWater::kDt);
    EXPECT_FALSE(t.startTsunamiDisplacement);
    EXPECT_FALSE(t.tsunamiInstance->ActiveSelf());
    EXPECT_TRUE(Driver(w.ctx()).clockPrepared);
}

TEST(DFlood, TheWaterRisesByItsAmplitudeAndSnapsBackToRestWhenTheFloodEnds) {
    OfflineWater w(Game::Classic);
    auto& f = static_cast<DFlood&>(*DisasterRegistry::Find(w.ctx(), "DFlood"));
    bs::Transform& water = f.water->transform();
    const float rest = water.Position().y;
    EXPECT_EQ(f.defaultAxisY, rest);
    EXPECT_EQ(f.targetPosition.y, rest + f.targetAxisAmplitudeY);

    RunBuildPhase(w, "DFlood");
    EXPECT_TRUE(f.floodStarted);
    w.Run(0.2);  // ten steps close 4 % of the gap each
    // 0.96^10 is about 0.665, so the water has risen some 10.1 of its 30 units. One step here
    // moves about 0.8, more than the 0.5 allowed, so a step too many or too few fails.
    EXPECT_NEAR(water.Position().y, rest + 30.0f * (1.0f - std::pow(0.96f, 10.0f)), 0.5f);
    w.Run(10.0);
    EXPECT_NEAR(water.Position().y, rest + 30.0f, 0.01f);

    float before = water.Position().y;
    ASSERT_TRUE(w.RunUntil(
        [&] {
            // The end is tested ahead of the update, so before keeps the height of the last frame
            // in which the flood was still on. In the other order it would hold the rest height
            // and hide the snap.
            if (!f.floodStarted) return true;
            before = water.Position().y;
            return false;
        },
        15));
    EXPECT_GT(before, rest + 29.9f) << "still full one frame before the end";
    EXPECT_EQ(water.Position().y, rest);
    EXPECT_TRUE(Driver(w.ctx()).clockPrepared);
    w.Run(1.0);
    EXPECT_EQ(water.Position().y, rest);
}

// The master switches building off for everyone when the water rises. In Protector building stays
// on, and a guest switching it on as well was refused, with a warning, by every peer.
TEST(DFlood, OnlyTheMasterSwitchesBuildingAsTheWaterRises) {
    for (int mode : {Game::Classic, Game::Protector}) {
        SCOPED_TRACE(mode == Game::Protector ? "Protector" : "Classic");
        // Declared before the room so that it outlives it: the listeners on both clients write
        // into this vector by reference.
        std::vector<std::string> warnings;
        WaterRoom room(mode);
        for (bs::Context* c : {&room.host(), &room.guest()}) {
            c->log().AddListener([&warnings](bs::LogLevel level, const std::string& line) {
                if (level >= bs::LogLevel::Warn) warnings.push_back(line);
            });
        }
        // Started on the host alone; the guest's floodStarted turns true through the room.
        static_cast<DFlood&>(*DisasterRegistry::Find(room.host(), "DFlood")).StartDisaster();
        auto& guestFlood = static_cast<DFlood&>(*DisasterRegistry::Find(room.guest(), "DFlood"));
        ASSERT_TRUE(room.world().RunUntil([&] { return guestFlood.floodStarted; }, 30));
        room.world().Run(1.0);
        EXPECT_EQ(Driver(room.guest()).canBuild, mode == Game::Protector);
        for (const std::string& w : warnings) EXPECT_EQ(w.find("SetCanBuild"), std::string::npos) << w;
    }
}

TEST(Water, SplashSizeFollowsTheEnteringObjectOrItsBlock) {
    OfflineWater w(Game::Classic);
    struct Case {
        const char* what;
        glm::vec3 scale;
        const char* parentTag;  // nullptr: no parent
        glm::vec3 parentScale;
        float size;
    };
    // The size is the length of a scale vector: (2, 1, 2) gives 3. Under a Prop parent the
    // expected vector is (3, 3, 3), about 5.2 long, while under another parent the child's own (0,
    // 0, 4) counts and not its world scale of 8. A scale of exactly 100 on every axis is taken as
    // 1, giving 1.73; 99 on one axis makes it count in full, about 172.6.
    const Case cases[] = {
        {"a plain object", {2, 1, 2}, nullptr, {}, 3.0f},
        {"the child of a block", {0.5f, 0.5f, 0.5f}, "Prop", {2, 2, 2}, glm::length(glm::vec3(3.0f))},
        {"the child of another object", {0, 0, 4}, "Untagged", {2, 2, 2}, 4.0f},
        {"an imported mesh", {100, 100, 100}, nullptr, {}, std::sqrt(3.0f)},
        {"almost an imported mesh", {100, 100, 99}, nullptr, {}, glm::length(glm::vec3(100, 100, 99))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bs::GameObject* parent = nullptr;
        if (c.parentTag) {
            parent = w.ctx().CreateObject("Parent");
            parent->SetTag(c.parentTag);
            parent->transform().SetLocalScale(c.parentScale);
        }
        bs::GameObject* o = w.ctx().CreateObject("Entering", parent);
        o->transform().SetLocalScale(c.scale);
        EXPECT_NEAR(Water::SplashSize(*o), c.size, 1e-4f);
    }
}

TEST(Water, AnEnteringObjectThrowsASplashAtTheSurfaceAboveIt) {
    OfflineWater w(Game::Classic);
    auto& f = static_cast<DFlood&>(*DisasterRegistry::Find(w.ctx(), "DFlood"));
    Water* water = f.water->GetComponent<Water>();
    bs::GameObject* block = w.ctx().CreateObject("Block");
    block->transform().SetPosition({3, 40, -7});
    block->transform().SetLocalScale({2, 2, 2});
    water->HandleContact(*block);
    bs::GameObject* splash = w.ctx().Find(Water::kSplashTemplate);
    ASSERT_NE(splash, nullptr);
    // The splash keeps the block's x and z and takes its height from the water, so a block at
    // height 40 still splashes at the surface. Its scale is the block's size, sqrt(12) or about
    // 3.46.
    EXPECT_EQ(splash->transform().Position(), glm::vec3(3, f.water->transform().Position().y, -7));
    EXPECT_NEAR(splash->transform().LocalScale().x, glm::length(glm::vec3(2.0f)), 1e-4f);
    EXPECT_NEAR(splash->transform().EulerAngles().y, 45.0f, 0.01f) << "the template's own rotation";
}

}  // namespace
