/*
 * Drives an engine context frame by frame and compares the component hooks that ran, and their
 * order, with expected lists. Recorder appends one line per hook to a journal owned by the fixture
 * and reached through a global pointer. Take() hands over the lines and empties the journal, so a
 * comparison covers just what happened since the previous Take(). Further components destroy
 * objects mid-frame, wait in a routine, or serve to compare the listed lookup with a full walk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

using bs::Context;
using bs::GameObject;

namespace {

// A global, because AddComponent builds the Recorder and can run its first hooks before the test
// holds a pointer to it.
std::vector<std::string>* gJournal = nullptr;

// Writes every hook it gets to the journal, tagged with its label.
class Recorder : public bs::Component {
public:
    std::string label = "r";
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnFrame() override { Note("frame"); }
    void OnPhysicsStep() override { Note("step"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* what) {
        // The fixture's journal is destroyed before ctx, as members go in reverse order of
        // declaration. TearDown has nulled the pointer by then, so a hook running while the
        // context goes down writes nothing instead of touching a dead vector.
        if (gJournal) gJournal->push_back(label + ":" + what);
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { gJournal = &journal; }
    void TearDown() override { gJournal = nullptr; }
    // On an active object the create and enable lines still carry the default "r", since the label
    // is assigned afterwards. On an inactive one those hooks come later and carry the given label.
    Recorder* Add(GameObject* o, const std::string& label) {
        auto* r = o->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
    std::vector<std::string> Take() {
        auto out = journal;
        journal.clear();
        return out;
    }
    Context ctx{bs::ContextOptions{"test", "", 1}};
    std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

TEST_F(EngineTest, CallbacksRunInLifecycleOrder) {
    GameObject* o = ctx.CreateObject("o");
    auto* r = o->AddComponent<Recorder>();  // callbacks run at once, before the label is set
    EXPECT_EQ(Take(), (Lines{"r:create", "r:enable"}));
    r->label = "a";
    ctx.Frame(0.02f);
    EXPECT_EQ(Take(), (Lines{"a:start", "a:step", "a:frame"}));
    ctx.Frame(0.01f);  // less than a fixed step: no step this frame
    EXPECT_EQ(Take(), (Lines{"a:frame"}));
    ctx.Destroy(o);
    EXPECT_TRUE(Take().empty());  // deferred to the end of the frame
    // The two 0.01 s frames add up to the 0.02 s that ran a step earlier, yet neither step nor
    // frame is expected: a destroyed object gets just its end callbacks.
    ctx.Frame(0.01f);
    EXPECT_EQ(Take(), (Lines{"a:disable", "a:destroy"}));
}

TEST_F(EngineTest, InactiveObjectsDeferCreationUntilFirstActivation) {
    GameObject* parent = ctx.CreateObject("parent");
    GameObject* child = ctx.CreateObject("child", parent);
    // Only the parent is switched off. The child's own flag is untouched, so this covers
    // inactivity inherited through the hierarchy.
    parent->SetActive(false);
    Add(child, "c");
    Take();  // the label is set after AddComponent; only this fixture's labels count
    ctx.Frame(0.02f);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->ActiveInHierarchy());

    parent->SetActive(true);
    // Create and enable run inside SetActive, with no frame in between, while start waits for the
    // next frame.
    EXPECT_EQ(Take(), (Lines{"c:create", "c:enable"}));
    ctx.Frame(0.02f);
    EXPECT_EQ(Take(), (Lines{"c:start", "c:step", "c:frame"}));

    parent->SetActive(false);
    parent->SetActive(true);
    // A frame of zero length still runs the frame hook but brings no fixed step, which keeps
    // "c:step" out of the list.
    ctx.Frame(0.0f);
    // Reactivation enables again, but creation and start happen once.
    EXPECT_EQ(Take(), (Lines{"c:disable", "c:enable", "c:frame"}));
}

// Destroys a target object from inside its own frame callback.
class Destroyer : public bs::Component {
public:
    GameObject* victim = nullptr;
    int frames = 0;
    void OnFrame() override {
        ++frames;
        Ctx().Destroy(victim);
        // Removal waits for the end of the frame, so this method can still return on a live
        // component.
        Ctx().Destroy(&object());
    }
};

TEST_F(EngineTest, DestructionDuringACallbackStopsFurtherCallbacksAndHandlesGoMissing) {
    GameObject* a = ctx.CreateObject("a");
    // Created after a, so the Destroyer's frame callback comes before b's. Start hooks have all
    // run by then, which is why b:start appears but b:frame doesn't.
    GameObject* b = ctx.CreateObject("b");
    auto* d = a->AddComponent<Destroyer>();
    d->victim = b;
    auto* rb = Add(b, "b");
    bs::Ref<GameObject> refA(a);
    bs::Ref<Recorder> refB(rb);
    Take();
    ctx.Frame(0.0f);
    // b was destroyed before its frame callback ran: after that it only gets its end callbacks.
    EXPECT_EQ(Take(), (Lines{"b:start", "b:disable", "b:destroy"}));
    EXPECT_TRUE(refA.Missing());
    EXPECT_TRUE(refB.Missing());
    EXPECT_EQ(refB.Get(), nullptr);
    EXPECT_EQ(ctx.Find("a"), nullptr);
    ctx.Frame(0.0f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(EngineTest, DestroyedObjectsVanishFromSearchesAtOnce) {
    GameObject* a = ctx.CreateObject("a");
    a->AddComponent<Recorder>();
    // No frame runs before the lookups: the end callbacks are deferred, but the object is hidden
    // from searches immediately.
    ctx.Destroy(a);
    EXPECT_EQ(ctx.Find("a"), nullptr);
    EXPECT_EQ(ctx.FindObjectOfType<Recorder>(), nullptr);
}

class Waiter : public bs::Component {
public:
    std::vector<double> wakes;
    void OnStart() override { StartRoutine(Run()); }
    // The loop has no exit of its own. It ends from outside, when the object that runs it is
    // deactivated.
    bs::Routine Run() {
        for (;;) {
            co_await bs::Wait(1.0);
            wakes.push_back(Ctx().time().Now());
        }
    }
};

TEST_F(EngineTest, RoutinesWaitInGameTimeAndEndWithTheirObject) {
    GameObject* o = ctx.CreateObject("o");
    auto* w = o->AddComponent<Waiter>();
    ctx.time().SetTimeScale(2.0f);
    // Two wakes, not three: the first wait starts counting only once OnStart has run in a frame,
    // so the third isn't due within the 3 s.
    ctx.RunFor(3.0);  // three seconds of game time take 1.5 s of frames
    EXPECT_EQ(w->wakes.size(), 2u);
    EXPECT_GT(ctx.routines().Count(), 0u);
    // Deactivation drops the routine at once, without a frame, and the 5 s that follow add no
    // wakes.
    o->SetActive(false);
    EXPECT_EQ(ctx.routines().Count(), 0u);
    ctx.RunFor(5.0);
    EXPECT_EQ(w->wakes.size(), 2u);
}

TEST_F(EngineTest, ReparentingKeepsTheWorldPoseWhenAsked) {
    GameObject* p = ctx.CreateObject("p");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetEulerAngles({0, 90, 0});
    GameObject* c = ctx.CreateObject("c");
    c->transform().SetPosition({10, 0, 5});
    // The child sits 5 in front of the parent along world z. Under the parent's 90 degree yaw that
    // offset becomes about (-5, 0, 0) in local terms, and the world position must come out
    // unchanged.
    c->transform().SetParent(&p->transform(), true);
    glm::vec3 w = c->transform().Position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);
    // Without a parent, world and local position are the same values, so they're compared exactly
    // rather than within a tolerance.
    c->transform().SetParent(nullptr, false);
    glm::vec3 local = c->transform().Position();
    glm::vec3 expectedLocal = c->transform().LocalPosition();
    EXPECT_EQ(local, expectedLocal);
    // +90 degrees of yaw turns forward (+z) to the right (+x).
    glm::vec3 f = p->transform().Forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

struct Counter {
    int value = 0;
};

TEST(ContextTest, TwoContextsShareNoObjectsOrStatics) {
    Context a(bs::ContextOptions{"a", "", 1});
    Context b(bs::ContextOptions{"b", "", 1});
    a.CreateObject("only-in-a");
    // Global() returns a reference to the context's own Counter, so the 5 written here must leave
    // b's at its initial 0.
    a.Global<Counter>().value = 5;
    EXPECT_EQ(b.Find("only-in-a"), nullptr);
    EXPECT_EQ(b.Global<Counter>().value, 0);
    // Shows that the lookup works at all, so the null from b means separation and not a failing
    // search.
    EXPECT_NE(a.Find("only-in-a"), nullptr);
}

}  // namespace

namespace {
class Beacon : public bs::Component {};
BS_COMPONENT(Beacon, [](bs::TypeBuilder<Beacon>& t) { t.Listed(); });
}  // namespace

// The listed lookup must agree with a walk over every object at every turn of an object's life,
// in the same order, or per-frame users (joysticks, listeners, tags) act on stale or missing parts.
TEST_F(EngineTest, ListedLookupAgreesWithAWalkOverEveryObject) {
    // The reference result: every Beacon found, less those that are disabled or on an inactive
    // object, in the order of the search.
    auto walk = [&] {
        std::vector<Beacon*> out;
        for (Beacon* b : ctx.FindObjectsOfType<Beacon>())
            if (b->IsActiveAndEnabled()) out.push_back(b);
        return out;
    };
    GameObject* parent = ctx.CreateObject("parent");
    GameObject* a = ctx.CreateObject("a", parent);
    GameObject* b = ctx.CreateObject("b");
    // Switched off before its Beacon is added, so the first count leaves it out. Once activated it
    // must take the place the walk gives it, although it became active last.
    b->SetActive(false);
    GameObject* c = ctx.CreateObject("c");
    Beacon* ca = a->AddComponent<Beacon>();
    b->AddComponent<Beacon>();
    Beacon* cc = c->AddComponent<Beacon>();
    Beacon* cc2 = c->AddComponent<Beacon>();
    struct Step {
        const char* what;
        std::function<void()> act;
        size_t expected;
    };
    // The steps build on each other and can't be reordered. Of four beacons, b's is off at first,
    // giving 3; activating b gives 4, switching off the parent hides a's and gives 3, and so on
    // down to 2.
    const std::vector<Step> steps = {
        {"created", [] {}, 3},
        {"later object activated first in line", [&] { b->SetActive(true); }, 4},
        {"parent deactivated", [&] { parent->SetActive(false); }, 3},
        {"component disabled", [&] { cc->SetEnabled(false); }, 2},
        {"re-enabled keeps its place", [&] { cc->SetEnabled(true); }, 3},
        {"parent back", [&] { parent->SetActive(true); }, 4},
        {"destroyed goes at once", [&] { ctx.Destroy(b); }, 3},
        {"after the frame", [&] { ctx.Frame(0.02f); }, 3},
        {"one component destroyed",
         [&] {
             ctx.Destroy(cc2);
             ctx.Frame(0.02f);
         },
         2},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(ctx.FindListed<Beacon>(), walk()) << s.what;
        EXPECT_EQ(ctx.FindListed<Beacon>().size(), s.expected) << s.what;
    }
    EXPECT_EQ(ctx.FindListed<Beacon>(), (std::vector<Beacon*>{ca, cc}));
}
