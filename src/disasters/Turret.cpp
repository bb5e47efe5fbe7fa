/*
 * Turns a shot into a flying bullet on each client. Shoot sends the muzzle position through the
 * network identity, SpawnBulletRPC parses it on arrival, and SpawnBullet creates the bullet and
 * hands it to a FollowVector. ShootOffline goes straight to SpawnBullet, with no call sent. Both
 * paths need the template that OnStart loads and a muzzle object on the client that spawns the
 * bullet.
 */
#include "disasters/Turret.h"

#include "core/DisasterManager.h"
#include "core/FloatVector.h"
#include "disasters/FollowVector.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/Button.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(Turret, [](bs::TypeBuilder<Turret>& t) {
    t.Field("bulletSpeed", &Turret::bulletSpeed)
        .Field("interactionPoint", &Turret::interactionPoint)
        .Field("turretGear", &Turret::turretGear)
        .Field("cameraPoint", &Turret::cameraPoint)
        .Field("bulletMouthPoint", &Turret::bulletMouthPoint)
        .Field("bulletFXMouthPoint", &Turret::bulletFXMouthPoint)
        .Field("isBusy", &Turret::isBusy)
        .Field("bulletResource", &Turret::bulletResource)
        .Field("bulletTest", &Turret::bulletTest)
        .Field("horizontal", &Turret::horizontal)
        .Field("vertical", &Turret::vertical);
});

void Turret::OnCreate() {
    // Without an identity no handler is registered, and Shoot gives up too; ShootOffline still
    // works.
    if (auto* id = OwnIdentity()) id->Handle(calls::SpawnBullet, this, &Turret::SpawnBulletRPC);
}

void Turret::OnStart() {
    NorrinBehaviour::OnStart();
    std::string error;
    bulletRes = Ctx().resources().Template(bulletResource, error);
    if (!bulletRes) Ctx().log().Warn("Turret: no bullet template: " + error);
}

void Turret::OnFrame() {
    if (!bulletTest) return;
    // Cleared before firing, so setting the flag once gives one shot, even when the shot fails.
    bulletTest = false;
    ShootOffline();
}

bs::Button* Turret::GetLeaveButton() {
    DisasterManager* manager = DisasterManager::GetDisasterManager(Ctx());
    return manager ? manager->leaveTurretButton.Get() : nullptr;
}

bs::Button* Turret::GetFireButton() {
    DisasterManager* manager = DisasterManager::GetDisasterManager(Ctx());
    return manager ? manager->turretFireButton.Get() : nullptr;
}

glm::vec3 Turret::GetBulletTrajectory(const bs::GameObject& bullet) {
    const bs::Transform& t = bullet.transform();
    // A bullet at (0, 5, 0) whose up axis is (0, 0, 1) gets the target (0, 5, 100).
    return t.Position() + t.Up() * kTrajectoryLength;
}

std::optional<glm::vec3> Turret::Muzzle() {
    if (const bs::GameObject* mouth = bulletMouthPoint.Get()) return mouth->transform().Position();
    Ctx().log().Warn("Turret: no muzzle point, no shot");
    return std::nullopt;
}

void Turret::Shoot() {
    const auto muzzle = Muzzle();
    auto* id = OwnIdentity();
    if (!muzzle || !id) return;
    // The shooter creates no bullet here: its own copy comes from the same call, so spawning one
    // as well would double it.
    id->Send(calls::SpawnBullet, bs::net::Target::All, FloatVector::ToFloatArray(*muzzle));
}

void Turret::ShootOffline() {
    if (const auto muzzle = Muzzle()) SpawnBullet(*muzzle);
}

// Anyone at the turret may fire, so the sender is not checked; the position is.
void Turret::SpawnBulletRPC(const std::vector<float>& position) {
    if (const auto at = FloatVector::Parse(position))
        SpawnBullet(*at);
    else
        Ctx().log().Warn("SpawnBullet: the position is not three finite numbers");
}

bs::GameObject* Turret::SpawnBullet(const glm::vec3& position) {
    bs::GameObject* mouth = bulletMouthPoint.Get();
    // The muzzle is needed even though the position is given, because it becomes the bullet's
    // parent.
    if (!bulletRes || !mouth) {
        Ctx().log().Warn("Turret: no bullet template or muzzle, no bullet");
        return nullptr;
    }
    bs::GameObject* bullet = Ctx().Instantiate(bulletResource, position, bulletRes->rotation, mouth);
    if (!bullet) return nullptr;
    // Makes the template's rotation relative to the muzzle, so the bullet points where the muzzle
    // does. This must precede GetBulletTrajectory, which reads the resulting up axis.
    bullet->transform().SetLocalRotation(bulletRes->rotation);
    auto* flight = bullet->AddComponent<FollowVector>();
    // A world point worked out once: turning the muzzle later does not move it.
    flight->target = GetBulletTrajectory(*bullet);
    flight->instanctly = false;
    flight->speed = bulletSpeed;
    flight->destroyObjectOnTargetOrDistance = true;
    flight->distanceForDestroy = kArrivalDistance;
    flight->actionOnRemoval = [] {};
    flight->StartMoving();
    return bullet;
}
