// Captions on the real gameplay scene: with the setting on, the sounds of the real hazards'
// templates put their line on the HUD (a one-time sound for a few seconds, a lasting one while it
// is heard); with it off, or out of earshot, nothing shows.

#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "economy/PlayerSettings.h"
#include "frontend/SoundCaptions.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "player/PlayerStatus.h"

namespace {

class CaptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = OfflineClient(1280, 720);
        bs::audio::CreateAudioSystem(*ctx, false);
        ASSERT_TRUE(ctx->LoadSceneNow("Gameplay"));
        ctx->RunFor(0.5);
        ASSERT_NE(Shown(), nullptr);
    }
    SoundCaptions* Shown() const {
        bs::GameObject* o = ctx->Find("Canvas/Captions");
        return o ? o->GetComponent<SoundCaptions>() : nullptr;
    }
    bool PanelShown() const { return ctx->Find("Canvas/Captions/Panel") != nullptr; }
    glm::vec3 Near() const {
        return PlayerStatus::currentPlayerStatus(*ctx)->transform().Position() + glm::vec3(0, 2, 4);
    }
    bs::GameObject* Sound(const char* name, const glm::vec3& at) {
        return ctx->Instantiate(name, at, glm::quat(1, 0, 0, 0));
    }
    std::unique_ptr<bs::Context> ctx;
};

}  // namespace

TEST_F(CaptionsTest, AHazardHeardPutsItsLineOnTheHudOnlyWhileTheSettingIsOn) {
    ASSERT_NE(Sound("LightingSfx", Near()), nullptr);
    ctx->RunFor(0.2);
    EXPECT_EQ(Shown()->Shown(), "") << "off by default";
    EXPECT_FALSE(PanelShown());

    PlayerSettings::Step(*ctx, "settings_captions", +1);
    ASSERT_NE(Sound("LightingSfx", Near()), nullptr);
    ctx->RunFor(0.2);
    EXPECT_EQ(Shown()->Shown(), "[Thunder]");
    EXPECT_TRUE(PanelShown());
    ctx->RunFor(SoundCaptions::kHold + 0.5);
    EXPECT_EQ(Shown()->Shown(), "") << "a one-time sound's line goes after a while";
    EXPECT_FALSE(PanelShown());

    // Out of earshot: nothing.
    ASSERT_NE(Sound("LightingSfx", Near() + glm::vec3(0, 0, 500)), nullptr);
    ctx->RunFor(0.2);
    EXPECT_EQ(Shown()->Shown(), "");

    // A lasting sound keeps its line while it plays, beside the thunder's.
    bs::GameObject* ufo = Sound("UFO", Near());
    ASSERT_NE(ufo, nullptr);
    ASSERT_NE(Sound("LightingSfx", Near()), nullptr);
    ctx->RunFor(0.2);
    EXPECT_EQ(Shown()->Shown(), "[The UFO hums]\n[Thunder]");
    ctx->RunFor(SoundCaptions::kHold + 0.5);
    EXPECT_EQ(Shown()->Shown(), "[The UFO hums]");
    ctx->Destroy(ufo);
    ctx->RunFor(0.2);
    EXPECT_EQ(Shown()->Shown(), "");
}
