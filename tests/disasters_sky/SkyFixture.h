#pragma once
// One offline client (actor 1, master of its own room) with real physics,
// stepped by the virtual clock, and the few scene objects the sky hazards meet.

#include <memory>
#include <string>
#include <utility>

#include <glm/vec3.hpp>

#include "platform/engine/Context.h"

class PlayerStatus;
namespace bs {
class LoopbackWorld;
}

// Objects with that name that are not being destroyed.
int CountNamed(bs::Context& ctx, const std::string& name);
// Two clients in one room of the in-process server; the first is the master client.
std::pair<bs::Context*, bs::Context*> JoinTwo(bs::LoopbackWorld& world, const std::string& room);

class SkyClient {
public:
    SkyClient();
    ~SkyClient();

    bs::Context& ctx() { return *ctx_; }
    void Run(double seconds) { ctx_->RunFor(seconds); }
    void Frame() { ctx_->Frame(1.0f / 60.0f); }

    // An infinite ground plane at y = 0.
    bs::GameObject* Ground();
    // A box with a solid collider.
    bs::GameObject* Box(const glm::vec3& at, const std::string& engineTag = "Untagged");
    // A floating player body owned by this client (the body does not fall).
    PlayerStatus* Body(const glm::vec3& at);
    // A floating object with a kinematic rigid body.
    bs::GameObject* Physical(const glm::vec3& at, const std::string& engineTag = "Untagged");

private:
    std::unique_ptr<bs::Context> ctx_;
};
