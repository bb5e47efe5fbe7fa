/*
 * Builds the worlds the sky tests run in. SkyClient makes one client, puts it in a room of its own
 * and steps one frame, so tests start from a running state; its helpers then assemble scene
 * objects from colliders, bodies and tags. JoinTwo serves the networked tests instead, with two
 * clients in a shared room.
 */
#include "SkyFixture.h"

#include "platform/client/ClientSystems.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerStatus.h"
#include "support/LoopbackWorld.h"

int CountNamed(bs::Context& ctx, const std::string& name) {
    int n = 0;
    for (const auto& o : ctx.Objects())
        if (o->Name() == name && !o->IsDestroying()) ++n;
    return n;
}

std::pair<bs::Context*, bs::Context*> JoinTwo(bs::LoopbackWorld& world, const std::string& room) {
    bs::Context& a = world.AddClient("a", 1);
    bs::Context& b = world.AddClient("b", 2);
    // Joining order matters: a enters first and so becomes the master. If either join fails both
    // pointers are null, which callers must check before dereferencing.
    if (!world.JoinRoom(a, room) || !world.JoinRoom(b, room)) return {nullptr, nullptr};
    return {&a, &b};
}

SkyClient::SkyClient() {
    bs::ClientSetup setup;
    setup.name = "sky";
    setup.assetsDir = BRICKSTORM_ASSETS;
    // A fixed seed keeps random choices the same from run to run.
    setup.seed = 7;
    ctx_ = bs::MakeClient(std::move(setup));
    bs::net::Network::Of(*ctx_)->CreateRoom("solo", {});
    Frame();
}

SkyClient::~SkyClient() = default;

bs::GameObject* SkyClient::Ground() {
    bs::GameObject* o = ctx().CreateObject("Ground");
    o->AddComponent<bs::PlaneCollider>();
    return o;
}

bs::GameObject* SkyClient::Box(const glm::vec3& at, const std::string& engineTag) {
    bs::GameObject* o = ctx().CreateObject("Box");
    o->SetTag(engineTag);
    o->transform().SetPosition(at);
    o->AddComponent<bs::BoxCollider>()->size = glm::vec3(2.0f);
    return o;
}

bs::GameObject* SkyClient::Physical(const glm::vec3& at, const std::string& engineTag) {
    bs::GameObject* o = Box(at, engineTag);
    // Kinematic, so gravity and collisions do not move it, and any displacement a test measures
    // was applied by code.
    o->AddComponent<bs::Rigidbody>()->isKinematic = true;
    return o;
}

PlayerStatus* SkyClient::Body(const glm::vec3& at) {
    bs::GameObject* o = ctx().CreateObject("Body");
    o->SetTag("Player");
    o->transform().SetPosition(at);
    o->AddComponent<bs::net::NetworkIdentity>();
    auto* rb = o->AddComponent<bs::Rigidbody>();
    // Unlike Physical's, this body is dynamic, so gravity has to be turned off for it to float.
    rb->useGravity = false;
    rb->freezeRotation = true;
    o->AddComponent<bs::CapsuleCollider>();
    // Added last, when the identity, rigid body and collider it sits beside already exist.
    return o->AddComponent<PlayerStatus>();
}
