/*
 * Steps follower components through fixed physics steps and checks where their objects end up,
 * when they are destroyed and how often the removal action runs. Each test gets a fresh fixture
 * with its own context, in which time passes only when a test calls ctx.Frame, directly or through
 * Steps and StepsUntilGone. A follower moves its object only after StartMoving, whereas the check
 * that destroys an object close to its target works without it. The two tests that loop over a
 * case table empty the context after each row, so that rows do not meet each other's objects.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/FollowObject.h"
#include "disasters/FollowVector.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

namespace {

class FollowerTest : public ::testing::Test {
protected:
    bs::GameObject* Object(const char* name, const glm::vec3& position) {
        bs::GameObject* o = ctx.CreateObject(name);
        o->transform().SetPosition(position);
        return o;
    }
    // The follower comes back unstarted, so a caller can still set flags before StartMoving. With
    // instanctly off it travels at the given speed instead of jumping to its target.
    FollowVector* Towards(bs::GameObject* o, const glm::vec3& target, float speed) {
        auto* f = o->AddComponent<FollowVector>();
        f->target = target;
        f->instanctly = false;
        f->speed = speed;
        return f;
    }
    // The physics step (counted from 1) at whose frame the object was destroyed; 0 if it still exists.
    int StepsUntilGone(bs::GameObject* o, int limit) {
        // The pointer dangles once a frame has destroyed the object, so the loop asks only the
        // Ref.
        bs::Ref<bs::GameObject> ref(o);
        for (int step = 1; step <= limit; ++step) {
            ctx.Frame(bs::Time::kFixedStep);
            if (ref.Missing()) return step;
        }
        return 0;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ctx.Frame(bs::Time::kFixedStep);
    }
    float X(bs::GameObject* o) const { return o->transform().Position().x; }

    bs::Context ctx{bs::ContextOptions{"motion", "", 1}};
};

TEST_F(FollowerTest, SpeedHundredCoversNinetyEightUnitsInJustUnderASecond) {
    bs::GameObject* destroyed = Object("destroyed", {0, 0, 0});
    auto* f = Towards(destroyed, {98, 0, 0}, 100);
    f->destroyObjectOnTargetOrDistance = true;
    f->StartMoving();
    // Same distance and speed, but without the destroy flag: this one has to stop at the point
    // instead of vanishing.
    bs::GameObject* held = Object("held", {0, 5, 0});
    Towards(held, {98, 5, 0}, 100)->StartMoving();

    // Two units a step; within distanceForDestroy (2) of the point after 48 steps.
    EXPECT_EQ(StepsUntilGone(destroyed, 60), 48);
    EXPECT_LT(48 * bs::Time::kFixedStep, 1.0f);
    // After 48 steps of 2 units the held object is at 96. One more step brings it to 98, and the
    // other 49 would carry it on to 196 if it did not stop.
    Steps(50);
    EXPECT_EQ(held->transform().Position(), glm::vec3(98, 5, 0)) << "never past the point, and held there";
}

TEST_F(FollowerTest, AnObjectAlreadyCloseEnoughIsDestroyedInTheFirstStepUnstarted) {
    struct Case {
        const char* name;
        bool follow;  // FollowObject, else FollowVector
        glm::vec3 offset;
        float distanceForDestroy;
        bool destroyFlag;
        bool destroyed;
    };
    // The two rows with zero distance pin the comparison as inclusive: 0 against a limit of 0
    // destroys, 0.001 against 0 does not.
    const Case cases[] = {
        {"object, within distance", true, {1.5f, 0, 0}, 2.0f, true, true},
        {"vector, within distance", false, {0, 1.9f, 0}, 2.0f, true, true},
        {"vector, exactly there, zero distance", false, {0, 0, 0}, 0.0f, true, true},
        {"vector, a hair away, zero distance", false, {0, 0.001f, 0}, 0.0f, true, false},
        {"object, flag off", true, {0.5f, 0, 0}, 2.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 goal{10, 0, 0};
        bs::GameObject* target = Object("target", goal);
        bs::GameObject* mover = Object("mover", goal + c.offset);
        // The base pointer lets the distance and the flag be set once for both kinds; only the
        // target differs in type.
        Follower* f = nullptr;
        if (c.follow) {
            auto* fo = mover->AddComponent<FollowObject>();
            fo->target = bs::Ref<bs::GameObject>(target);
            f = fo;
        } else {
            auto* fv = mover->AddComponent<FollowVector>();
            fv->target = goal;
            f = fv;
        }
        f->distanceForDestroy = c.distanceForDestroy;
        f->destroyObjectOnTargetOrDistance = c.destroyFlag;
        // The limit of 3 gives a surviving object three chances to vanish, while one that should
        // go must do so in step 1.
        EXPECT_EQ(StepsUntilGone(mover, 3), c.destroyed ? 1 : 0);
        if (!c.destroyed) {
            EXPECT_EQ(mover->transform().Position(), goal + c.offset) << "not started: not moved";
        }
        for (bs::GameObject* root : ctx.Roots()) ctx.Destroy(root);
        // Destruction takes effect at the end of a frame, so a frame of zero length clears the row
        // without adding time.
        ctx.Frame(0);
    }
}

TEST_F(FollowerTest, TwoFollowersOnOneObjectAddUp) {
    bs::GameObject* ufo = Object("ufo", {0, 0, 0});
    // The target is far enough that neither follower arrives: each adds 10 units in the second, 20
    // together. If one overwrote the other's movement, the result would be 10.
    Towards(ufo, {1000, 0, 0}, 10)->StartMoving();
    Towards(ufo, {1000, 0, 0}, 10)->StartMoving();
    Steps(50);  // one second
    EXPECT_NEAR(X(ufo), 20.0f, 1e-3);
}

TEST_F(FollowerTest, AnInstantFollowerRidesItsTargetAndLetsGoWhenItIsGone) {
    bs::GameObject* hole = Object("hole", {0, 10, 0});
    bs::GameObject* block = Object("block", {5, 0, 0});
    auto* f = block->AddComponent<FollowObject>();
    f->target = bs::Ref<bs::GameObject>(hole);
    int removed = 0;
    f->actionOnRemoval = [&] { ++removed; };
    ctx.Frame(bs::Time::kFixedStep);
    EXPECT_EQ(block->transform().Position(), glm::vec3(5, 0, 0)) << "not started yet";
    f->StartMoving();
    for (float x : {1.0f, 2.0f, 3.0f}) {
        hole->transform().SetPosition({x, 10, 0});
        ctx.Frame(bs::Time::kFixedStep);
        EXPECT_EQ(block->transform().Position(), glm::vec3(x, 10, 0));
    }
    // Taken while the follower still exists, since f itself must not be used after it removes
    // itself.
    bs::Ref<FollowObject> ref(f);
    ctx.Destroy(hole);
    ctx.Frame(bs::Time::kFixedStep);  // the hole goes at the end of this frame
    ctx.Frame(bs::Time::kFixedStep);  // the follower finds it gone and removes itself
    EXPECT_TRUE(ref.Missing());
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(block->transform().Position(), glm::vec3(3, 10, 0)) << "left where it was";
    // Only the component goes; the object that carried it stays in the scene.
    EXPECT_NE(ctx.Find("block"), nullptr);
}

TEST_F(FollowerTest, TheRemovalActionRunsOnEveryKindOfDestruction) {
    struct Case {
        const char* name;
        std::function<void(bs::Context&, FollowVector&)> end;
        int runs;
    };
    const Case cases[] = {
        {"component removed", [](bs::Context& ctx, FollowVector& f) { ctx.Destroy(&f); }, 1},
        {"object destroyed", [](bs::Context& ctx, FollowVector& f) { ctx.Destroy(&f.object()); }, 1},
        {"arrived with the destroy flag",
         [](bs::Context&, FollowVector& f) {
             f.destroyObjectOnTargetOrDistance = true;
             f.StartMoving();
         },
         1},
        {"action cleared first",
         [](bs::Context& ctx, FollowVector& f) {
             f.actionOnRemoval = [] {};
             ctx.Destroy(&f.object());
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bs::GameObject* coin = Object("coin", {0, 0, 0});
        auto* f = coin->AddComponent<FollowVector>();
        f->target = {0, 0, 3};
        int runs = 0;
        // The action refers to a local of this loop body, so the follower has to be gone before
        // the row ends. The clean-up below sees to that.
        f->actionOnRemoval = [&] { ++runs; };
        ctx.Frame(bs::Time::kFixedStep);
        EXPECT_EQ(runs, 0);
        c.end(ctx, *f);
        Steps(10);
        EXPECT_EQ(runs, c.runs);
        // In the first row the coin outlives its follower and is destroyed only here, which must
        // not run the action again.
        for (bs::GameObject* root : ctx.Roots()) ctx.Destroy(root);
        ctx.Frame(0);
        EXPECT_EQ(runs, c.runs) << "never twice";
    }
}

}  // namespace
