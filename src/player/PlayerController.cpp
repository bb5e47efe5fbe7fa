#include "player/PlayerController.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "economy/ItemDetails.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "player/CameraController.h"
#include "player/CharacterAnimation.h"
#include "player/EulerAngles.h"
#include "player/PlayerHands.h"
#include "player/PlayerLinks.h"
#include "player/PlayerSerialization.h"
#include "player/PlayerStatus.h"
#include "player/Weapon.h"
#include "player/WeaponManager.h"

BS_COMPONENT(PlayerController, [](bs::TypeBuilder<PlayerController>& t) {
    t.Field("character", &PlayerController::character)
        .Field("walkSpeed", &PlayerController::walkSpeed)
        .Field("waitArea", &PlayerController::waitArea)
        .Field("loading", &PlayerController::loading)
        .Field("freezePlayer", &PlayerController::freezePlayer)
        .Field("characterViewerPoint", &PlayerController::characterViewerPoint)
        .Listed();
});

namespace {

using Words = GameResources::AnimatorWords;
using Names = GameResources::ObjectNames;

constexpr const char* kPlayerCameraTag = "PlayerCamera";
constexpr float kFirstPersonArmScale = 0.25f;
// The hand in that thin arm, a little over a third of its own size: a hand of the gun's scale.
constexpr float kFirstPersonHandScale = 1.4f;
constexpr const char* kIgnoreExplosionTag = "IgnoreExplosion";
constexpr const char* kHipsJoint = "Hips_jnt";
constexpr const char* kShoulderJoint = "Hips_jnt/Spine_jnt/Spine_jnt 1/Chest_jnt/Shoulder_Right_jnt";
constexpr const char* kArmJoint = "Hips_jnt/Spine_jnt/Spine_jnt 1/Chest_jnt/Shoulder_Right_jnt/Arm_Right_jnt";
constexpr const char* kForearmJoint =
    "Hips_jnt/Spine_jnt/Spine_jnt 1/Chest_jnt/Shoulder_Right_jnt/Arm_Right_jnt/Forearm_Right_jnt";
constexpr const char* kRightHandJoint =
    "Hips_jnt/Spine_jnt/Spine_jnt "
    "1/Chest_jnt/Shoulder_Right_jnt/Arm_Right_jnt/Forearm_Right_jnt/Hand_Right_jnt";
constexpr const char* kHeadJoint = "Hips_jnt/Spine_jnt/Spine_jnt 1/Chest_jnt/Neck_jnt/Head_jnt";
// Where the hand model's right hand rests in the depth camera's space until PlayerHands keeps it
// under the Fire button, and how the gun sits in it (small enough to fit under the controls).
constexpr glm::vec3 kHeldHandPosition{0.27f, -0.26f, 0.75f};
constexpr glm::vec3 kHeldWeaponAngles{-2.0f, -5.0f, 0.0f};
constexpr float kHeldWeaponScale = 0.22f;
constexpr float kSinkPerSecond = 10.0f;
constexpr float kJumpFactor = 6.0f;
constexpr float kFallDecay = 3.0f;

struct ControllerStatics {
    bs::Ref<PlayerController> reference;
};

// Leaves only what is drawn: nothing of a networked character may act, collide or be hit.
void StripToModel(bs::GameObject& model) {
    bs::Context& ctx = model.Ctx();
    std::vector<bs::Component*> removed;
    for (auto* c : model.GetComponents<bs::Animator>()) removed.push_back(c);
    for (auto* c : model.GetComponents<bs::net::NetworkIdentity>()) removed.push_back(c);
    for (auto* c : model.GetComponents<PlayerSerialization>()) removed.push_back(c);
    for (auto* c : model.GetComponents<bs::Rigidbody>()) removed.push_back(c);
    for (auto* c : model.GetComponents<PlayerStatus>()) removed.push_back(c);
    for (auto* c : model.GetComponentsInChildren<bs::Collider>(true)) removed.push_back(c);
    for (auto* c : model.GetComponentsInChildren<CharacterAnimation>(true)) removed.push_back(c);
    for (auto* c : model.GetComponents<ItemDetails>()) removed.push_back(c);
    for (bs::Component* c : removed) {
        c->SetEnabled(false);  // off at once: the removal itself waits for the end of the frame
        ctx.Destroy(c);
    }
}

// The replaced character goes at the end of the frame; until then it must not shove the new one aside.
void RetireCharacter(bs::Context& ctx, bs::GameObject* body) {
    if (!body || body->IsDestroying()) return;
    for (bs::Collider* c : body->GetComponentsInChildren<bs::Collider>(true)) c->SetEnabled(false);
    PlayerLinks::DestroyNetworked(ctx, body);
}

void Place(bs::GameObject* o, const glm::vec3& localPosition, const glm::vec3& localAngles) {
    if (!o) return;
    o->transform().SetLocalPosition(localPosition);
    o->transform().SetLocalRotation(PlayerMath::Euler(localAngles));
}

}  // namespace

bs::Ref<PlayerController>& PlayerController::staticPlayerControllerReference(bs::Context& ctx) {
    return ctx.Global<ControllerStatics>().reference;
}

PlayerController* PlayerController::GetPlayerController(bs::Context& ctx) {
    if (PlayerController* p = staticPlayerControllerReference(ctx).Get()) return p;
    return ctx.FindFirstListed<PlayerController>();
}

void PlayerController::SetLayerRecursively(bs::GameObject* object, int layer) {
    if (object) object->SetLayerRecursively(layer);
}

bs::GameObject* PlayerController::CharacterObject() const {
    bs::CharacterController* mover = character.Get();
    return mover ? &mover->object() : nullptr;
}

void PlayerController::SpawnCharacterAt(const glm::vec3& position) {
    SpawnPlayer(position.x, position.y, position.z);
}

bool PlayerController::TeleportCharacter(const glm::vec3& position) {
    bs::CharacterController* mover = character.Get();
    if (!mover) return false;
    mover->SetEnabled(false);
    mover->object().transform().SetPosition(position);
    mover->SetEnabled(true);
    return true;
}

bs::GameObject* PlayerController::AnimatedBody() const {
    return animator ? &animator->object() : nullptr;
}

bool PlayerController::ShowLoadingOverlay() {
    if (!loading) return false;
    loading->SetActive(true);
    return true;
}

void PlayerController::OnCreate() {
    staticPlayerControllerReference(Ctx()) = bs::Ref<PlayerController>(this);
    LocalPlayerControl::Registered(Ctx()) = bs::Ref<PlayerController>(this);
}

void PlayerController::OnStart() {
    SpawnPlayer();
}

bs::GameObject* PlayerController::SpawnPlayer() {
    bs::GameObject* area = waitArea.Get();
    if (!area) {
        Ctx().log().Warn("PlayerController: no wait area; spawning at the world origin");
        return SpawnPlayer(0, 0, 0);
    }
    const glm::vec3 p = area->transform().Position();
    return SpawnPlayer(p.x, p.y, p.z);
}

bs::GameObject* PlayerController::SpawnPlayer(float x, float y, float z) {
    bs::Context& ctx = Ctx();
    MultiTag::DestroyContainingTag(ctx, kPlayerCameraTag);
    RetireCharacter(ctx, CharacterObject());

    const std::string& name = GameResources::Game::CHARACTER(ctx);
    std::string error;
    const bs::ObjectDesc* desc = ctx.resources().Template(name, error);
    if (!desc) {
        ctx.log().Error("spawn abandoned: the character template \"" + name +
                        "\" cannot be loaded: " + error);
        return nullptr;
    }
    bs::GameObject* body = PlayerLinks::CreateNetworked(ctx, name, {x, y, z}, desc->rotation);
    if (!body) {
        ctx.log().Error("spawn abandoned: the character \"" + name + "\" could not be created");
        return nullptr;
    }
    PreparePlayer(body);
    if (CameraController* look = CameraController::staticReference(ctx).Get()) {
        // A fresh character is seen from its own eyes, also after a life as a prop or a death.
        look->observerMode = false;
        look->thirdViewMode = false;
        if (bs::Camera* preview = look->cameraPreview.Get()) preview->object().SetActive(false);
        look->AssignPlayerBody(body);
    }
    AssignPlayer(body, false);
    if (bs::GameObject* overlay = loading.Get()) overlay->SetActive(false);
    CreatePreviewCopy();
    return body;
}

void PlayerController::CreatePreviewCopy() {
    bs::Context& ctx = Ctx();
    bs::GameObject* point = characterViewerPoint.Get();
    if (!point) {
        ctx.log().Debug("PlayerController: no character viewer point; no preview copy");
        return;
    }
    if (bs::Transform* old = point->transform().Child(0)) ctx.Destroy(&old->Object());
    // Only this player looks at the preview, so it stays on this client: a networked copy
    // piled up in the room with every spawn and offered hazards a "player" parked in the sky.
    const std::string& name = GameResources::Game::CHARACTER(ctx);
    std::string error;
    const bs::ObjectDesc* desc = ctx.resources().Template(name, error);
    bs::GameObject* copy =
        desc ? ctx.Instantiate(name, point->transform().Position(), desc->rotation) : nullptr;
    if (!copy) {
        ctx.log().Warn("PlayerController: no preview copy: the character \"" + name + "\" cannot be created");
        return;
    }
    StripToModel(*copy);
    copy->transform().SetRotation(PlayerMath::Euler({0, 180, 0}));
    copy->transform().SetParent(&point->transform(), true);
    copy->SetTag("Protected");
    SetLayerRecursively(copy, LAYER_PREVIEW);
}

void PlayerController::AssignPlayer(bs::GameObject* localPlayer, bool prepare) {
    RetireCharacter(Ctx(), CharacterObject());
    carried = false;
    if (!localPlayer) return;
    if (prepare)
        PreparePlayer(localPlayer);
    else
        character = bs::Ref<bs::CharacterController>(localPlayer->GetComponent<bs::CharacterController>());
    animator = bs::Ref<bs::Animator>(localPlayer->GetComponent<bs::Animator>());
}

void PlayerController::PreparePlayer(bs::GameObject* playerObject) {
    if (!playerObject) return;
    bs::Context& ctx = Ctx();
    ctx.log().Info("Preparing player: " + playerObject->Name());

    // The mover is this client's volume of the body: the template's own capsule (which lets
    // other clients hit this character) would only get in its way here.
    for (bs::Collider* c : playerObject->GetComponents<bs::Collider>()) c->SetEnabled(false);
    auto* mover = playerObject->AddComponent<bs::CharacterController>();
    mover->center = {0, 1.5f, 0};
    mover->radius = 0.5f;
    mover->height = 3.0f;
    playerObject->AddComponent<WeaponManager>();

    bs::GameObject* spine = playerObject->Find(Names::OBJECT_NAME_SPINE_JNT1);
    if (!spine) {
        ctx.log().Warn("Preparing player: no joint \"" + std::string(Names::OBJECT_NAME_SPINE_JNT1) +
                       "\"; the camera rides on the body itself");
        spine = playerObject;
    }
    bs::GameObject* cameraObject = ctx.CreateObject("Camera", spine);
    PlayerLinks::AddAudioListener(*cameraObject);
    auto* camera = cameraObject->AddComponent<bs::Camera>();
    camera->cullingMask = MAIN_CAMERA_MASK;
    camera->nearClip = 0.1f;
    camera->farClip = 8000.0f;
    cameraObject->transform().SetLocalPosition({-1.08f, 0, -0.25f});

    bs::GameObject* positioner = ctx.CreateObject("CameraPositioner");
    positioner->transform().SetPosition(cameraObject->transform().Position());
    positioner->transform().SetParent(&spine->transform(), true);
    CameraController::currentCamera(ctx) = bs::Ref<bs::Camera>(camera);
    CameraController::cameraPositioner(ctx) = bs::Ref<bs::GameObject>(positioner);

    cameraObject->AddComponent<MultiTag>()->AddTag(kPlayerCameraTag);
    cameraObject->transform().SetParent(nullptr, true);
    cameraObject->SetName("CAMERA_1");

    bs::GameObject* depthObject = ctx.CreateObject("CameraDepth", cameraObject);
    auto* depth = depthObject->AddComponent<bs::Camera>();
    depth->clearFlags = bs::CameraClear::DepthOnly;
    depth->cullingMask = DEPTH_CAMERA_MASK;
    depth->depth = camera->depth + 1;  // drawn over the main view
    auto* depthTags = depthObject->AddComponent<MultiTag>();
    depthTags->AddTag(kIgnoreExplosionTag);
    Place(depthObject, glm::vec3(0.0f), glm::vec3(0.0f));

    PlayerLinks::SetBuildToolCamera(ctx, camera);
    depthObject->SetName("CAMERA_2");
    depthTags->AddTag(kPlayerCameraTag);

    // The rule of one layer per direct child suits rigs whose meshes are siblings of the skeleton;
    // ours hang every mesh on the joints below "Hips_jnt", so the whole body goes on the own-body
    // layer, the skeleton included (its joints hold no colliders, so aiming is not affected).
    for (bs::Transform* child : playerObject->transform().Children())
        child->Object().SetLayerRecursively(LAYER_OWN_BODY);
    if (bs::GameObject* head = playerObject->Find(Names::OBJECT_NAME_SPINE_HEAD)) ctx.Destroy(head);
    CreateHand(depthObject);
}

void PlayerController::CreateHand(bs::GameObject* camera) {
    if (!camera) return;
    bs::Context& ctx = Ctx();
    bs::GameObject* cameraParent = camera->Parent();
    bs::GameObject* hand = ctx.Instantiate(GameResources::Game::CHARACTER(ctx), glm::vec3(0.0f),
                                           glm::quat(1, 0, 0, 0), cameraParent ? cameraParent : camera);
    if (!hand) {
        ctx.log().Error("no hand model: the character template cannot be created");
        return;
    }
    for (PlayerStatus* s : hand->GetComponents<PlayerStatus>()) ctx.Destroy(s);
    hand->transform().SetParent(&camera->transform(), false);
    Place(hand, {0, -2.51f, -0.02f}, {0, 0.9300001f, 0.005f});
    StripToModel(*hand);

    bs::GameObject* shoulder = hand->Find(kShoulderJoint);
    bs::GameObject* arm = hand->Find(kArmJoint);
    if (bs::GameObject* head = hand->Find(kHeadJoint)) {
        glm::vec3 p = head->transform().LocalPosition();
        p.z = -0.52f;
        head->transform().SetLocalPosition(p);
    }
    SetLayerRecursively(shoulder, LAYER_HANDS);
    SetLayerRecursively(hand, LAYER_HANDS);
    Place(shoulder, {-0.22f, 0.27f, -0.48f}, {-119.417f, 8.620987f, 89.99999f});
    Place(arm, {-0.95f, 0.24f, -0.33f}, {-2.59f, -35.118f, -13.138f});
    Place(hand, {0.01f, -2.55f, -0.1f}, {-6.763f, -0.683f, -1.732f});
    // Our blocky arm is thicker than the model those poses were made for: a
    // thinner arm keeps the view clear while the gun stays in the same hand.
    if (shoulder) shoulder->transform().SetLocalScale(glm::vec3(kFirstPersonArmScale));
    if (bs::GameObject* palm = hand->Find(kRightHandJoint))
        palm->transform().SetLocalScale(glm::vec3(kFirstPersonHandScale));
    // Only the right forearm and hand belong in the frame: the rest of the copy (legs, torso, the
    // other arm, the upper arm right at the lens) would cross the view.
    const bs::GameObject* forearm = hand->Find(kForearmJoint);
    for (bs::render::MeshRenderer* r : hand->GetComponentsInChildren<bs::render::MeshRenderer>(true))
        if (!forearm || !r->transform().IsChildOf(forearm->transform())) r->SetEnabled(false);
    // The poses above put our rig's hand below and left of the frame: carry the whole copy so the
    // right hand rests in the lower right of the view.
    // The hand sway keeps only the copy's yaw, so it is measured without the tilt given above.
    hand->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (bs::GameObject* palm = hand->Find(kRightHandJoint)) {
        const glm::vec3 at = camera->transform().InverseTransformPoint(palm->transform().Position());
        hand->transform().SetLocalPosition(hand->transform().LocalPosition() + (kHeldHandPosition - at));
    }
    HoldWeapon(*hand, *camera);
    hand->AddComponent<PlayerHands>()->Keep(hand->Find(kRightHandJoint));
}

void PlayerController::HoldWeapon(bs::GameObject& hand, const bs::GameObject& camera) {
    bs::Context& ctx = Ctx();
    bs::GameObject* palm = hand.Find(kRightHandJoint);
    const std::string& gunName = PlayerLinks::CurrentWeapon(ctx);
    if (!palm || gunName.empty()) return;
    bs::GameObject* gun = ctx.Instantiate(gunName, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), palm);
    if (!gun) return;  // the engine log names the missing template
    // Pointing where the camera looks, a little inwards, whatever the arm's pose.
    gun->transform().SetPosition(palm->transform().Position());
    // Full size in the thinned arm.
    const glm::vec3 palmScale = palm->transform().LossyScale();
    gun->transform().SetLocalScale(glm::vec3(kHeldWeaponScale / std::max(palmScale.x, 1e-3f)));
    gun->transform().SetRotation(camera.transform().Rotation() * PlayerMath::Euler(kHeldWeaponAngles));
    // Drawn only: the real weapon (with its numbers and fire point) stays with the body.
    for (bs::Component* c : gun->GetComponents<Weapon>()) ctx.Destroy(c);
    for (bs::Component* c : gun->GetComponents<ItemDetails>()) ctx.Destroy(c);
    gun->SetName("HeldWeapon");
    gun->SetLayerRecursively(LAYER_HANDS);
    // The hand closes round the grip, not the barrel.
    if (const bs::GameObject* grip = gun->Find("Grip"))
        gun->transform().SetPosition(gun->transform().Position() + palm->transform().Position() -
                                     grip->transform().Position());
}

void PlayerController::OnFrame() {
    if (bs::Animator* anim = animator.Get()) {
        anim->SetInteger(PlayerSerialization::WORD_ANIMATION, 0);
        anim->SetInteger(Words::WORD_GUN_TYPE, 0);
    }
}

void PlayerController::OnPhysicsStep() {
    bs::Animator* anim = animator.Get();
    if (!anim || anim->GetBool(Words::WORD_DEATH)) return;
    bs::Context& ctx = Ctx();
    const float dt = ctx.time().DeltaTime();
    verticalAxis = ctx.input().GetAxis("Vertical");
    horizontalAxis = ctx.input().GetAxis("Horizontal");
    jump = ctx.input().GetButton("Jump");

    CameraController* look = CameraController::staticReference(ctx).Get();
    if (look && look->thirdViewMode) {
        bs::GameObject* body = look->playerBody.Get();
        bs::Camera* orbit = look->thirdViewCamera.Get();
        if (verticalAxis != 0 && body && orbit) {
            const glm::vec3 b = PlayerMath::EulerAngles(body->transform().Rotation());
            const float yaw = PlayerMath::EulerAngles(orbit->transform().Rotation()).y;
            body->transform().SetRotation(PlayerMath::Euler({b.x, yaw, b.z}));
        }
        horizontalAxis = 0;
    }

    bs::CharacterController* mover = character.Get();
    if (!mover) return;
    if (mover->IsGrounded())
        verticalVelocity = ctx.input().GetKeyDown("Space") || jump ? 1.0f : 0.0f;
    else
        verticalVelocity -= kFallDecay * dt;

    anim->SetFloat(Words::WORD_WALK_SPEED, horizontalAxis + verticalAxis != 0 ? walkSpeed : 0.0f);
    const glm::vec3 local(horizontalAxis, verticalVelocity * kJumpFactor, verticalAxis);
    walkDirection = mover->transform().TransformDirection(local) * (walkSpeed * dt);
    walkDirection.y -= kSinkPerSecond * dt;
    if (!freezePlayer && !carried) mover->Move(walkDirection);
}
