// One physics step of a busy match: placed blocks, falling loose blocks,
// players walking, moving hazard volumes and the casts of aim and weapons.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr int kResting = 500;
constexpr int kFalling = 100;
constexpr int kMovers = 4;
constexpr int kTriggers = 50;
constexpr int kRays = 100;

struct Match {
    // Declared before `world`, which is created from it: members are initialised in this order.
    bs::Context ctx{bs::ContextOptions{"bench", "", 7}};
    bs::PhysicsWorld& world = bs::AddPhysicsWorld(ctx);
    std::vector<bs::Rigidbody*> falling;
    std::vector<bs::CharacterController*> movers;
    std::vector<bs::GameObject*> hazards;
    // Selects the block to throw and sets the phase of the movers and hazards.
    int step = 0;

    bs::GameObject* Block(const glm::vec3& at) {
        bs::GameObject* o = ctx.CreateObject("block");
        o->transform().SetPosition(at);
        o->AddComponent<bs::BoxCollider>();
        return o;
    }

    Match() {
        ctx.CreateObject("ground")->AddComponent<bs::PlaneCollider>();
        // Five walls, 25 blocks wide and four high. Block 137 has column 12, row 1 and wall 1,
        // which puts it at x = -1, y = 1.5, z = -9.
        for (int i = 0; i < kResting; ++i)  // placed blocks: kinematic, in walls of four
            Block({static_cast<float>(i % 25) * 2 - 25, 0.5f + static_cast<float>((i / 25) % 4),
                   static_cast<float>(i / 100) * 6 - 15})
                ->AddComponent<bs::Rigidbody>()
                ->isKinematic = true;
        for (int i = 0; i < kFalling; ++i)
            falling.push_back(Block(DropPoint(i))->AddComponent<bs::Rigidbody>());
        for (int i = 0; i < kMovers; ++i) {
            bs::GameObject* o = ctx.CreateObject("player");
            o->transform().SetPosition({static_cast<float>(i) * 3 - 6, 0, 12});
            auto* cc = o->AddComponent<bs::CharacterController>();
            // Half the height, so the controller's lower end is at the object's origin, on the
            // ground.
            cc->center = {0, 1.5f, 0};
            cc->height = 3;
            movers.push_back(cc);
        }
        for (int i = 0; i < kTriggers; ++i) {
            // The hazards all start at one point, and the first Step spreads them out before it
            // advances the frame.
            bs::GameObject* o = Block({0, 1, 0});
            o->GetComponent<bs::BoxCollider>()->isTrigger = true;
            hazards.push_back(o);
        }
        // Must come last, since Step uses all three lists. In 200 steps each of the 100 loose
        // blocks is thrown twice.
        for (int i = 0; i < 200; ++i) Step();  // past the first landings
    }

    // Heights cycle from 15 to 24 so that neighbouring blocks land at different times. The braces
    // fix the order of the random draws, x before z.
    glm::vec3 DropPoint(int i) {
        return {ctx.random().Range(-20.0f, 20.0f), 15.0f + static_cast<float>(i % 10),
                ctx.random().Range(-15.0f, 10.0f)};
    }

    void Step() {
        // Loose blocks are thrown back up in turn, so some always fall and some always land.
        bs::Rigidbody* again = falling[static_cast<size_t>(step % kFalling)];
        again->transform().SetPosition(DropPoint(step));
        // Without this the block would start its new fall with the speed of the last one.
        again->SetVelocity(glm::vec3(0));
        const float t = step * 0.02f;
        for (int i = 0; i < kMovers; ++i) {
            // The movers are one radian apart. The heading turns 0.02 radians a step at 0.1 units
            // a step, so an unhindered path is a circle of radius about 5. The downward part keeps
            // them pressed to the ground.
            const float a = t + static_cast<float>(i);
            movers[static_cast<size_t>(i)]->Move({std::cos(a) * 0.1f, -0.1f, std::sin(a) * 0.1f});
        }
        for (int i = 0; i < kTriggers; ++i) {
            const float fi = static_cast<float>(i);
            // Each hazard sweeps x between -20 and 20 in its own lane, with z from -15 to 14.4 and
            // heights of 1 to 3.
            hazards[static_cast<size_t>(i)]->transform().SetPosition(
                {std::sin(t + fi) * 20, 1.0f + static_cast<float>(i % 3), fi * 0.6f - 15});
        }
        bs::RaycastHit hit;
        for (int i = 0; i < kRays; ++i) {
            // A ten by ten grid at height 20: ray 37 starts at x = 8, z = -6. The slanted
            // direction shifts a ray by 2 in x on its way to the ground, well within the length of
            // 50.
            const glm::vec3 from{static_cast<float>(i % 10) * 4 - 20, 20,
                                 static_cast<float>(i / 10) * 3 - 15};
            benchmark::DoNotOptimize(world.Raycast(from, {0.1f, -1, 0}, hit, 50, -5));
        }
        ctx.Frame(bs::Time::kFixedStep);
        ++step;
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    // Building the scene and settling it happen outside the timed loop. Each iteration then
    // continues from the state the previous one left.
    Match match;
    for (auto _ : state) match.Step();
    // These numbers are written out by hand and must follow the constants above when those change.
    state.SetLabel("500 resting, 100 falling, 4 movers, 50 triggers, 100 rays");
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
