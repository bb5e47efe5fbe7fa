#pragma once
// Keeps a block's pose the same on every client once it moves: the owner
// streams the pose while the block moves (and a little longer, for records
// lost on the way), and again when a player joins; every other copy eases
// toward it. A player who carries someone else's block sends its pose to the
// owner, whose stream passes it on.

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkCallbacks.h"

namespace bs::net {
class NetworkIdentity;
class StreamReader;
class StreamWriter;
}  // namespace bs::net

class PropSerialization : public bs::Component, public bs::net::NetworkCallbacks {
public:
    float followSpeed = 12.0f;   // fraction of the gap closed per second
    float settleSeconds = 1.0f;  // the owner keeps sending this long after the last move

    // This client carries the block: its own moves win over the stream.
    void SetCarriedHere(bool carried);
    bool CarriedHere() const { return carriedHere_; }
    // A streamed pose is still being eased toward.
    bool Following() const { return following_; }

    void OnStreamWrite(bs::net::StreamWriter& stream);
    void OnStreamRead(bs::net::StreamReader& stream, const bs::net::CallInfo& info);
    void OnPlayerEnteredRoom(const bs::net::Player& player) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    void CarryPoseRPC(const bs::net::CallInfo& info, const std::vector<float>& position,
                      const std::vector<float>& rotation);
    bool SetTarget(const std::vector<float>& position, const std::vector<float>& rotation);
    void SendPoseToOwner();
    void Follow(float dt);

    bs::Ref<bs::net::NetworkIdentity> identity_;
    bool carriedHere_ = false;
    bool following_ = false;
    bool moved_ = false;  // left the pose it was created at, which joiners already know
    glm::vec3 targetPosition_{0.0f};
    glm::quat targetRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 sentPosition_{0.0f};
    glm::quat sentRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    double sendUntil_ = -1.0;
    double nextForward_ = 0.0;
};
