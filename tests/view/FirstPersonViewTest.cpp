/*
 * Checks what the first-person view draws by comparing rendered frames pixel by pixel. Most tests
 * take a reference picture with Shot, switch one object off, take a second picture and count the
 * pixels that differ inside a region, so the count stands for that object as long as nothing else
 * changes in between. Run is called where an animation, a layout or a game state needs time to
 * settle before the next picture. Regions are given as image columns and rows with the origin at
 * the top left, so the lower right quarter starts at half the width and half the height.
 */
#include "ViewFixture.h"

#include "building/PropSpawner.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"
#include "player/AliveControls.h"
#include "player/CameraController.h"
#include "player/HitMarker.h"
#include "player/PlayerStatus.h"
#include "player/WeaponManager.h"

namespace {

// Switches the mesh renderers below root and leaves the objects themselves active, so the two
// pictures differ by what those renderers draw and not by other components going to sleep.
void SetRenderersEnabled(bs::GameObject& root, bool enabled) {
    for (auto* r : root.GetComponentsInChildren<bs::render::MeshRenderer>(true)) r->SetEnabled(enabled);
}

}  // namespace

VIEW_TEST(LookingDownShowsTheGroundNotTheOwnBody) {
    LookDown(80);
    // A pitch of 80 degrees gives a forward y of about -sin(80) = -0.985, which lies between the
    // two bounds; -1 would be straight down, and -0.9 is reached at about 64 degrees.
    ASSERT_GT(PlayerCamera()->transform().Forward().y, -1.0f);
    EXPECT_LT(PlayerCamera()->transform().Forward().y, -0.9f) << "the camera looks steeply down";
    bs::GameObject* hands = PlayerCamera()->object().Find("CAMERA_2");
    ASSERT_NE(hands, nullptr);
    hands->SetActive(false);  // the hands are drawn on purpose; this is about the body
    const bs::Texture withBody = Shot("look-down");
    SetRenderersEnabled(*Body(), false);
    const bs::Texture without = Shot("look-down-no-body");
    EXPECT_EQ(Differing(withBody, without, {0, 0}, {kW, kH}), 0) << "nothing of the own body is in view";
}

VIEW_TEST(TheHandAndGunAreInTheFrameAndTheAimingMarkAtTheCentre) {
    const bs::Texture full = Shot("first-person");
    bs::GameObject* hands = PlayerCamera()->object().Find("CAMERA_2");
    ASSERT_NE(hands, nullptr);
    hands->SetActive(false);
    const bs::Texture noHands = Shot("first-person-no-hands");
    // The hands have to be back before the aiming mark is taken away below, because that picture
    // is compared with the first one, which has them in it.
    hands->SetActive(true);
    // The arm and the gun come in from the lower right and stay clear of the centre.
    const int lowerRight = Differing(full, noHands, {kW / 2, kH / 2}, {kW, kH});
    // The threshold is a thousandth of the image, 518 pixels for a picture of 960 by 540, so a few
    // stray pixels do not pass for a gun.
    EXPECT_GT(lowerRight, kW * kH / 1000) << "the hand model shows in the lower right quarter";
    EXPECT_EQ(Differing(full, noHands, {kW / 2 - 30, kH / 2 - 30}, {kW / 2 + 30, kH / 2 + 30}), 0);

    bs::GameObject* mark = ctx->Find("PlayerHUD/AimMark");
    ASSERT_NE(mark, nullptr);
    mark->SetActive(false);
    const bs::Texture noMark = Shot("first-person-no-mark");
    const int nearCentre = Differing(full, noMark, {kW / 2 - 20, kH / 2 - 20}, {kW / 2 + 20, kH / 2 + 20});
    EXPECT_GT(nearCentre, 20) << "the aiming mark is drawn at the centre";
    // The whole frame contains the box around the centre, so equal counts mean that no pixel
    // changed outside the box.
    EXPECT_EQ(Differing(full, noMark, {0, 0}, {kW, kH}), nearCentre) << "and nowhere else";
}

VIEW_TEST(AtEveryScreenShapeTheGunShowsInTheLowerRightClearOfEveryControl) {
    PropSpawner* spawner = PropSpawner::GetPropSpawner(*ctx);
    ASSERT_NE(spawner, nullptr);
    spawner->canBuild = true;
    if (!spawner->buildMode) spawner->SwitchBuildingPanel();
    Run(1.5);  // the block panel slides in
    const char* const controls[] = {
        "PlayerHUD/FireButton",  "PlayerHUD/JumpButton",  "BuildingHUD/BuildButton", "PlayerHUD/WeaponSlot0",
        "PlayerHUD/WeaponSlot1", "PlayerHUD/WeaponSlot2", "BuildingHUD/Inventory"};
    bs::GameObject* hands = PlayerCamera()->object().Find("CAMERA_2");
    ASSERT_NE(hands, nullptr);
    struct Size {
        int w, h;
    };
    // 16:9, 19.5:9 and 4:3.
    for (const Size s : {Size{960, 540}, Size{1170, 540}, Size{720, 540}}) {
        const std::string name = "gun-" + std::to_string(s.w) + "x" + std::to_string(s.h);
        SCOPED_TRACE(name);
        // The screen is resized in the running scene, so the interface needs the short Run below
        // to lay itself out again before the pictures are taken at the same size.
        ctx->screen().width = s.w;
        ctx->screen().height = s.h;
        Run(0.2);
        const bs::Texture full = Shot(name, s.w, s.h);
        hands->SetActive(false);
        const bs::Texture noHands = Shot(name + "-no-hands", s.w, s.h);
        hands->SetActive(true);
        // The region is the right half of the bottom quarter: columns 480 to 959 and rows 405 to
        // 539 at 960x540. The comparison after it then proves that the gun reaches no further up
        // or left.
        const int lowerRight = Differing(full, noHands, {s.w / 2, s.h * 3 / 4}, {s.w, s.h});
        EXPECT_GT(lowerRight, 400) << "the gun shows in the lower right";
        EXPECT_EQ(Differing(full, noHands, {0, 0}, {s.w, s.h}), lowerRight) << "and nowhere else";
        for (const char* c : controls)
            EXPECT_EQ(DifferingUnder(full, noHands, c), 0) << "the gun is clear of " << c;
    }
}

VIEW_TEST(DeathLooksAtTheBodyFromOutsideHidesTheControlsAndRespawnLooksLevel) {
    // Starts from a steep look on purpose: without it the level look checked after the respawn
    // would hold from the beginning and prove nothing.
    LookDown(60);
    bs::GameObject* fire = ctx->Find("PlayerHUD/FireButton");
    ASSERT_NE(fire, nullptr);
    auto* fireImage = fire->GetComponent<bs::Graphic>();
    ASSERT_NE(fireImage, nullptr);
    EXPECT_TRUE(fireImage->IsActiveAndEnabled());

    Status()->DecreaseHealth(1000);
    Run(0.5);
    // The camera is asked for again after the death and once more after the respawn, rather than
    // kept from before, since the view may have moved to another camera.
    bs::Camera* cam = PlayerCamera();
    ASSERT_NE(cam, nullptr);
    const glm::vec3 body = Body()->transform().Position();
    const glm::vec3 eye = cam->transform().Position();
    // Measured in the horizontal plane, so that height alone does not count as having left the
    // body; the height has its own check below.
    EXPECT_GT(glm::length(glm::vec2(eye.x - body.x, eye.z - body.z)), 1.5f) << "the view left the body";
    EXPECT_GT(eye.y, body.y + 2.5f);
    // The z of a screen point is the depth along the view, so a positive value means the body is
    // in front of the camera. The x may be off by a quarter of the width, which at 960 pixels
    // allows 240 to 720.
    const glm::vec3 onScreen = cam->WorldToScreenPoint(body + glm::vec3(0, 0.6f, 0));
    EXPECT_GT(onScreen.z, 0);
    EXPECT_NEAR(onScreen.x, kW / 2.0f, kW / 4.0f) << "and looks at it";
    EXPECT_FALSE(fireImage->IsActiveAndEnabled()) << "no fire button while dead";
    EXPECT_FALSE(cam->object().Find("CAMERA_2")->ActiveSelf()) << "no hands while dead";
    const bs::Texture dead = Shot("dead");

    // Spectating after the delay, then the next life.
    Run(PlayerStatus::PREVIEW_DELAY);
    EXPECT_FALSE(fireImage->IsActiveAndEnabled());
    Status()->Respawn();
    Run(0.5);
    EXPECT_TRUE(fireImage->IsActiveAndEnabled());
    EXPECT_FLOAT_EQ(Look().verticalLookCamera, 0.0f);
    ASSERT_NE(PlayerCamera(), nullptr);
    EXPECT_NEAR(PlayerCamera()->transform().Forward().y, 0.0f, 0.05f) << "the new life looks level";
    EXPECT_TRUE(AliveControls::PlayerCanAct(*ctx));
}

VIEW_TEST(AShotFlashesAtTheHeldGunsMuzzleAndAHitTurnsTheAimMark) {
    Run(0.5);
    const bs::Texture before = Shot("shot-before");
    bs::GameObject* fire = ctx->Find("PlayerHUD/FireButton");
    ASSERT_NE(fire, nullptr);
    const glm::vec2 at = fire->GetComponent<bs::UIRect>()->ScreenCenter();
    ctx->input().TouchDown(0, at);
    ctx->Frame(kDt);
    // Taken while the finger is still down and one frame after the touch, before the flash has had
    // time to go out.
    const bs::Texture flash = Shot("shot-flash");
    ctx->input().TouchUp(0, at);
    Run(WeaponManager::HELD_FLASH_SECONDS + 0.1);
    const bs::Texture after = Shot("shot-after");
    // The flash is bright and warm, in the lower right where the gun is held, and gone again soon.
    int warm = 0;
    for (int y = kH / 2; y < kH; ++y)
        for (int x = kW / 2; x < kW; ++x) {
            const glm::vec4 c = flash.Pixel(x, y), b = before.Pixel(x, y);
            // A pixel counts when it is warm and has also changed by more than 0.2 since the
            // picture before the shot, so warm scenery does not count. Grey 0.5 turning into (1,
            // 0.8, 0.3) changes by about 0.62 and counts.
            if (c.r > 0.85f && c.g > 0.6f && c.b < 0.6f && glm::length(c - b) > 0.2f) ++warm;
        }
    EXPECT_GT(warm, 30) << "no muzzle flash in sight";
    // Zero differences ask for more than the end of the flash: the gun must be back in its old
    // place as well.
    EXPECT_EQ(Differing(before, after, {kW / 2, kH / 2}, {kW, kH}), 0) << "the flash stays";

    // A hit shows on the aim mark in the middle of the screen.
    HitMarker::ShowHit(*ctx);
    const bs::Texture hit = Shot("shot-hit");
    int red = 0;
    for (int y = kH / 2 - 20; y < kH / 2 + 20; ++y)
        for (int x = kW / 2 - 20; x < kW / 2 + 20; ++x) {
            const glm::vec4 c = hit.Pixel(x, y);
            if (c.r > 0.8f && c.g < 0.35f && c.b < 0.35f) ++red;
        }
    EXPECT_GT(red, 20) << "the aim mark did not turn red";
}
