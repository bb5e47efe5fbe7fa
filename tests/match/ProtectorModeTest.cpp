// The Protector mode on the real gameplay scene, with two and three clients in
// one room: the mode's own preparation clocks, building through the hazard,
// the next disaster without a survivors list, the protected object on every
// client, a banner at each disaster's end saying whether the cube held, and a
// loss that starts the match over exactly once at the stage it reached.

#include "ModeRoom.h"
#include "building/Prop.h"
#include "modes/GMProtection.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/RawImage.h"

namespace {

constexpr int kProtector = GameResources::Game::Protector;

bs::GameObject* ProtectedObject(MatchView& v) {
    GMProtection* mode = GMProtection::GetGMProtection(v.ctx());
    bs::net::NetworkIdentity* id = mode ? mode->protectingObject.Get() : nullptr;
    return id ? &id->object() : nullptr;
}

Prop& ProtectedProp(MatchView& v) {
    bs::GameObject* o = ProtectedObject(v);
    if (!o || !o->GetComponent<Prop>()) throw std::runtime_error("no protected object on " + v.ctx().Name());
    return *o->GetComponent<Prop>();
}

class ProtectorModeTest : public ModeRoomTest {
protected:
    // The game time at which the nth dialog of that title was first shown on a client.
    double WhenShown(MatchView& v, const std::string& title, size_t nth, double timeout = 80) {
        EXPECT_TRUE(RunUntil([&] { return CountTitled(v.dialogsShown, title) >= nth; }, timeout))
            << title << " #" << nth << " on " << v.ctx().Name();
        return v.ctx().time().Now();
    }
};

TEST_F(ProtectorModeTest, DisastersFollowOneAnotherWithBuildingAllowedAndNoSurvivorsList) {
    MatchView& ann = Enter("Ann", kProtector);
    MatchView& bob = Enter("Bob", kProtector);
    for (MatchView* v : {&ann, &bob}) {
        ASSERT_NE(ProtectedObject(*v), nullptr);
        EXPECT_TRUE(ProtectedObject(*v)->ActiveInHierarchy()) << v->ctx().Name();
    }

    // Two clocks of the mode's own, then the disaster at once: no 5-to-0 announcement.
    std::vector<Recorded> clocks = Record(
        {&ann, &bob}, 30, [&] { world.Step(); },
        [&] { return CountTitled(bob.dialogsShown, "Next Disaster") > 0; });
    const std::vector<std::string> ten = {"00:10", "00:09", "00:08", "00:07", "00:06",
                                          "00:05", "00:04", "00:03", "00:02", "00:01"};
    std::vector<std::string> twice = ten;
    twice.insert(twice.end(), ten.begin(), ten.end());
    const double first = ann.ctx().time().Now();
    for (size_t i = 0; i < 2; ++i) {
        MatchView& v = *views[i];
        SCOPED_TRACE(v.ctx().Name());
        EXPECT_EQ(clocks[i].times, twice);
        EXPECT_EQ(v.bannersShown, (std::vector<std::string>{"Protect the cube", "Triggering new disaster"}));
        EXPECT_EQ(v.StageText(), "Stage: 1");
        v.bannersShown.clear();
    }

    // The hazard phase leaves building allowed on every client.
    ASSERT_TRUE(RunUntil([&] { return ann.Manager().screenColorRawImage->color.a > 0; }, 25));
    world.Run(1);
    for (MatchView* v : {&ann, &bob}) {
        EXPECT_TRUE(v->Manager().canBuild) << v->ctx().Name();
        EXPECT_TRUE(v->Manager().canSpawnProp) << v->ctx().Name();
    }

    // The end of the disaster says the cube held, then the next preparation's banner follows;
    // its clock runs from the end, so the next disaster comes 11 s after it.
    ASSERT_TRUE(RunUntil([&] { return Count(bob.bannersShown, "The cube held") == 1; }, 25));
    const double ended = bob.ctx().time().Now();
    EXPECT_NEAR(ended - first, 42, 0.1) << "the build and the hazard clock of 0:20 each, nothing between";
    ASSERT_TRUE(RunUntil([&] { return Count(bob.bannersShown, "Triggering new disaster") == 1; }, 5));
    EXPECT_NEAR(bob.ctx().time().Now() - ended, GMProtection::kResultSeconds, 0.1);
    EXPECT_NEAR(WhenShown(bob, "Next Disaster", 2) - ended, 11, 0.1);
    world.Step();
    for (MatchView* v : {&ann, &bob}) {
        SCOPED_TRACE(v->ctx().Name());
        EXPECT_EQ(CountTitled(v->dialogsShown, "Survivors"), 0u);
        EXPECT_EQ(CountTitled(v->dialogsShown, "Info"), 0u);
        EXPECT_EQ(v->StageText(), "Stage: 2");
        EXPECT_TRUE(v->Manager().canBuild);
        EXPECT_FALSE(v->Manager().walls->ActiveSelf());
    }

    // A player who joins now has the object too: its own controller switched it on.
    MatchView& cid = Enter("Cid", kProtector);
    world.Run(0.5);
    ASSERT_NE(ProtectedObject(cid), nullptr);
    EXPECT_TRUE(ProtectedObject(cid)->ActiveInHierarchy());
    EXPECT_EQ(cid.StageText(), "Stage: 2");
}

TEST_F(ProtectorModeTest, ADestroyedObjectStartsTheMatchOverOnce) {
    MatchView& ann = Enter("Ann", kProtector);
    MatchView& bob = Enter("Bob", kProtector);
    WhenShown(ann, "Next Disaster", 1);
    ASSERT_TRUE(RunUntil([&] { return ann.Manager().screenColorRawImage->color.a > 0; }, 25));
    world.Run(2);
    ASSERT_EQ(bob.StageText(), "Stage: 1");

    // Only the master's copy decides: Bob's copy running out changes nothing.
    ProtectedProp(bob).GeneralHealth(0);
    world.Run(0.5);
    EXPECT_EQ(CountTitled(ann.dialogsShown, "Info"), 0u);

    // Hazards keep hitting the exhausted object on the master: one loss all the same.
    Prop& cube = ProtectedProp(ann);
    bob.bannersShown.clear();
    const double lost = bob.ctx().time().Now();
    cube.GeneralHealth(0);
    cube.GeneralHealth(-50);
    world.Run(0.5);
    cube.GeneralHealth(cube.GeneralHealth() - cube.defaultGeneralHealth);
    world.Run(0.5);
    EXPECT_EQ(ProtectedProp(bob).GeneralHealth(), ProtectedProp(bob).defaultGeneralHealth) << "made whole";
    for (MatchView* v : {&ann, &bob}) {
        SCOPED_TRACE(v->ctx().Name());
        EXPECT_EQ(CountTitled(v->dialogsShown, "Info"), 1u);
        EXPECT_EQ(v->dialogsShown.back(), (Alert{"Info", "Object was destroyed..."}));
        EXPECT_FLOAT_EQ(v->Manager().screenColorRawImage->color.a, 0.0f)
            << "the running disaster was stopped";
        EXPECT_TRUE(ProtectedObject(*v)->ActiveInHierarchy());
    }

    // One preparation from "Protect the cube", the stage carried on (its rewards with it), and
    // nothing left of the stopped disaster: no second chain of countdowns.
    const double next = WhenShown(bob, "Next Disaster", 2);
    EXPECT_NEAR(next - lost, 22, 0.1) << "two clocks of 0:10";
    world.Step();
    EXPECT_EQ(bob.StageText(), "Stage: 2");
    for (MatchView* v : {&ann, &bob})
        EXPECT_EQ(ProtectedProp(*v).GeneralHealth(), ProtectedProp(*v).defaultGeneralHealth)
            << "whole for the new match on " << v->ctx().Name();
    world.Run(30);
    EXPECT_EQ(bob.bannersShown, (std::vector<std::string>{"The cube was lost", "Protect the cube",
                                                          "Triggering new disaster", "Build to escape"}));
    EXPECT_EQ(CountTitled(bob.dialogsShown, "Next Disaster"), 2u);
    EXPECT_EQ(CountTitled(bob.dialogsShown, "Survivors"), 0u);
}

TEST_F(ProtectorModeTest, InAnotherModeTheControllerStaysIdle) {
    MatchView& ann = Enter("Ann", GameResources::Game::Classic);
    Enter("Bob", GameResources::Game::Classic);
    WhenShown(ann, "Next Disaster", 1, 20);
    ASSERT_NE(ProtectedObject(ann), nullptr);
    EXPECT_FALSE(ProtectedObject(ann)->ActiveInHierarchy());
    EXPECT_EQ(Count(ann.bannersShown, "Protect the cube"), 0u);
}

}  // namespace
