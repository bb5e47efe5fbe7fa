// Bots playing a prop hunt round on the in-process server with the whole
// gameplay scene: the props hide and keep still, the hunters leave their room
// when the door opens, search the map among its own barrels and crates, and
// shoot a prop down, without ever shooting one another.

#include <gtest/gtest.h>

#include <map>

#include <glm/glm.hpp>

#include "BotRoom.h"
#include "bots/BotBrain.h"
#include "core/GameResources.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "modes/MPropController.h"
#include "modes/MPropHunter.h"
#include "platform/engine/Log.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "player/WeaponManager.h"

using Norrin::GameModes::MPropController;
using Norrin::GameModes::MPropHunter;

namespace {

bs::GameObject* BodyOf(bs::Context& ctx) {
    return PlayerController::GetPlayerController(ctx)->CharacterObject();
}

TEST(BotPropHunt, HuntersLeaveTheirRoomAndShootAHiddenPropWhileThePropsKeepStill) {
    BotRoom room(GameResources::Game::PropHunt, "prophunt");
    const int levels[] = {BotSkill::kExpert, BotSkill::kAverage, BotSkill::kNovice, BotSkill::kAverage};
    std::map<bs::Context*, std::vector<std::string>> banners;
    for (int i = 0; i < 4; ++i) {
        BotRoom::Player& p =
            room.Join("Bot " + std::to_string(i + 1), levels[i], 21 + static_cast<uint64_t>(i));
        bs::Context* c = p.ctx;
        c->log().AddListener([&banners, c](bs::LogLevel, const std::string& line) {
            if (line.rfind("banner: ", 0) == 0) banners[c].push_back(line.substr(8));
        });
    }
    bs::Context& host = *room.players().front()->ctx;
    auto* hunt = host.FindObjectOfType<MPropHunter>();
    ASSERT_NE(hunt, nullptr);
    auto has = [&](bs::Context* c, const std::string& banner) {
        const auto& b = banners[c];
        return std::find(b.begin(), b.end(), banner) != b.end();
    };
    // The hunt starts by itself; the door opens after the countdown.
    ASSERT_TRUE(room.RunUntil([&] { return hunt->Started(); }, MPropHunter::kAutoStartSeconds + 5));
    ASSERT_TRUE(room.RunUntil([&] { return !hunt->hunterPlayers.empty(); }, 20));
    std::vector<bs::Context*> props, hunters;
    for (auto& p : room.players()) (has(p->ctx, "You are a Prop") ? props : hunters).push_back(p->ctx);
    ASSERT_EQ(props.size(), 2u);
    ASSERT_EQ(hunters.size(), 2u);

    // Ten seconds on, the hunters are out of their room and the props have found their places.
    room.RunUntil([] { return false; }, 10);
    const glm::vec3 huntersRoom = hunt->hunterSpawn->transform().Position();
    for (bs::Context* h : hunters) {
        const glm::vec3 at = BodyOf(*h)->transform().Position();
        EXPECT_GT(glm::length(glm::vec2(at.x - huntersRoom.x, at.z - huntersRoom.z)), 6.0f) << h->Name();
    }
    std::map<bs::Context*, glm::vec3> hidingAt;
    for (bs::Context* p : props) {
        const bs::GameObject* body = BodyOf(*p);
        ASSERT_TRUE(body && body->GetComponent<WeaponManager>() == nullptr) << p->Name() << " is no prop";
        hidingAt[p] = body->transform().Position();
    }

    // Before the clock runs out a hunter has shot a prop down; a prop that is still in
    // the game has not moved from its place.
    bool caught = false;
    ASSERT_TRUE(room.RunUntil(
        [&] {
            for (bs::Context* p : props) {
                const bs::GameObject* body = BodyOf(*p);
                if (!body || body->GetComponent<PlayerStatus>()->isDead) {
                    caught = true;
                    continue;
                }
                EXPECT_LT(glm::distance(body->transform().Position(), hidingAt[p]), 0.3f)
                    << p->Name() << " moved";
            }
            return caught || hunt->Finished();
        },
        hunt->modeDuration + 2));
    EXPECT_TRUE(caught) << "no prop was found in the round";
    room.RunUntil([] { return false; }, 1);
    EXPECT_TRUE(std::any_of(props.begin(), props.end(), [&](bs::Context* p) { return has(p, "You die"); }));
    for (bs::Context* h : hunters) {
        EXPECT_FALSE(has(h, "You die")) << h->Name();
        const PlayerStatus* status = BodyOf(*h)->GetComponent<PlayerStatus>();
        EXPECT_EQ(status->health.Get(), status->maxHealth) << h->Name() << " was shot";
    }
}

}  // namespace
