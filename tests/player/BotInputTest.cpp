/*
 * Runs a bot for 1200 frames, 20 simulated seconds, and checks what it does to the character:
 * distance from the start, jump presses and frames with the walk parameter up. The limits are
 * loose lower bounds, so its exact route doesn't matter.
 */
#include "PlayerFixture.h"
#include "platform/engine/Animator.h"
#include "player/BotInput.h"
#include "player/PlayerController.h"

namespace {

class BotInputTest : public PlayerTest {};

TEST_F(BotInputTest, ABotWalksTurnsAndJumpsThroughThePlayersOwnControls) {
    Start();
    BotInput* bot = BotInput::Attach(ctx);
    ASSERT_TRUE(bot->object().SurvivesLoads());
    const glm::vec3 start = Character()->transform().Position();
    int jumps = 0, walkingFrames = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        Frames(1);
        jumps += ctx.input().GetButton("Jump") ? 1 : 0;  // held for one frame per jump
        walkingFrames += Character()->GetComponent<bs::Animator>()->GetFloat("Speed_f") > 0 ? 1 : 0;
    }
    EXPECT_GT(glm::length(Character()->transform().Position() - start), 5.0f);
    EXPECT_GT(jumps, 0);
    EXPECT_GT(walkingFrames, 60 * 5);
}

}  // namespace
