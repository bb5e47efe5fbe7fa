/*
 * Checks the components that remove or deactivate their own object. Adding one has no visible
 * effect until a frame runs, so each test looks at the object both before and after stepping the
 * context.
 */
#include <gtest/gtest.h>

#include "disasters/DestroyAfter.h"
#include "disasters/DestroyLocally.h"
#include "disasters/DisableLocally.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class LifetimeTest : public ::testing::Test {
protected:
    // How many frames the object lived through; 0 if it outlived the limit.
    int FramesUntilGone(bs::GameObject* o, int limit) {
        bs::Ref<bs::GameObject> ref(o);
        for (int frame = 1; frame <= limit; ++frame) {
            ctx.Frame(kFrame);
            if (ref.Missing()) return frame;
        }
        return 0;
    }
    bs::Context ctx{bs::ContextOptions{"lifetime", "", 1}};
};

TEST_F(LifetimeTest, DestroyAfterWaitsItsTimeFromTheFirstFrame) {
    struct Case {
        float time;
        int frames;
    };
    // At 60 frames a second, 0.5 s is 30 frames and 1 s is 60.
    for (const Case& c : {Case{0.0f, 1}, Case{0.5f, 30}, Case{1.0f, 60}}) {
        SCOPED_TRACE(c.time);
        bs::GameObject* o = ctx.CreateObject("effect");
        o->AddComponent<DestroyAfter>()->time = c.time;
        EXPECT_NE(ctx.Find("effect"), nullptr) << "not before its first frame";
        EXPECT_NEAR(FramesUntilGone(o, 100), c.frames, 1);
    }
}

TEST_F(LifetimeTest, LocalRemovalAndDeactivationHappenInTheFirstFrame) {
    bs::GameObject* gone = ctx.CreateObject("gone");
    gone->AddComponent<DestroyLocally>();
    bs::GameObject* hidden = ctx.CreateObject("hidden");
    hidden->AddComponent<DisableLocally>();
    // Deactivation must leave the object in existence, which the Ref can confirm after the frame.
    bs::Ref<bs::GameObject> hiddenRef(hidden);
    EXPECT_TRUE(hidden->ActiveSelf());
    // This call stops after one frame, and that same frame is the one in which the hidden object
    // is switched off.
    EXPECT_EQ(FramesUntilGone(gone, 5), 1);
    EXPECT_FALSE(hiddenRef.Missing());
    EXPECT_FALSE(hidden->ActiveSelf());
}

}  // namespace
