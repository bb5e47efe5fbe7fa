// Bots in a room of the in-process server, with the whole gameplay scene:
// what they build in the build phase, seen the way the game sees it.

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "BotRoom.h"
#include "bots/BotBrain.h"
#include "core/Dialog.h"
#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerController.h"

namespace {

glm::vec3 FeetOf(bs::Context& ctx) {
    bs::GameObject* body = PlayerController::GetPlayerController(ctx)->CharacterObject();
    return body ? body->transform().Position() : glm::vec3(0.0f);
}

bool BuildPhase(bs::Context& ctx) {
    return DisasterManager::GetDisasterManager(ctx)->canBuild;
}

// A ray from the body that ends on a block close by.
bool BlockedTowards(bs::Context& ctx, const glm::vec3& from, const glm::vec3& direction, float reach) {
    bs::RaycastHit hit;
    if (!bs::PhysicsWorld::Of(ctx)->Raycast(from, glm::normalize(direction), hit, reach)) return false;
    bs::GameObject* o = hit.rigidbody() ? &hit.rigidbody()->object() : hit.object();
    return o && o->CompareTag("Prop");
}

struct Room {
    explicit Room(const char* disaster) : room(GameResources::Game::Ultra) {
        bot = room.Join("Bot 1", BotSkill::kExpert, 3).brain;
        idle = room.Join("Idle", std::nullopt, 4).ctx;
        room.PlayInTurn({disaster});
    }
    bs::Context& ctx() { return bot->Ctx(); }
    // Runs until the bot has built all it meant to for the announced disaster.
    bool RunUntilSheltered() {
        return room.RunUntil([&] { return !bot->disaster().empty() && bot->goal() == BotBrain::Goal::Hold; },
                             90.0);
    }
    BotRoom room;
    BotBrain* bot = nullptr;
    bs::Context* idle = nullptr;
};

TEST(BotBrain, BuildsAClosedHutAroundItselfInTheAcidRainBuildPhase) {
    Room r("DAcidRain");
    ASSERT_TRUE(r.RunUntilSheltered());
    EXPECT_EQ(r.bot->disaster(), "Acid Rain");
    EXPECT_EQ(r.bot->shelter(), Shelter::Hut);
    ASSERT_TRUE(BuildPhase(r.ctx())) << "the hut was not done before the rain";
    EXPECT_TRUE(r.ctx().FindObjectsOfType<Dialog>().empty()) << "the announcement is still open";

    const glm::vec3 feet = FeetOf(r.ctx());
    EXPECT_GT(glm::length(glm::vec2(feet.x, feet.z)), 10.0f) << "still in the waiting area";
    const glm::vec3 chest = feet + glm::vec3(0, 1.5f, 0);
    for (int i = 0; i < 16; ++i) {  // every side, corners included
        const float a = glm::radians(22.5f * static_cast<float>(i));
        EXPECT_TRUE(BlockedTowards(r.ctx(), chest, glm::vec3(std::sin(a), 0, std::cos(a)), 3.5f))
            << "open towards " << 22.5f * static_cast<float>(i) << " degrees";
    }
    EXPECT_TRUE(BlockedTowards(r.ctx(), chest, glm::vec3(0, 1, 0), 5.0f)) << "no roof";

    // The rain then finds the bot under its roof and the idle player in the open.
    ASSERT_TRUE(r.room.RunStages(1, 200.0));
    EXPECT_EQ(r.room.stages()[0].survivors, std::vector<std::string>{"Bot 1"});
}

TEST(BotBrain, StandsOnAPillarAboveTheWaterAndRunsFarFromTheHole) {
    struct Case {
        const char* disaster;
        Shelter shelter;
    };
    for (const Case& c : {Case{"DFlood", Shelter::Tower}, Case{"DTsunami", Shelter::Tower},
                          Case{"DBlackhole", Shelter::Distance}}) {
        SCOPED_TRACE(c.disaster);
        Room r(c.disaster);
        ASSERT_TRUE(r.RunUntilSheltered());
        EXPECT_EQ(r.bot->shelter(), c.shelter);
        // Holding its place until the hazard comes.
        ASSERT_TRUE(r.room.RunUntil([&] { return !BuildPhase(r.ctx()); }, 60.0));
        const glm::vec3 feet = FeetOf(r.ctx());
        if (c.shelter == Shelter::Tower) {
            EXPECT_GT(feet.y, 7.9f);
            bs::RaycastHit hit;
            ASSERT_TRUE(
                bs::PhysicsWorld::Of(r.ctx())->Raycast(feet + glm::vec3(0, 0.5f, 0), {0, -1, 0}, hit, 1.0f));
            EXPECT_TRUE(hit.object()->CompareTag("Prop") ||
                        (hit.rigidbody() && hit.rigidbody()->object().CompareTag("Prop")));
        } else {
            const glm::vec3 hole = r.ctx().Find("BlackHole")->transform().Position();
            EXPECT_GT(glm::length(feet - hole), 6.0f * 15.0f + 5.0f) << "within reach of the pull";
        }
        ASSERT_TRUE(r.room.RunStages(1, 200.0));
        if (c.shelter == Shelter::Tower) {
            EXPECT_EQ(r.room.stages()[0].survivors, std::vector<std::string>{"Bot 1"});
        }
    }
}

}  // namespace
