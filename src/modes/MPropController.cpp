/*
 * Turns this client's player into a prop. SpawnRandomProp picks a body and a place,
 * SpawnPropPlayer creates the networked object, and PreprarePropPlayer gives it a local mover and
 * points controls, camera and listener at it. After that OnFrame watches the body's PlayerStatus
 * and has the body removed once it is dead. body_ and caught_ link the two halves and are set anew
 * for each body.
 */
#include "modes/MPropController.h"

#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "core/MultiTag.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/net/Network.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerLinks.h"
#include "player/PlayerStatus.h"

namespace Norrin::GameModes {

BS_COMPONENT_NAMED(MPropController, "MPropController", [](bs::TypeBuilder<MPropController>& t) {
    t.Method("SpawnRandomProp", &MPropController::SpawnRandomProp);
});

namespace {
constexpr const char* kPlayerCameraTag = "PlayerCamera";
const glm::vec3 kCameraOffset{2.0f, 5.0f, 2.0f};
}  // namespace

void MPropController::SpawnRandomProp() {
    bs::Context& ctx = Ctx();
    const char* name =
        propHuntNames[static_cast<size_t>(ctx.random().Range(0, static_cast<int>(propHuntNames.size())))];
    bs::GameObject* spawn = MultiTag::FindFirst(ctx, TAG_PROP_SPAWN);
    if (!spawn)
        ctx.log().Warn("MPropController: no \"PropSpawn\" point; the prop appears at the world origin");
    SpawnPropPlayer(name, SpawnSlot(ctx, spawn ? spawn->transform().Position() : glm::vec3(0.0f)));
}

glm::vec3 MPropController::SpawnSlot(bs::Context& ctx, const glm::vec3& point) {
    // Every prop of a round appears at once, each created by its own client. A body made
    // inside another prop's body is pushed out of it, often down through the ground, and
    // falls into the water below the map: so each player takes a place of its own around the
    // point, by its place in the room's list, which every client sees alike.
    int index = 0;
    // Without a network, or when this client is not in the list, the index stays 0 and the prop
    // takes the first place.
    if (auto* net = bs::net::Network::Of(ctx)) {
        const auto players = net->PlayerList();
        const int me = net->LocalActor();
        for (size_t i = 0; i < players.size(); ++i)
            if (players[i].actor == me) index = static_cast<int>(i);
    }
    // Index 0 lands at (3, 0, 0) from the point, index 1 at 45 degrees, about (2.1, 0, 2.1).
    // Neighbouring places are 2 * 3 * sin(22.5°), about 2.3, apart, which clears the crate's 1.4
    // even across its diagonal of about 2.0. Index 8 wraps round to the first place.
    const float angle = glm::two_pi<float>() * static_cast<float>(index % kSpawnSlots) / kSpawnSlots;
    return point + glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * kSpawnSlotRadius;
}

void MPropController::SpawnPropPlayer(const std::string& propName, const glm::vec3& pos) {
    bs::Context& ctx = Ctx();
    std::string error;
    // Looked up first for its rotation, and so that an unknown name is reported before anything is
    // created in the room.
    const bs::ObjectDesc* desc = ctx.resources().Template(propName, error);
    if (!desc) {
        ctx.log().Error("no prop body \"" + propName + "\": " + error);
        return;
    }
    bs::GameObject* body = PlayerLinks::CreateNetworked(ctx, propName, pos, desc->rotation);
    if (!body) {
        ctx.log().Error("the prop body \"" + propName + "\" could not be created");
        return;
    }
    ctx.log().Info("MPropController: playing as " + propName);
    PreprarePropPlayer(body);
}

void MPropController::PreprarePropPlayer(bs::GameObject* propPlayer) {
    if (!propPlayer) return;
    bs::Context& ctx = Ctx();
    // Kinematic, so that physics does not pull the body against the mover added below.
    if (auto* rigidbody = propPlayer->GetComponent<bs::Rigidbody>()) rigidbody->isKinematic = true;
    // This client moves the body with a mover of the body's own size; the
    // body's collider, which the others' shots hit, would only get in its way here.
    glm::vec3 size(1.0f);
    for (bs::Collider* c : propPlayer->GetComponents<bs::Collider>()) {
        // With several boxes the last one gives the size; with none the unit cube stays.
        if (c->Shape().kind == bs::ShapeDesc::Kind::Box) size = c->Shape().size;
        c->SetEnabled(false);
    }
    auto* mover = propPlayer->AddComponent<bs::CharacterController>();
    // The height is at least twice the radius, since a capsule cannot be shorter than its two
    // round ends. A body of 0.2 x 0.3 x 0.2 gets radius 0.2 and height 0.4; a unit cube gets 0.5
    // and 1.
    mover->radius = std::max(0.2f, std::min(size.x, size.z) * 0.5f);
    mover->height = std::max(size.y, 2.0f * mover->radius);

    if (PlayerController* controller = PlayerController::GetPlayerController(ctx))
        controller->AssignPlayer(propPlayer, false);
    else
        ctx.log().Warn("MPropController: no player controller to move the prop");

    // The old camera goes before the new one is tagged; in the other order this call would destroy
    // the new camera too. The shared tag also lets the next prop clear this camera away.
    MultiTag::DestroyContainingTag(ctx, kPlayerCameraTag);
    bs::GameObject* cameraObject = ctx.CreateObject("PropCamera");
    cameraObject->transform().SetPosition(propPlayer->transform().Position() + kCameraOffset);
    auto* camera = cameraObject->AddComponent<bs::Camera>();
    PlayerLinks::AddAudioListener(*cameraObject);
    cameraObject->AddComponent<MultiTag>()->AddTag(kPlayerCameraTag);
    CameraController::currentCamera(ctx) = bs::Ref<bs::Camera>(camera);
    if (CameraController* look = CameraController::GetCameraController(ctx)) {
        look->observerMode = false;
        look->AssignPlayerBody(propPlayer);
        look->thirdViewCamera = bs::Ref<bs::Camera>(camera);
        look->thirdViewMode = true;
    } else {
        ctx.log().Warn("MPropController: no look controller to follow the prop");
    }
    body_ = bs::Ref<bs::GameObject>(propPlayer);
    // Reset along with the body, or a prop of a later round would never be noticed as caught.
    caught_ = false;
}

void MPropController::OnFrame() {
    bs::GameObject* body = body_.Get();
    if (!body || caught_) return;
    const PlayerStatus* status = body->GetComponent<PlayerStatus>();
    if (!status || !status->isDead) return;
    // Without this latch each frame of the wait would start another removal of the same body.
    caught_ = true;
    StartRoutine(TakeOutCaughtBody(body_));
}

// The body is passed by value because body_ may already hold another one when the wait ends.
bs::Routine MPropController::TakeOutCaughtBody(bs::Ref<bs::GameObject> body) {
    co_await bs::Wait(CAUGHT_SECONDS);
    PlayerLinks::DestroyNetworked(Ctx(), body.Get());
}

}  // namespace Norrin::GameModes
