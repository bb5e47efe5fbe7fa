/*
 * Turns look drags into view motion in two stages. A drag records targets (body rotation, camera
 * pitch and the animator's look value), and the physics step then eases the first-person camera,
 * the body and the compass arrow towards them. In third-view mode the same step swings the orbit
 * camera by what is left of the last drag instead. AssignPlayerBody has to hand over a body before
 * either mode can turn or follow one. The first-person camera and the object it rides on are read
 * from per-context slots at each step, so a respawn can replace both.
 */
#include "player/CameraController.h"

#include <algorithm>

#include "core/GameResources.h"
#include "economy/PlayerSettings.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "player/EulerAngles.h"

BS_COMPONENT(CameraController, [](bs::TypeBuilder<CameraController>& t) {
    t.Field("verticalFloat", &CameraController::verticalFloat)
        .Field("horizontalFloat", &CameraController::horizontalFloat)
        .Field("sensibility", &CameraController::sensibility)
        .Field("maximumSensibility", &CameraController::maximumSensibility)
        .Field("thirdViewMode", &CameraController::thirdViewMode)
        .Field("observerMode", &CameraController::observerMode)
        .Field("thirdViewCamera", &CameraController::thirdViewCamera)
        .Field("cameraPreview", &CameraController::cameraPreview)
        .Field("compassArrow", &CameraController::compassArrow)
        .Listed();
});

namespace {
struct LookStatics {
    bs::Ref<CameraController> reference;
    bs::Ref<bs::GameObject> positioner;
};
constexpr float kThirdViewHeight = 1.6f;
constexpr float kThirdViewRadius = 4.0f;
constexpr float kCompassOffset = 43.889f;
constexpr float kDeathViewDistance = 3.5f;
// Added on top of the look height, so the death camera stands 0.6 + 3.0 = 3.6 units above the
// body's origin.
constexpr float kDeathViewHeight = 3.0f;
constexpr float kDeathViewLookHeight = 0.6f;
}  // namespace

bs::Ref<CameraController>& CameraController::staticReference(bs::Context& ctx) {
    return ctx.Global<LookStatics>().reference;
}
// The slot belongs to MatchCamera; handing out a reference lets PreparePlayer store a new camera
// straight into it.
bs::Ref<bs::Camera>& CameraController::currentCamera(bs::Context& ctx) {
    return MatchCamera::PlayerCamera(ctx);
}
bs::Ref<bs::GameObject>& CameraController::cameraPositioner(bs::Context& ctx) {
    return ctx.Global<LookStatics>().positioner;
}

CameraController* CameraController::GetCameraController(bs::Context& ctx) {
    return ctx.FindFirstListed<CameraController>();
}

float CameraController::DeltaX(bs::Context& ctx) {
    CameraController* c = GetCameraController(ctx);
    return c ? c->deltaX : 0.0f;
}

float CameraController::DeltaY(bs::Context& ctx) {
    CameraController* c = GetCameraController(ctx);
    return c ? c->deltaY : 0.0f;
}

// Wraps by a single turn, and only beyond a full circle, before limiting: with limits -85 and 85,
// 370 becomes 10, while 300 is not wrapped and ends at 85.
float CameraController::ClampAngle2(float angle, float min, float max) {
    if (angle < -360.0f)
        angle += 360.0f;
    else if (angle > 360.0f)
        angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void CameraController::OnCreate() {
    staticReference(Ctx()) = bs::Ref<CameraController>(this);
}

// Both flags outlast this body; PlayerController::SpawnPlayer clears them when the local player
// gets a new character.
void CameraController::ObserveBody(bs::GameObject& body) {
    observerMode = true;
    thirdViewMode = true;
    AssignPlayerBody(&body);
}

// Null is accepted and leaves neither body nor animator, so the steps that need one skip their
// work.
void CameraController::AssignPlayerBody(bs::GameObject* body) {
    playerBody = bs::Ref<bs::GameObject>(body);
    playerAnimator = bs::Ref<bs::Animator>(body ? body->GetComponent<bs::Animator>() : nullptr);
    // A new body starts looking level and straight ahead, whatever the last one was looking at.
    deltaX = deltaY = 0;
    verticalLook = 0;
    verticalLookCamera = 0;
    // Starting from the body's own yaw keeps it from swinging round to the last body's heading;
    // zero pitch and roll make it ease upright.
    if (body) {
        const glm::vec3 angles = PlayerMath::EulerAngles(body->transform().Rotation());
        currentRotation = {0.0f, angles.y, 0.0f};
    }
    if (bs::Animator* anim = playerAnimator.Get(); anim && !verticalFloat.empty())
        anim->SetFloat(verticalFloat, 0);
}

void CameraController::OnDrag(glm::vec2 delta) {
    const float k = Divisor();
    // The player's look speed, and the way up for those who look as a pilot steers.
    const PlayerSettings& settings = PlayerSettings::Of(Ctx());
    delta *= static_cast<float>(settings.lookSpeed) / 100.0f;
    if (settings.invertLook) delta.y = -delta.y;
    deltaX = delta.x;
    deltaY = delta.y;
    // The target counts from the yaw the body has now, not from the previous target. With the
    // default divisor 10 / 8 = 1.25, a 50 pixel drag at look speed 100 aims 40 degrees further
    // round.
    if (bs::GameObject* body = playerBody.Get()) {
        const glm::vec3 angles = PlayerMath::EulerAngles(body->transform().Rotation());
        currentRotation = {angles.x, angles.y + deltaX / k, angles.z};
    }
    // One drag feeds two pitch values of opposite sign: the animator's reaches 1 after 90 degrees,
    // the camera's stops at 85.
    verticalLook = std::clamp(verticalLook + (deltaY / k) / 90.0f, -1.0f, 1.0f);
    verticalLookCamera = ClampAngle2(verticalLookCamera - deltaY / k, -85.0f, 85.0f);
}

// Stops the orbit's swing at once; the first-person targets stay, so that view still eases to
// them.
void CameraController::OnPointerUp() {
    deltaX = deltaY = 0;
}

void CameraController::OnPhysicsStep() {
    const float dt = Ctx().time().DeltaTime();
    // A 0.02 second step drops 16% of the swing; the clamp keeps a long step from carrying it past
    // zero into the opposite direction.
    deltaX = glm::mix(deltaX, 0.0f, std::clamp(dt * 8.0f, 0.0f, 1.0f));
    // The orbit camera draws only while it is the view in use.
    if (bs::Camera* orbit = thirdViewCamera.Get(); orbit && orbit->object().ActiveSelf() != thirdViewMode)
        orbit->object().SetActive(thirdViewMode);
    if (thirdViewMode)
        ThirdViewStep(dt);
    else
        FirstPersonStep(dt);
}

void CameraController::ThirdViewStep(float dt) {
    bs::GameObject* body = playerBody.Get();
    bs::Camera* cam = thirdViewCamera.Get();
    if (!body || !cam) return;
    bs::Transform& t = cam->transform();
    const glm::vec3 pivot = body->transform().Position() + glm::vec3(0, kThirdViewHeight, 0);
    const float turn = dt * (deltaX / Divisor() * 30.0f);
    const glm::quat spin = glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0));
    // Measured from where the camera stands now, so it trails a walking body and is pulled back to
    // the fixed radius below.
    glm::vec3 offset = spin * (t.Position() - pivot);
    // A camera sitting on the pivot has no direction; look from behind the body then.
    if (glm::length(offset) < 1e-5f) offset = -body->transform().Forward();
    t.SetPosition(pivot + glm::normalize(offset) * kThirdViewRadius);
    t.LookAt(pivot);
}

bool CameraController::BodyIsDead() const {
    const bs::Animator* anim = playerAnimator.Get();
    return anim && anim->GetBool(GameResources::AnimatorWords::WORD_DEATH);
}

void CameraController::DeathViewStep(bs::Camera& cam) {
    // Hands go with the life; the view leaves the falling body and looks down at it from behind.
    for (bs::Transform* child : cam.transform().Children())
        if (child->Object().GetComponent<bs::Camera>()) child->Object().SetActive(false);
    bs::GameObject* body = playerBody.Get();
    if (!body) return;
    bs::Transform& t = cam.transform();
    const glm::vec3 pivot = body->transform().Position() + glm::vec3(0, kDeathViewLookHeight, 0);
    glm::vec3 back = -body->transform().Forward();
    back.y = 0;
    // A body facing straight up or down has no length left once flattened, and normalising that
    // would give no usable direction.
    back = glm::length(back) > 1e-4f ? glm::normalize(back) : glm::vec3(0, 0, -1);
    const glm::vec3 target = pivot + back * kDeathViewDistance + glm::vec3(0, kDeathViewHeight, 0);
    t.SetPosition(target);
    t.LookAt(pivot);
}

void CameraController::FirstPersonStep(float dt) {
    bs::Camera* cam = currentCamera(Ctx()).Get();
    if (!cam) return;
    // The share of the remaining angle closed in one step: 0.4 at 0.02 seconds.
    const float rate = dt * 20.0f;
    bs::Transform& camera = cam->transform();
    if (BodyIsDead()) {
        DeathViewStep(*cam);
    } else {
        // Pitch goes to the camera alone; the body below takes its yaw from the same target, so
        // the two turn together.
        camera.SetRotation(PlayerMath::Slerp(
            camera.Rotation(), PlayerMath::Euler({verticalLookCamera, currentRotation.y, currentRotation.z}),
            rate));
        // PreparePlayer detaches the camera from the body, so it follows the spine only by copying
        // the positioner's place here.
        if (bs::GameObject* positioner = cameraPositioner(Ctx()).Get())
            camera.SetPosition(positioner->transform().Position());
    }

    if (bs::Animator* anim = playerAnimator.Get(); anim && !verticalFloat.empty()) {
        const float current = anim->GetFloat(verticalFloat);
        anim->SetFloat(
            verticalFloat,
            std::clamp(glm::mix(current, verticalLook, std::clamp(rate, 0.0f, 1.0f)), -1.0f, 1.0f));
    }
    // This runs after death too, so drags still turn the body and, with it, the side the death
    // view looks from.
    bs::GameObject* body = playerBody.Get();
    if (!body) return;
    body->transform().SetRotation(
        PlayerMath::Lerp(body->transform().Rotation(), PlayerMath::Euler(currentRotation), rate));
    if (bs::GameObject* arrow = compassArrow.Get()) {
        // Only the arrow's roll follows the yaw, read after the turn above; its other two angles
        // are kept.
        const glm::vec3 a = PlayerMath::EulerAngles(arrow->transform().Rotation());
        const float yaw = PlayerMath::EulerAngles(body->transform().Rotation()).y;
        arrow->transform().SetRotation(PlayerMath::Slerp(
            arrow->transform().Rotation(), PlayerMath::Euler({a.x, a.y, yaw + kCompassOffset}), dt * 8.0f));
    }
}
