/*
 * Drives a one-player HUD on a virtual clock and checks its stage text, information line and
 * disaster icon. The fixture constructor joins the room first, then builds the HUD and lets it
 * run, so a test body starts with a HUD that is already up. A test changes the state a widget
 * draws from, lets virtual time pass and reads the widget back by its scene path, so renaming an
 * object in the HUD breaks these lookups.
 */
#include <gtest/gtest.h>

#include <set>

#include "HudFixture.h"
#include "core/DisasterBehaviour.h"
#include "core/DisasterManager.h"
#include "core/MultiTag.h"
#include "core/RandomDisasterIcon.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"

namespace {

class HudWidgetsTest : public HudTest {
protected:
    HudWidgetsTest() {
        JoinRoom();
        BuildHud();
        Frames();
    }
    std::string Sprite() const { return At<bs::Image>("Canvas/DisasterIcon")->sprite; }
    std::string InfoLine() const { return At<bs::Text>("Canvas/InformationPanel/Text")->text; }
};

TEST_F(HudWidgetsTest, StageTextFollowsTheSharedStage) {
    DisasterBehaviour::stage(ctx) = 4;
    ctx.RunFor(0.25);
    EXPECT_EQ(At<bs::Text>("Canvas/Stage")->text, "Stage: 4");
    EXPECT_EQ(MultiTag::FindFirst(ctx, "Stage"), ctx.Find("Canvas/Stage"));
}

TEST_F(HudWidgetsTest, InformationLineCountsPlayersPropsAndDisasters) {
    ctx.RunFor(0.3);
    EXPECT_EQ(InfoLine(), "") << "no driver yet: the line stays as it was";
    EXPECT_GT(Logged("Couldn't set information panel.", bs::LogLevel::Debug), 0);

    auto* driver = ctx.CreateObject("DisasterManager")->AddComponent<DisasterManager>();
    for (int i = 0; i < 2; ++i) ctx.CreateObject("block")->AddComponent<MultiTag>()->AddTag("Prop");
    // An empty list makes the expected line end right after its last label.
    driver->currentDisasters.clear();
    ctx.RunFor(0.15);
    EXPECT_EQ(InfoLine(), "Players: 1 / Props: 2 / Disasters: ");
    driver->currentDisasters = {"DFlood", "DTsunami"};
    ctx.RunFor(0.15);
    EXPECT_EQ(InfoLine(), "Players: 1 / Props: 2 / Disasters: DFlood,DTsunami");
}

TEST_F(HudWidgetsTest, IconCyclesThroughThePoolUntilADisasterIsSet) {
    RandomDisasterIcon* icon = RandomDisasterIcon::GetRandomDisasterIcon(ctx);
    ASSERT_NE(icon, nullptr);
    std::set<std::string> pool;
    for (const char* d : DisasterManager::disasters) {
        pool.insert(std::string(d) + "/icon");
        EXPECT_NE(bs::Textures(ctx).Find(std::string(d) + "/icon"), nullptr) << d;
    }

    icon->StartSorting();
    icon->StartSorting();  // a second start must not leave a shuffle behind
    std::set<std::string> seen;
    // Twenty samples 0.1 s apart cover two seconds. A sprite from outside the pool, the empty one
    // included, fails the check below.
    for (int i = 0; i < 20; ++i) {
        ctx.RunFor(0.1);
        seen.insert(Sprite());
    }
    EXPECT_GT(seen.size(), 2u);
    for (const auto& s : seen) EXPECT_EQ(pool.count(s), 1u) << s;

    icon->SetDisaster("DFlood");
    // A shuffle left running by the double start would replace the sprite during this second.
    ctx.RunFor(1.0);
    EXPECT_EQ(Sprite(), "DFlood/icon");

    icon->SetDisaster("DNoSuchDisaster");
    EXPECT_EQ(Sprite(), "") << "a missing texture leaves the image without one";
}

}  // namespace
