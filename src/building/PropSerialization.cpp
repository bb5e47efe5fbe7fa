/*
 * Keeps one block's pose in step between the client that owns it, a client that may be carrying
 * it, and the other copies. The owner streams its pose while the block moves and for settleSeconds
 * afterwards; other copies store each record as a target that Follow approaches frame by frame. A
 * carrier who is not the owner sends its pose to the owner by CarryPoseRPC; the owner follows it,
 * and its own stream passes the movement on. Both routes go through SetTarget, which checks the
 * data and leaves a block carried on this client alone.
 */
#include "building/PropSerialization.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "core/FloatVector.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/Rigidbody.h"

namespace calls = bs::proto::calls;

BS_COMPONENT(PropSerialization, [](bs::TypeBuilder<PropSerialization>& t) {
    t.Field("followSpeed", &PropSerialization::followSpeed)
        .Field("settleSeconds", &PropSerialization::settleSeconds);
});

namespace {
constexpr float kSamePosition = 1e-4f;
// For unit quaternions |dot| is the cosine of half the angle between them, so 1e-6 allows about
// 0.16 degrees.
constexpr float kSameRotation = 1e-6f;  // 1 - |dot| of two unit quaternions

std::vector<float> ToArray(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// A rotation from a peer: four finite floats of a usable length, normalised.
std::optional<glm::quat> ParseRotation(const std::vector<float>& f) {
    if (f.size() != 4 || !std::all_of(f.begin(), f.end(), [](float v) { return std::isfinite(v); }))
        return std::nullopt;
    // The array holds x, y, z, w, but this constructor takes w first, hence f[3] in front.
    const glm::quat q(f[3], f[0], f[1], f[2]);
    const float length = glm::length(q);
    // The lower bound also keeps the division away from zero: (0, 0, 0, 1.9) is accepted and
    // scaled to length 1, (0, 0, 0, 0.4) is refused.
    if (length < 0.5f || length > 2.0f) return std::nullopt;
    return q / length;
}

bool SamePose(const glm::vec3& p, const glm::quat& r, const glm::vec3& p2, const glm::quat& r2) {
    // The absolute value is needed because q and -q are the same rotation; a mere change of sign
    // must not count as movement.
    return glm::distance(p, p2) <= kSamePosition && 1.0f - std::abs(glm::dot(r, r2)) <= kSameRotation;
}
}  // namespace

void PropSerialization::OnCreate() {
    sentPosition_ = transform().Position();
    sentRotation_ = transform().Rotation();
    auto* id = object().GetComponent<bs::net::NetworkIdentity>();
    if (!id) {
        Ctx().log().Debug("block \"" + object().Name() + "\" has no network identity; its pose stays local");
        return;
    }
    identity_ = id;
    id->onStreamWrite = [this](bs::net::StreamWriter& w) { OnStreamWrite(w); };
    id->onStreamRead = [this](bs::net::StreamReader& r, const bs::net::CallInfo& info) {
        OnStreamRead(r, info);
    };
    id->Handle(calls::CarryPoseRPC, this, &PropSerialization::CarryPoseRPC);
}

void PropSerialization::OnEnable() {
    if (auto* net = bs::net::Network::Of(Ctx())) net->AddCallbacks(this);
}

void PropSerialization::OnDisable() {
    if (auto* net = bs::net::Network::Of(Ctx())) net->RemoveCallbacks(this);
}

void PropSerialization::SetCarriedHere(bool carried) {
    // OnFrame forwards only at intervals, so the final pose could fall between two sends. This
    // must run while the block still stands where it was released.
    if (carriedHere_ && !carried) SendPoseToOwner();  // where it was let go
    carriedHere_ = carried;
    // Drops a target from before the pick-up or release, which would otherwise pull the block
    // back; the next accepted pose starts following again.
    following_ = false;
}

// ---------------------------------------------------------------- the owner's side

void PropSerialization::OnStreamWrite(bs::net::StreamWriter& stream) {
    const double now = Ctx().time().Now();
    const glm::vec3 position = transform().Position();
    const glm::quat rotation = transform().Rotation();
    // Compared with the last pose sent, not the last frame's, so slow drift adds up until it
    // passes the tolerance. With settleSeconds at 1, a last change seen at 10.0 keeps records
    // going until 11.0.
    if (!SamePose(position, rotation, sentPosition_, sentRotation_)) {
        moved_ = true;
        sendUntil_ = now + settleSeconds;
    }
    if (now > sendUntil_) return;  // at rest: no record
    stream.Send(FloatVector::ToFloatArray(position));
    stream.Send(ToArray(rotation));
    sentPosition_ = position;
    sentRotation_ = rotation;
}

void PropSerialization::OnPlayerEnteredRoom(const bs::net::Player&) {
    bs::net::NetworkIdentity* id = identity_.Get();
    // A joiner learns the creation pose from the room; only a moved block must tell where it is now.
    if (id && id->IsMine() && moved_) sendUntil_ = Ctx().time().Now() + settleSeconds;
}

void PropSerialization::CarryPoseRPC(const bs::net::CallInfo& info, const std::vector<float>& position,
                                     const std::vector<float>& rotation) {
    bs::net::NetworkIdentity* id = identity_.Get();
    if (!id || !id->IsMine() || carriedHere_) return;  // the owner's own hands win
    // The target moves the owner's copy through Follow, and OnStreamWrite then sees that as
    // movement and streams it to the others.
    if (!SetTarget(position, rotation))
        bs::net::NetworkIdentity::WarnAboutSender(*this, info,
                                                  "CarryPoseRPC from actor " + std::to_string(info.senderActor) +
                                                      " refused: a pose must be three and four finite floats");
}

// ---------------------------------------------------------------- every other copy

void PropSerialization::OnStreamRead(bs::net::StreamReader& stream, const bs::net::CallInfo& info) {
    std::vector<float> position, rotation;
    // The reads must keep the order of the sends in OnStreamWrite, position first. A failed read
    // stops the chain before SetTarget, so half a record never becomes a target.
    if (!stream.Receive(position) || !stream.Receive(rotation) || !SetTarget(position, rotation))
        bs::net::NetworkIdentity::WarnAboutSender(
            *this, info, "block pose from actor " + std::to_string(info.senderActor) + " is malformed; ignored");
}

bool PropSerialization::SetTarget(const std::vector<float>& position, const std::vector<float>& rotation) {
    const auto p = FloatVector::Parse(position);
    const auto r = ParseRotation(rotation);
    if (!p || !r) return false;
    // Tested after the parsing, so a malformed pose is still reported while the block is carried,
    // and a valid one is dropped without a warning.
    if (carriedHere_) return true;  // the carrier's hands win over the stream
    targetPosition_ = *p;
    targetRotation_ = *r;
    following_ = true;
    return true;
}

void PropSerialization::SendPoseToOwner() {
    bs::net::NetworkIdentity* id = identity_.Get();
    if (!id || id->IsMine()) return;
    id->SendTo(calls::CarryPoseRPC, id->OwnerActorNr(), FloatVector::ToFloatArray(transform().Position()),
               ToArray(transform().Rotation()));
}

void PropSerialization::OnFrame() {
    bs::net::NetworkIdentity* id = identity_.Get();
    if (carriedHere_ && id && !id->IsMine() && id->sendRate > 0) {
        const double now = Ctx().time().Now();
        if (now >= nextForward_) {
            // Counted from now, so a long frame is not followed by a burst of sends. A sendRate of
            // 10 gives at most one pose every 0.1 seconds; the test for a positive rate above
            // guards this division.
            nextForward_ = now + 1.0 / id->sendRate;
            SendPoseToOwner();
        }
    }
    Follow(Ctx().time().DeltaTime());
}

void PropSerialization::Follow(float dt) {
    if (!following_ || carriedHere_) return;
    bs::Transform& t = transform();
    auto* body = object().GetComponent<bs::Rigidbody>();
    // A loose copy jumps to the record and falls on from there at rest: easing
    // toward a pose while gravity pulls it away would hold it in the air.
    const bool loose = body && !body->isKinematic;
    // With dt 0.02 and followSpeed 10, k is 0.2: a fifth of the remaining way each frame. The
    // clamp stops a long frame from overshooting the target.
    const float k = loose ? 1.0f : std::clamp(dt * followSpeed, 0.0f, 1.0f);
    glm::vec3 position = t.Position() + (targetPosition_ - t.Position()) * k;
    glm::quat rotation = glm::slerp(t.Rotation(), targetRotation_, k);
    // Easing by a share of the remaining way only creeps closer, so once within tolerance the pose
    // snaps to the target and following ends.
    if (loose || SamePose(position, rotation, targetPosition_, targetRotation_)) {
        position = targetPosition_;
        rotation = targetRotation_;
        following_ = false;
    }
    t.SetPositionAndRotation(position, rotation);
    // Speed gathered before the jump would otherwise carry on from the new pose.
    if (loose) {
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
}
