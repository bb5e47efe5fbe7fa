#pragma once
// The look controller: drags over the look area turn the player body and tilt
// the first-person camera; in third-view mode a camera orbits the body.
// It sits on the look area itself, so the interface sends it the drags.

#include <string>

#include <glm/glm.hpp>

#include "core/MatchCamera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Pointer.h"

namespace bs {
class Animator;
class Camera;
class Context;
class GameObject;
}  // namespace bs

class CameraController : public bs::Component,
                         public bs::PointerPressHandler,
                         public bs::DragHandler,
                         public MatchCamera {
public:
    std::string verticalFloat;
    std::string horizontalFloat;  // carried by scene data, not applied
    bs::Ref<bs::Animator> playerAnimator;
    bs::Ref<bs::GameObject> playerBody;
    float deltaX = 0;
    float deltaY = 0;
    float sensibility = 8;
    float maximumSensibility = 10;
    float verticalLook = 0;
    float verticalLookCamera = 0;
    glm::vec3 currentRotation{0.0f};
    bool thirdViewMode = false;
    bool observerMode = false;
    bs::Ref<bs::Camera> thirdViewCamera;
    bs::Ref<bs::Camera> cameraPreview;
    bs::Ref<bs::GameObject> compassArrow;

    // The per-client statics: the registered controller, the first-person camera
    // ("CAMERA_1") and the object that camera rides on.
    static bs::Ref<CameraController>& staticReference(bs::Context& ctx);
    static bs::Ref<bs::Camera>& currentCamera(bs::Context& ctx);
    static bs::Ref<bs::GameObject>& cameraPositioner(bs::Context& ctx);

    static CameraController* GetCameraController(bs::Context& ctx);
    static float DeltaX(bs::Context& ctx);
    static float DeltaY(bs::Context& ctx);
    static float ClampAngle2(float angle, float min, float max);

    void AssignPlayerBody(bs::GameObject* body);
    // Third-person view of another player's body, as an observer.
    void ObserveBody(bs::GameObject& body) override;
    void OnDrag(glm::vec2 delta);
    void OnPointerUp();

    // The look area's events.
    void OnDrag(const bs::PointerEventData& e) override { OnDrag(e.delta); }
    void OnPointerUp(const bs::PointerEventData&) override { OnPointerUp(); }

    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    // Degrees per pixel are sensibility / maximumSensibility, so a drag is divided by this.
    float Divisor() const { return maximumSensibility / sensibility; }
    void ThirdViewStep(float dt);
    bool BodyIsDead() const;
    // After death the first-person camera leaves the body until the spectator view takes over.
    void DeathViewStep(bs::Camera& cam);
    void FirstPersonStep(float dt);
};
