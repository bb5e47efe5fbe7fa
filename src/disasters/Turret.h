#pragma once
// A gun emplacement. A shot travels as one remote call carrying the muzzle
// position; every client then flies its own bullet 100 units straight along
// the bullet's up axis. The manned-emplacement data (player, aim, points) is
// kept for the scene but no operation here reads it.

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/NorrinBehaviour.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetTypes.h"

namespace bs {
class Button;
class GameObject;
struct ObjectDesc;
}  // namespace bs

class Turret : public NorrinBehaviour {
public:
    static constexpr float kTrajectoryLength = 100.0f;
    static constexpr float kArrivalDistance = 2.0f;

    float bulletSpeed = 14.0f;
    bs::Ref<bs::GameObject> interactionPoint;
    bs::Ref<bs::GameObject> turretGear;
    bs::Ref<bs::GameObject> cameraPoint;
    bs::Ref<bs::GameObject> bulletMouthPoint;  // bullets start here, as its children
    bs::Ref<bs::GameObject> bulletFXMouthPoint;
    const bs::ObjectDesc* bulletRes = nullptr;  // loaded when the turret first becomes active
    bool isBusy = false;
    std::string bulletResource = "TurretBullet";
    bool bulletTest = false;  // fires one local shot on the next frame
    float horizontal = 0.0f;
    float vertical = 0.0f;
    std::optional<bs::net::Player> playerUsing;

    void SetBusy(bool b) { isBusy = b; }
    bs::Button* GetLeaveButton();
    bs::Button* GetFireButton();
    static glm::vec3 GetBulletTrajectory(const bs::GameObject& bullet);
    void Shoot();
    void ShootOffline();
    // Creates and launches this client's copy of one bullet.
    bs::GameObject* SpawnBullet(const glm::vec3& position);
    void Use() {}

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void SpawnBulletRPC(const std::vector<float>& position);
    // The muzzle position, or nothing (logged) when the turret has no muzzle.
    std::optional<glm::vec3> Muzzle();
};
