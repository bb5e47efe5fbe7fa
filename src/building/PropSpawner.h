#pragma once
// The build tool: aims from the centre of the player camera's screen, snaps
// the aimed point to the build grid, parks the local placement marker there
// and keeps the grid's working height in step with the aimed surface; shows
// the aimed block's health and tools; opens and closes the building panel
// (moving the joystick with it); removes an aimed block from the room; picks
// up and carries a block.

#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/BuildTool.h"
#include "core/NorrinBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/physics/PhysicsWorld.h"

namespace bs {
class Camera;
class Context;
}  // namespace bs

class PropSpawner : public NorrinBehaviour, public BuildTool {
public:
    static constexpr float kAimDistance = 20.0f;
    static constexpr float kPickDistance = 10.0f;
    static constexpr int kAimLayerMask = -5;  // every layer but 2
    static constexpr glm::vec3 kParked{9999.0f, 9999.0f, 9999.0f};
    static constexpr const char* kNotYourBlock = "Only its builder can remove this block";
    static constexpr float kFaceOffset = 1.2f;  // out of an aimed block face
    static constexpr float kCarrySpeed = 8.0f;
    static constexpr const char* kMarkerTemplate = "mark_prop_box1";
    static constexpr const char* kDestroySound = "sound_box_destroyed";

    bs::Ref<bs::Camera> targetCamera;
    bs::Ref<bs::GameObject> inventory;
    bs::Ref<bs::GameObject> propTools;
    bs::Ref<bs::GameObject> joystick;
    bs::Ref<bs::GameObject> joystickBase;
    bs::Ref<bs::GameObject> stick;
    bs::Ref<bs::GameObject> specialPropButton;
    bool canBuild = true;
    bool allowNewProps = true;
    bool buildMode = true;
    bs::Ref<bs::GameObject> markCube;
    bs::Ref<bs::GameObject> grabbingObject;
    float grabDistance = 0.0f;

    static PropSpawner* GetPropSpawner(bs::Context& ctx);
    bs::GameObject* GetMarkCube() const { return markCube.Get(); }
    // The marker stands on an aimed surface (it is parked while the aim meets nothing).
    bool MarkerOnSurface() const;

    void Switch();
    void SwitchBuildingPanel();
    void SetEnabledProps(bool b) override;
    void SetCanBuild(bool b) override { canBuild = b; }
    void OpenInventory() override;
    void DestroyObject();
    void Pick();
    std::optional<bs::RaycastHit> RaycastHitting(float distance,
                                                 int layerMask = bs::PhysicsWorld::kAllLayers);
    glm::vec3 GetCenterCameraPointUsingDistance(float distance) const;
    void Open() {}
    void Close() {}

    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    // The object a hit stands for: its rigid body's object, else the collider's.
    static bs::GameObject* HitObject(const bs::RaycastHit& hit);
    glm::vec3 MarkerPosition(const std::optional<bs::RaycastHit>& hit, bool onProp) const;
    void PlaceMarker(const glm::vec3& position);
    void UpdateHeight(const bs::RaycastHit& hit, const bs::GameObject& hitObject);
    void ShowBlockInfo(bs::GameObject* block, bs::Camera& camera);
    // Screen point (pixels) for the top centre of the block tools: just below the aimed block, or
    // the nearest place above or below it that leaves every control and label of the screen free.
    glm::vec2 ToolsTop(const bs::GameObject& block, const bs::Camera& camera);
    static constexpr float kToolsGap = 10.0f;  // canvas units between the block and its tools
    void MoveJoystick(bool panelOpen);
    void Drop(bs::GameObject& anchor);

    bool markerFailed_ = false;
};
