/*
 * Checks the inventory's block buttons and the place button together in the offline building
 * scene. A click on an owned block hands its name and picture to the place button, while a locked
 * one only raises a banner saying how to get it. Clicks on the place button then create blocks at
 * the marker, with a smoke puff and a sound. Blocks a profile owns are set before Build, and the
 * camera is aimed and given frames before placing, because the marker moves only as frames run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BuildingFixture.h"
#include "building/Prop.h"
#include "building/PropButton.h"
#include "building/SpecialPropButton.h"
#include "economy/N_LocalPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mixer.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "player/CameraController.h"

namespace {

class PropButtonTest : public BuildingTest {
protected:
    // The block must have an entry in the inventory, since the button is returned by reference.
    PropButton& ButtonFor(const std::string& block) {
        bs::GameObject* o = ctx.Find("BuildingHUD/Inventory/Block_" + block);
        EXPECT_NE(o, nullptr) << block;
        return *o->GetComponent<PropButton>();
    }
    void Click(bs::Component& c) { c.object().GetComponent<bs::Button>()->Click(); }
    SpecialPropButton& Place() { return *SpecialPropButton::GetSpecialPropButton(ctx); }
    // Returns the sprite name of the place button's first child by reference, so a test can
    // overwrite it as well as read it.
    std::string& Picture() {
        return Place().transform().Child(0)->Object().GetComponent<bs::Image>()->sprite;
    }
    void AimAtGround() {
        tool->Switch();  // open the panel, as the match does
        Aim(glm::vec3(3, 5, -4), glm::vec3(4, 0, 2));
        // Two frames, because the marker's height follows a new aim one frame late; it then stands
        // at (4, 1, 2).
        Frames(2);
    }
};

TEST_F(PropButtonTest, OnlyOwnedBlocksCanBeChosen) {
    OwnBlocks({"prop_box1", "prop_brick1"});
    Build();
    struct Case {
        const char* block;
        bool owned;
    };
    const Case cases[] = {
        {"prop_box1", true}, {"prop_brick1", true}, {"prop_stone1", false}, {"prop_steel1", false}};
    for (const Case& c : cases) {
        PropButton& b = ButtonFor(c.block);
        EXPECT_EQ(b.Locked(), !c.owned) << c.block;
        EXPECT_EQ(b.padlock->object().ActiveSelf(), !c.owned) << c.block;
        // A marker value goes into both fields before each click, so a locked block shows that it
        // changed neither, and an owned one cannot pass on what the previous case left behind.
        Picture() = "before";
        Place().Resource("before");
        Click(b);
        EXPECT_EQ(Place().Resource(), c.owned ? c.block : "before") << c.block;
        EXPECT_EQ(Picture(), c.owned ? "Icons/block" : "before") << c.block;
    }
}

TEST_F(PropButtonTest, ATapOnALockedBlockSaysWhatUnlocksIt) {
    std::vector<std::string> banners;
    ctx.log().AddListener([&](bs::LogLevel, const std::string& line) {
        if (line.rfind("banner: ", 0) == 0) banners.push_back(line.substr(8));
    });
    // The HUD has to exist before the clicks, as the messages are read from the banner lines it
    // causes in the log.
    ASSERT_NE(ctx.Instantiate("GameplayHUD"), nullptr);  // the top banner
    OwnBlocks({});                                       // a profile of its own
    // Level 3 is one short of what prop_steel1 asks for, so its button names the level; the other
    // two name a price instead.
    N_LocalPlayer::SetLevel(ctx, 3);
    Build();
    struct Case {
        const char* block;
        const char* said;
    };
    const Case cases[] = {{"prop_steel1", "Reach level 4 to unlock this block"},
                          {"prop_stone1", "Buy this block in the shop for 30 coins"},
                          {"prop_brick1", "Buy this block in the shop for 10 coins"}};
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of one below belongs to this click alone.
        banners.clear();
        Click(ButtonFor(c.block));
        ASSERT_EQ(banners.size(), 1u) << c.block;
        EXPECT_EQ(banners[0], c.said);
        EXPECT_EQ(Place().Resource(), "prop_box1") << "a locked block is not chosen";
    }
}

TEST_F(PropButtonTest, WithoutOwnedBlocksThePlaceButtonStillPlacesTheDefaultBlock) {
    Build();
    for (const char* b : {"prop_box1", "prop_brick1", "prop_stone1", "prop_steel1"})
        EXPECT_TRUE(ButtonFor(b).Locked()) << b;
    EXPECT_EQ(Place().Resource(), "prop_box1");
    CameraController::currentCamera(ctx) = camera;
    AimAtGround();
    // Two clicks without a frame between them: the marker has not moved, so both blocks must land
    // on the same spot.
    Click(Place());
    Click(Place());
    Frames();
    const auto blocks = ctx.FindObjectsOfType<Prop>();
    ASSERT_EQ(blocks.size(), 2u) << "nothing limits placing";
    for (Prop* p : blocks) {
        EXPECT_EQ(p->object().Name(), "prop_box1");
        EXPECT_EQ(p->transform().Position(), glm::vec3(4, 1, 2)) << "both at the marker";
    }
    EXPECT_EQ(CountObjectsNamed("FX_SmokePuff"), 2);
    // Two placements must reuse one audio source on the camera rather than add one per click.
    EXPECT_EQ(camera->object().GetComponents<bs::audio::AudioSource>().size(), 1u)
        << "the camera's one source plays";
    ctx.RunFor(3.0);
    EXPECT_EQ(CountObjectsNamed("FX_SmokePuff"), 0) << "puffs leave the room again";
}

TEST_F(PropButtonTest, PlacingAndRemovingABlockAreHeard) {
    bs::audio::AudioSystem* sound = bs::audio::CreateAudioSystem(ctx, false);
    ASSERT_NE(sound, nullptr);
    Build();
    CameraController::currentCamera(ctx) = camera;
    AimAtGround();
    // Mixes the next 4800 frames, a tenth of a second by the rate the two-second mix below
    // implies, and returns the largest absolute sample. Calling it also moves the playing sound
    // forward.
    auto loudest = [&] {
        std::vector<float> out;
        sound->mixer().Mix(out, 4800);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        return peak;
    };
    Click(Place());
    Frames();
    ASSERT_EQ(ctx.FindObjectsOfType<Prop>().size(), 1u);
    EXPECT_EQ(sound->mixer().VoiceCount(), 1u) << "placing plays a sound";
    EXPECT_GT(loudest(), 0.2f);
    std::vector<float> rest;
    sound->mixer().Mix(rest, 96000);  // two seconds on: the sound has ended
    // With the placing sound gone, the single voice counted after the removal can only come from
    // the removal.
    ASSERT_EQ(sound->mixer().VoiceCount(), 0u);

    // Looks down at the block just placed at (4, 1, 2), since DestroyObject acts on the aimed
    // block.
    Aim(glm::vec3(4, 5, -4), glm::vec3(4, 1, 2));
    Frames(2);
    tool->DestroyObject();
    Frames();
    EXPECT_TRUE(ctx.FindObjectsOfType<Prop>().empty());
    EXPECT_EQ(sound->mixer().VoiceCount(), 1u) << "removing plays a sound";
    EXPECT_GT(loudest(), 0.2f);
}

TEST_F(PropButtonTest, APlacementWhileAimingAtTheSkyPlacesNothing) {
    Build();
    CameraController::currentCamera(ctx) = camera;
    tool->Switch();
    Aim(glm::vec3(0, 5, 0), glm::vec3(0, 30, 1));
    Frames(2);
    // Makes sure the marker really is parked first; otherwise the empty result below would not
    // show that the click was refused.
    ASSERT_EQ(tool->GetMarkCube()->transform().Position(), PropSpawner::kParked);
    Click(Place());
    Frames();
    EXPECT_TRUE(ctx.FindObjectsOfType<Prop>().empty()) << "a block nobody sees";
    EXPECT_EQ(CountObjectsNamed("FX_SmokePuff"), 0);
    EXPECT_TRUE(camera->object().GetComponents<bs::audio::AudioSource>().empty()) << "no placing sound";
}

}  // namespace
