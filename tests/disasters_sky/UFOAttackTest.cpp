/*
 * Exercises the saucer disaster at three depths: the stage table alone, the attack inside a client
 * scene with SkyDisasters placed, and the beam of a bare saucer assembled by hand above an object.
 * The scene tests write the stage first and then create saucers or start the attack, since speed
 * and spawn period follow it. Objects made for one case are destroyed, and a frame is run, before
 * the next case begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkyFixture.h"
#include "building/Prop.h"
#include "core/DisasterBehaviour.h"
#include "core/FollowObject.h"
#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "disasters/DUFOAttack.h"
#include "disasters/UFO.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "player/PlayerStatus.h"

namespace {

// Stages 6 and 0 lie outside the table and share one fallback, 1:35 with a 2.1 s period. A stage
// past the end is therefore not clamped to stage 5, which would give 4:30 and 1.1 s.
TEST(DUFOAttackStages, FollowTheTableAndFallBackAfterStageFive) {
    struct Case {
        int stage;
        int minutes;
        int seconds;
        float period;
    };
    const Case cases[] = {{1, 1, 50, 2.1f}, {2, 2, 5, 1.8f},  {3, 2, 30, 1.5f}, {4, 3, 10, 1.3f},
                          {5, 4, 30, 1.1f}, {6, 1, 35, 2.1f}, {0, 1, 35, 2.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        const DUFOAttack::StageSettings s = DUFOAttack::ForStage(c.stage);
        EXPECT_EQ(s.length.minutes, c.minutes);
        EXPECT_EQ(s.length.seconds, c.seconds);
        EXPECT_FLOAT_EQ(s.spawnPeriod, c.period);
    }
}

class UFOAttackTest : public ::testing::Test {
protected:
    UFOAttackTest() {
        client.Ground();
        bs::GameObject* root = client.ctx().Instantiate("SkyDisasters");
        attack = root->GetComponentInChildren<DUFOAttack>();
    }
    SkyClient client;
    // Borrowed from the client's scene, and null if the lookup finds nothing. GoogleTest's fatal
    // assertions cannot be used in a constructor, so each test starts by asserting it.
    DUFOAttack* attack = nullptr;
};

TEST_F(UFOAttackTest, FromStageFourSaucersFlyAtLeastTwiceAsFast) {
    ASSERT_TRUE(attack);
    struct Case {
        int stage;
        float slowest;
        float fastest;
    };
    // The slowest saucer of stage 4, at 48, still beats the fastest of stage 3, at 40. The ranges
    // do not overlap, so a missing doubling cannot pass by a lucky draw.
    for (const Case& c : {Case{1, 24, 40}, Case{3, 24, 40}, Case{4, 48, 80}, Case{5, 48, 80}}) {
        SCOPED_TRACE(c.stage);
        DisasterBehaviour::stage(client.ctx()) = c.stage;
        for (int i = 0; i < 20; ++i) {
            bs::GameObject* ufo = attack->CreateUFO({0, 500, -100});
            ASSERT_TRUE(ufo);
            const float speed = ufo->GetComponent<FollowObject>()->speed;
            EXPECT_GE(speed, c.slowest);
            EXPECT_LE(speed, c.fastest);
            EXPECT_TRUE(ufo->GetComponent<MultiTag>()->Contains("UFO"));
        }
        MultiTag::DestroyContainingTag(client.ctx(), "UFO");
        client.Frame();
    }
}

TEST_F(UFOAttackTest, TheAttackSpawnsAtTheStagePeriodAndClearsEverySaucer) {
    ASSERT_TRUE(attack);
    DisasterBehaviour::stage(client.ctx()) = 5;
    attack->InitDisaster();
    ASSERT_TRUE(attack->disasterInterval.Get());
    EXPECT_FLOAT_EQ(attack->disasterInterval->time, 1.1f);
    // Spawns at 1.1, 2.2, 3.3, 4.4 and 5.5 s fit into 5.6 s, which makes five. A saucer at the
    // very start would make it six, so the count also shows that the first one waits a full
    // period.
    client.Run(5.6);
    EXPECT_EQ(MultiTag::CountObjectsWithTag(client.ctx(), "UFO"), 5);
    attack->StopDisaster();
    client.Frame();
    EXPECT_EQ(MultiTag::CountObjectsWithTag(client.ctx(), "UFO"), 0);
    EXPECT_FALSE(attack->disasterInterval.Get());
}

TEST_F(UFOAttackTest, InTheProtectorModeSaucersGoForTheProtectedObjectAndWearItDown) {
    ASSERT_TRUE(attack);
    bs::net::Network::Of(client.ctx())
        ->SetRoomProperties({{GameResources::Keys::KEY_GAME_MODE, GameResources::Game::Protector}});
    client.ctx().Instantiate("ProtectorMode");
    client.Frame();
    bs::GameObject* cube = MultiTag::FindFirst(client.ctx(), UFO::kProtectedObjectTag);
    ASSERT_TRUE(cube) << "the mode switched its object on";
    Prop* prop = cube->GetComponent<Prop>();
    DisasterBehaviour::stage(client.ctx()) = 1;

    // The start is about 44.7 units away (20 up, 40 back). Even at stage 1's slowest speed of 24
    // that takes under 1.9 s, so the 3 s run covers the approach.
    bs::GameObject* ufo = attack->CreateUFO(cube->transform().Position() + glm::vec3(0, 20, -40));
    ASSERT_TRUE(ufo);
    EXPECT_EQ(ufo->GetComponent<FollowObject>()->target.Get(), cube);
    // The saucer is destroyed during the run, which would leave the raw pointer dangling; the Ref
    // reads as null instead.
    const bs::Ref<bs::GameObject> saucer(ufo);
    client.Run(3);
    EXPECT_FALSE(saucer.Get()) << "it reached the object and is gone";
    EXPECT_LT(prop->GeneralHealth(), prop->defaultGeneralHealth) << "the beam wore it down";
    EXPECT_GT(prop->GeneralHealth(), 0.0f);
    EXPECT_TRUE(cube->GetComponents<FollowObject>().empty()) << "never lifted";
}

// A saucer hovering over an object at the origin.
class BeamTest : public ::testing::Test {
protected:
    bs::GameObject* Saucer(bool withDropZone) {
        bs::GameObject* ufo = client.ctx().CreateObject("Saucer");
        ufo->transform().SetPosition({0, 30, 0});
        ufo->AddComponent<UFO>();
        if (withDropZone) client.ctx().CreateObject("DropZone", ufo);
        return ufo;
    }
    SkyClient client;
};

TEST_F(BeamTest, LiftsBlocksButNeverTheProtectedObject) {
    struct Case {
        const char* what;
        const char* engineTag;
        std::vector<std::string> tags;
        bool dropZone;
        bool lifted;
    };
    const Case cases[] = {
        {"a block", "Prop", {"Prop"}, true, true},
        {"the protected object", "Prop", {"ProtectObject"}, true, false},
        {"scenery", "Untagged", {}, true, false},
        {"a block under a saucer without its drop zone", "Prop", {"Prop"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bs::GameObject* block = client.Physical({0, 1, 0}, c.engineTag);
        // Scenery, with no tags, gets no MultiTag component at all. The block and the protected
        // object share the engine tag and differ only in this list.
        if (!c.tags.empty()) block->AddComponent<MultiTag>()->tags = c.tags;
        bs::GameObject* ufo = Saucer(c.dropZone);
        client.Run(1.0);
        EXPECT_EQ(block->GetComponents<FollowObject>().size() > 0, c.lifted);
        EXPECT_EQ(block->transform().Position().y > 5.0f, c.lifted);
        client.ctx().Destroy(ufo);
        client.ctx().Destroy(block);
        client.Frame();
    }
}

TEST_F(BeamTest, APlayerUnderTheBeamDiesWithinTwoFrames) {
    struct Case {
        const char* what;
        bool engineTag;
        bool multiTag;
    };
    const Case cases[] = {{"engine tag", true, false}, {"multi-tag", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerStatus* player = client.Body({0, 1, 0});
        if (!c.engineTag) player->object().SetTag("Untagged");
        if (c.multiTag) player->object().AddComponent<MultiTag>()->tags = {"Player"};
        client.Frame();
        bs::GameObject* ufo = Saucer(true);
        int frames = 0;
        // The cap of ten frames ends the case if the player never dies; the limit under test is
        // the two frames checked below.
        while (!player->isDead && frames < 10) {
            client.Frame();
            ++frames;
        }
        EXPECT_TRUE(player->isDead);
        EXPECT_LE(frames, 2);
        // The beam keeps hitting the body after death: each hit must not be a line of the player's log.
        auto infoLines = std::make_shared<int>(0);
        // The listener stays registered after this case ends, so it shares ownership of its
        // counter instead of pointing at a local that is gone.
        client.ctx().log().AddListener([infoLines](bs::LogLevel level, const std::string&) {
            *infoLines += level >= bs::LogLevel::Info;
        });
        client.Run(1.0);
        EXPECT_LT(*infoLines, 5);
        client.ctx().Destroy(ufo);
        client.ctx().Destroy(&player->object());
        client.Frame();
    }
}

}  // namespace
