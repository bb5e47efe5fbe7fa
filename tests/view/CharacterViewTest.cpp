/*
 * Places characters in front of the player's camera and finds out whether a part is visible by
 * hiding it and counting the pixels that change. The count is limited to a window around the
 * part's projected joint, so changes elsewhere do not matter. The front picture is the reference
 * for both the face and the hands, and a part is shown again before the next one is tested. The
 * character is then turned round to check that the face does not show from behind.
 */
#include "ViewFixture.h"

#include <cmath>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace {

// Looked up from the character's root; the paths below are looked up from the chest found here.
constexpr const char* kChest = "Hips_jnt/Spine_jnt/Spine_jnt 1/Chest_jnt/";
constexpr const char* kFace = "Neck_jnt/Head_jnt/Face";
constexpr const char* kHead = "Neck_jnt/Head_jnt/Head";
constexpr const char* kHands[] = {"Shoulder_Left_jnt/Arm_Left_jnt/Forearm_Left_jnt/Hand_Left_jnt",
                                  "Shoulder_Right_jnt/Arm_Right_jnt/Forearm_Right_jnt/Hand_Right_jnt"};

void Show(bs::GameObject* part, bool shown) {
    // A failed assertion here leaves only this helper, so the calling test carries on.
    ASSERT_NE(part, nullptr);
    for (auto* r : part->GetComponentsInChildren<bs::render::MeshRenderer>(true)) r->SetEnabled(shown);
}

}  // namespace

// Another player as this one sees them: standing in front of the camera, turned towards it, then away.
VIEW_TEST(EveryCharacterShowsItsFaceFromTheFrontAndItsHandsAtTheEndsOfItsArms) {
    bs::Camera& cam = *PlayerCamera();
    cam.object().Find("CAMERA_2")->SetActive(false);  // the own hand and gun stay out of it
    glm::vec3 ahead = cam.transform().Forward();
    // Flattened before normalising, so the 4.5 units are measured along the ground whatever the
    // camera's pitch.
    ahead.y = 0;
    ahead = glm::normalize(ahead);
    glm::vec3 feet = cam.transform().Position() + ahead * 4.5f;
    feet.y = Body()->transform().Position().y;
    // The yaw that turns +Z back towards the camera. With ahead at (1, 0, 0) it is atan2(-1, 0),
    // or -90 degrees, which points +Z along -X.
    const float facing = glm::degrees(std::atan2(-ahead.x, -ahead.z));
    auto near = [&](glm::vec3 world, glm::ivec2 lo, glm::ivec2 hi) {
        const glm::vec3 p = cam.WorldToScreenPoint(world);
        // Screen y counts up from the bottom and image rows count down from the top, so y 0
        // becomes row kH - 1.
        const glm::ivec2 at(static_cast<int>(p.x), kH - 1 - static_cast<int>(p.y));
        return std::pair{glm::clamp(at + lo, glm::ivec2(0), glm::ivec2(kW, kH)),
                         glm::clamp(at + hi, glm::ivec2(0), glm::ivec2(kW, kH))};
    };
    for (const std::string name : {"SP2_Character_Reporter_Black", "SP2_Character_Reporter_Brown",
                                   "SP2_Character_Rescuer_Red", "SP2_Character_Spacesuit_White"}) {
        SCOPED_TRACE(name);
        bs::GameObject* c = ctx->Instantiate(name, feet);
        ASSERT_NE(c, nullptr);
        c->transform().SetEulerAngles({0, facing, 0});
        bs::GameObject* chest = c->Find(kChest);
        ASSERT_NE(chest, nullptr);
        bs::GameObject* face = chest->Find(kFace);
        // Taken once for the front pose and used again for the view from behind.
        const auto [headLo, headHi] = near(chest->Find(kHead)->transform().Position(), {-40, -40}, {40, 40});

        const bs::Texture front = Shot(name + "-front");
        Show(face, false);
        const int features = Differing(front, Shot(name + "-no-face"), headLo, headHi);
        EXPECT_GT(features, 150) << "eyes and mouth, or a visor, on the front of the head";
        // Hands: below the wrist, where each forearm ends.
        Show(face, true);
        for (const char* path : kHands) {
            bs::GameObject* hand = chest->Find(path);
            ASSERT_NE(hand, nullptr) << path;
            // Rows grow downwards, so this window reaches from 6 rows above the wrist to 40 below
            // it.
            const auto [lo, hi] = near(hand->transform().Position(), {-20, -6}, {20, 40});
            Show(hand, false);
            EXPECT_GT(Differing(front, Shot(name + "-no-hand"), lo, hi), 60) << path;
            Show(hand, true);
        }

        c->transform().SetEulerAngles({0, facing + 180, 0});
        const bs::Texture back = Shot(name + "-back");
        Show(face, false);
        // The limit is relative to the front count: with 200 pixels changed there, fewer than 20
        // may change here.
        EXPECT_LT(Differing(back, Shot(name + "-back-no-face"), headLo, headHi), features / 10)
            << "the face is on the front only";
        // The next character takes the same spot, so this one is removed and a frame run first.
        ctx->Destroy(c);
        Run(kDt);
    }
}
