// The player's settings on the real menu and match scenes: opened from the menu's Settings button
// and from the match's pause menu, changed with real taps, kept in the profile, read again at the
// next start, and acting where they should (the mixer, the look).

#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "core/ColourVision.h"
#include "economy/LocalProfile.h"
#include "economy/PlayerSettings.h"
#include "frontend/SettingsPanel.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Application.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace {

// Holds for the main menu only: in a match the panel sits under Canvas/Menu, and that test builds
// its own prefix.
constexpr const char* kRows = "Canvas/SettingsPanel/Panel/Rows/";

class SettingsMenuTest : public MenuTest {
protected:
    // A player whose client has its sound system before the profile starts, as the game's has.
    Player& WithSound(const std::string& profileName) {
        // Asking for no profile keeps Client from starting one, which leaves room to create the
        // sound system first.
        Player& p = Client("", false);
        bs::audio::CreateAudioSystem(*p.ctx, false);
        // The folder follows profileName and not the client's own name, so a second call with the
        // same name opens the same stored profile from a new client.
        LocalProfile::Start(*p.ctx, folder / profileName, "Annie");
        EXPECT_TRUE(p.ctx->LoadSceneNow("MainMenu"));
        EXPECT_TRUE(RunUntil([&] { return Net(p).InLobby(); }));
        return p;
    }
    static std::string Shown(Player& p, const std::string& key) {
        // On whichever page the row is.
        SettingsPanel* panel = SettingsPanel::Find(*p.ctx);
        // Searching from the panel's transform also reaches a row on a page that is turned away,
        // where Active reports false. A missing row gives a text naming its key, so the comparison
        // fails readably instead of following a null pointer.
        bs::Transform* value = panel ? panel->transform().Find("Panel/Rows/" + key + "/Value") : nullptr;
        return value ? value->Object().GetComponent<bs::Text>()->text : "(no row " + key + ")";
    }
    static bs::audio::Mixer& Mixer(Player& p) { return p.ctx->GetSystem<bs::audio::AudioSystem>()->mixer(); }
};

}  // namespace

// Changes each setting by taps, checks the shown values, then the systems they act on, and last a
// second client that reads the same profile.
TEST_F(SettingsMenuTest, TapsChangeSettingsThatActAtOnceAndAreThereAtTheNextStart) {
    Player& p = WithSound("ann");
    Tap(p, "Canvas/GameOptions/SettingsButton");
    ASSERT_TRUE(Active(p, "Canvas/SettingsPanel")) << "the panel, not \"Coming soon settings\"";
    EXPECT_EQ(DialogTitle(p), "");
    EXPECT_EQ(Shown(p, "settings_volume"), "100%");
    EXPECT_EQ(Shown(p, "settings_shadows"), "On");

    // Volume goes down in steps of 10, so two taps take 100% to 80%. Look speed moves by 25, so
    // one tap takes it to 125%.
    Tap(p, std::string(kRows) + "settings_volume/Less");
    Tap(p, std::string(kRows) + "settings_volume/Less");
    Tap(p, std::string(kRows) + "settings_effects/Less");
    Tap(p, std::string(kRows) + "settings_look_speed/More");
    Tap(p, std::string(kRows) + "settings_invert_look/More");
    Tap(p, std::string(kRows) + "settings_shadows/More");
    // Two taps down and one up end a single step below 100%, at 90%, which exercises both
    // directions.
    Tap(p, std::string(kRows) + "settings_render_scale/Less");
    Tap(p, std::string(kRows) + "settings_render_scale/Less");
    Tap(p, std::string(kRows) + "settings_render_scale/More");
    Tap(p, std::string(kRows) + "settings_frame_rate/Less");
    Tap(p, std::string(kRows) + "settings_frame_rate/Less");  // 30 is the lowest
    EXPECT_EQ(Shown(p, "settings_captions"), "Off");
    Tap(p, std::string(kRows) + "settings_captions/More");
    Tap(p, std::string(kRows) + "settings_colour_vision/More");
    // A larger interface leaves room for fewer rows: the panel turns to pages.
    const float usualScale = SettingsPanel::Find(*p.ctx)->object().GetComponent<bs::Canvas>()->ScaleFactor();
    // All rows still fit on one page here, which is why the taps above could reach every row
    // without turning pages. The interface scale is changed last for that reason.
    EXPECT_EQ(SettingsPanel::Find(*p.ctx)->Pages(), 1);
    for (int i = 0; i < 3; ++i) Tap(p, std::string(kRows) + "settings_interface_scale/More");  // 120% is the largest
    EXPECT_FLOAT_EQ(SettingsPanel::Find(*p.ctx)->object().GetComponent<bs::Canvas>()->ScaleFactor(),
                    usualScale * 1.2f)
        << "the interface at once";
    // Runs only this client for a moment, without the server, so that the panel has frames in
    // which to lay its rows out in pages.
    p.ctx->RunFor(0.1);
    ASSERT_EQ(SettingsPanel::Find(*p.ctx)->Pages(), 2);
    // The colour vision row has moved to the second page, and turning to that page hides the
    // volume row in exchange.
    EXPECT_FALSE(Active(p, std::string(kRows) + "settings_colour_vision"));
    Tap(p, "Canvas/SettingsPanel/Panel/NextPage");
    EXPECT_TRUE(Active(p, std::string(kRows) + "settings_colour_vision"));
    EXPECT_FALSE(Active(p, std::string(kRows) + "settings_volume"));
    // The volume row is on the other page by now, so this reads a value that is not on screen.
    EXPECT_EQ(Shown(p, "settings_volume"), "80%");
    EXPECT_EQ(Shown(p, "settings_effects"), "90%");
    EXPECT_EQ(Shown(p, "settings_look_speed"), "125%");
    EXPECT_EQ(Shown(p, "settings_invert_look"), "On");
    EXPECT_EQ(Shown(p, "settings_interface_scale"), "120%");
    EXPECT_EQ(Shown(p, "settings_shadows"), "Off");
    EXPECT_EQ(Shown(p, "settings_render_scale"), "90%");
    EXPECT_EQ(Shown(p, "settings_frame_rate"), "30");
    EXPECT_EQ(Shown(p, "settings_captions"), "On");
    EXPECT_EQ(Shown(p, "settings_colour_vision"), "On");

    // At once: a world sound and an interface sound through the mixer, the renderer, the frame cap.
    bs::GameObject* o = p.ctx->CreateObject("Sounds");
    auto* world = o->AddComponent<bs::audio::AudioSource>();
    // Neither sound is spatial, so position plays no part in the levels compared below.
    world->spatial = false;
    auto* ui = o->AddComponent<bs::audio::AudioSource>();
    ui->spatial = false;
    // Not being an effect keeps the effects volume out of this sound: it is heard at 0.8, while
    // the other one is heard at 0.8 * 0.9 = 0.72.
    ui->effect = false;
    for (auto* s : {world, ui}) {
        s->clip = "wind";
        s->loop = true;
        s->Play();
    }
    EXPECT_NEAR(Mixer(p).Heard(ui->Voice()), 0.8f, 1e-4);
    EXPECT_NEAR(Mixer(p).Heard(world->Voice()), 0.8f * 0.9f, 1e-4);
    EXPECT_FALSE(bs::render::Settings(*p.ctx).shadows);
    EXPECT_FLOAT_EQ(bs::render::Settings(*p.ctx).renderScale, 0.9f);
    EXPECT_EQ(bs::Application::Of(*p.ctx).targetFrameRate, 30);
    EXPECT_TRUE(ColourVision::On(*p.ctx));

    PressBack(p);
    EXPECT_FALSE(Active(p, "Canvas/SettingsPanel")) << "the back key closes the panel";
    EXPECT_TRUE(Active(p, "Canvas/GameOptions")) << "and leaves the menu as it was";

    // The next start reads them back.
    LocalProfile::Close(*p.ctx);
    // A new client has a context of its own, so the values below can only come from the stored
    // profile. The first player remains in players and is still stepped, and p stays valid.
    Player& again = WithSound("ann");
    const PlayerSettings& s = PlayerSettings::Of(*again.ctx);
    EXPECT_EQ(s.volume, 80);
    EXPECT_EQ(s.effectsVolume, 90);
    EXPECT_EQ(s.lookSpeed, 125);
    EXPECT_TRUE(s.invertLook);
    EXPECT_EQ(s.interfaceScale, 120);
    EXPECT_FLOAT_EQ(bs::InterfaceScale::Of(*again.ctx).value, 1.2f);
    EXPECT_FALSE(s.shadows);
    EXPECT_EQ(s.renderScale, 90);
    EXPECT_FLOAT_EQ(bs::render::Settings(*again.ctx).renderScale, 0.9f);
    EXPECT_EQ(s.frameRate, 30);
    EXPECT_TRUE(s.captions);
    EXPECT_TRUE(s.colourVision);
    EXPECT_TRUE(ColourVision::On(*again.ctx));
    // The mixer is checked as well as the settings object, since a value could be read back
    // without being applied.
    EXPECT_FLOAT_EQ(Mixer(again).masterVolume, 0.8f);
    Tap(again, "Canvas/GameOptions/SettingsButton");
    EXPECT_EQ(Shown(again, "settings_volume"), "80%");
}

TEST_F(SettingsMenuTest, ADamagedOrUnknownStoredValueFallsBackToItsDefaultWithOneLine) {
    Player& first = WithSound("bea");
    // Written straight to the profile, past the panel, which would stop at its own steps and
    // limits. Five of the six values are unacceptable; the effects volume of 40 is valid and has
    // to survive beside them.
    LocalProfile::SetInt(*first.ctx, "settings_volume", 37);       // not a step of the scale
    LocalProfile::SetInt(*first.ctx, "settings_frame_rate", 144);  // not offered
    LocalProfile::SetInt(*first.ctx, "settings_shadows", 2);       // not a switch's value
    LocalProfile::SetInt(*first.ctx, "settings_effects", 40);      // fine
    LocalProfile::SetInt(*first.ctx, "settings_render_scale", 40); // below the lowest
    LocalProfile::SetInt(*first.ctx, "settings_interface_scale", 150);  // above the largest
    // The first client gives up the profile before the next one opens the same folder.
    LocalProfile::Close(*first.ctx);
    Player& p = WithSound("bea");
    const PlayerSettings& s = PlayerSettings::Of(*p.ctx);
    EXPECT_EQ(s.volume, 100);
    EXPECT_EQ(s.frameRate, 60);
    EXPECT_TRUE(s.shadows);
    EXPECT_EQ(s.effectsVolume, 40);
    EXPECT_EQ(s.renderScale, 100);
    EXPECT_EQ(s.interfaceScale, 100);
    int lines = 0;
    // rfind with position 0 matches only at the very start of a line, and the comparison adds 1 or
    // 0. The log belongs to the second client alone, so nothing the first one wrote is counted.
    for (const std::string& line : p.log) lines += line.rfind("settings: ", 0) == 0;
    EXPECT_EQ(lines, 5) << "one line for each damaged value";
}

// Creates a room to get into a real match, changes one setting from the pause menu and closes the
// panel again.
TEST_F(SettingsMenuTest, ThePauseMenuOpensTheSameSettingsInAMatch) {
    Player& p = WithSound("cid");
    Tap(p, "Canvas/GameOptions/PlayButton");
    Type(p, "Canvas/MatchPanel/RoomName", "settings room");
    Tap(p, "Canvas/MatchPanel/CreateButton");
    // Both conditions are needed: the scene's name alone does not say that the client is in the
    // room.
    ASSERT_TRUE(RunUntil([&] { return p.ctx->SceneName() == "Gameplay" && Net(p).InRoom(); }));
    Run(1.0);
    // A tap goes to a point on the screen, so the waiting dialog is put away before the buttons
    // behind it are used.
    Tap(p, "Canvas/WaitingPlayers/Dialog/HideButton");
    Tap(p, "Canvas/MenuButton");
    Tap(p, "Canvas/Menu/Panel/SettingsButton");
    const std::string rows = "Canvas/Menu/SettingsPanel/Panel/Rows/";
    ASSERT_TRUE(Active(p, "Canvas/Menu/SettingsPanel"));
    Tap(p, rows + "settings_look_speed/Less");
    // One step down from 100 is 75. The live settings and the profile are both checked while the
    // panel is still open, so the value must be stored by the tap itself and not on closing.
    EXPECT_EQ(PlayerSettings::Of(*p.ctx).lookSpeed, 75);
    EXPECT_EQ(LocalProfile::GetInt(*p.ctx, "settings_look_speed"), 75);
    Tap(p, "Canvas/Menu/SettingsPanel/Panel/CloseButton");
    EXPECT_FALSE(Active(p, "Canvas/Menu/SettingsPanel"));
    EXPECT_TRUE(Active(p, "Canvas/Menu")) << "back in the pause menu";
}
