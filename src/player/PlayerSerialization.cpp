/*
 * Carries a player's position, rotation, look, animation, death flag and walk speed between
 * clients. Callbacks hooked to the network identity at creation sample the transform and animator
 * into one compact record when writing, and store received values as targets when reading. Each
 * frame, a copy that this client does not own eases toward those targets, but only once a first
 * record has set them. Reading accepts the compact record and also a list of separate values.
 */
#include "player/PlayerSerialization.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/GameResources.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"
#include "player/EulerAngles.h"

BS_COMPONENT(PlayerSerialization, [](bs::TypeBuilder<PlayerSerialization>& t) {
    t.Field("transformSpeed", &PlayerSerialization::transformSpeed);
});

namespace {
using Words = GameResources::AnimatorWords;
}

// Looks up only what is still missing, so it can be called repeatedly. The stream callbacks call
// it too, because they can run before OnStart.
void PlayerSerialization::TakeIdentityAndAnimator() {
    if (identity_.Missing())
        identity_ = bs::Ref<bs::net::NetworkIdentity>(object().GetComponent<bs::net::NetworkIdentity>());
    if (animator_.Missing()) animator_ = bs::Ref<bs::Animator>(object().GetComponent<bs::Animator>());
}

void PlayerSerialization::OnCreate() {
    // Hooked up at creation: a record may arrive in the same batch as the creation, before the first frame.
    auto* id = object().GetComponent<bs::net::NetworkIdentity>();
    if (!id) return;
    // The callbacks hold a handle instead of a bare pointer and do nothing when it no longer
    // yields the component.
    bs::Ref<PlayerSerialization> self(this);
    id->onStreamWrite = [self](bs::net::StreamWriter& w) {
        if (PlayerSerialization* s = self.Get()) s->OnStreamWrite(w);
    };
    id->onStreamRead = [self](bs::net::StreamReader& r, const bs::net::CallInfo& info) {
        if (PlayerSerialization* s = self.Get()) s->OnStreamRead(r, info);
    };
}

void PlayerSerialization::OnStart() {
    TakeIdentityAndAnimator();
}

void PlayerSerialization::OnStreamWrite(bs::net::StreamWriter& stream) {
    TakeIdentityAndAnimator();
    const glm::vec3 p = transform().Position();
    const glm::quat r = transform().Rotation();
    // These defaults are sent when there is no animator: level look, animation 0, alive, standing
    // still.
    float look = 0;
    int anim = 0;
    bool dead = false;
    float walk = 0;
    if (const bs::Animator* a = animator_.Get()) {
        look = a->GetFloat(WORD_BODY_VERTICAL);
        anim = a->GetInteger(WORD_ANIMATION);
        dead = a->GetBool(Words::WORD_DEATH);
        walk = a->GetFloat(Words::WORD_WALK_SPEED);
    }
    stream.Send(poseWriter_.Write(bs::net::Pose{p, r, look, anim, dead, walk}));
}

void PlayerSerialization::OnStreamRead(bs::net::StreamReader& stream, const bs::net::CallInfo& info) {
    TakeIdentityAndAnimator();
    bs::net::ByteArray compact;
    // A single byte array is the compact form. Receive comes last in the condition, so a stream of
    // another shape reaches ReadRecord with its values unread.
    if (stream.Holds<bs::net::ByteArray>() && stream.Remaining() == 1 && stream.Receive(compact)) {
        if (!ReadCompactRecord(compact))
            bs::net::NetworkIdentity::WarnAboutSender(*this, info,
                                                      "player stream of \"" + object().Name() + "\" from actor " +
                                                          std::to_string(info.senderActor) +
                                                          ": not a player record; ignored");
        return;
    }
    if (!ReadRecord(stream))
        bs::net::NetworkIdentity::WarnAboutSender(
            *this, info,
            "player stream of \"" + object().Name() + "\" from actor " + std::to_string(info.senderActor) +
                ": a value of the wrong type or a short record; the rest of the record is ignored");
}

namespace {
// The size is checked so that callers can index the values. One NaN in a target would spread into
// the eased transform and stay there, since each step starts from the previous result.
bool Finite(const std::vector<float>& v, size_t size) {
    return v.size() == size && std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f); });
}
}  // namespace

bool PlayerSerialization::ReadCompactRecord(const bs::net::ByteArray& record) {
    bs::net::Pose pose;
    using Result = bs::net::PoseRecordReader::Result;
    // Unless the result is Applied, the targets stay as they were; only a malformed record returns
    // false and leads to the warning.
    const Result result = poseReader_.Read(record, pose);
    // An old record, or a change on a full record that was lost: the next full one sets it right.
    if (result != Result::Applied) return result != Result::Malformed;
    playerPos = pose.position;
    playerRot = pose.rotation;
    lookDir = pose.look;
    animation = pose.animation;
    death = pose.death;
    speed = pose.speed;
    hasRecord_ = true;
    return true;
}

// Values are taken in a fixed order and stored as they pass. A failure keeps what came before it:
// a bad look value leaves the new position and rotation in place with the old walk speed.
bool PlayerSerialization::ReadRecord(bs::net::StreamReader& stream) {
    std::vector<float> v;
    if (!stream.Receive(v) || !Finite(v, 3)) return false;
    playerPos = {v[0], v[1], v[2]};
    // Easing starts with the first position: a copy must never ease toward an unset pose.
    hasRecord_ = true;
    if (!stream.Receive(v) || !Finite(v, 4)) return false;
    // The record holds x, y, z, w while the constructor takes w first, so {0, 0, 0, 1} gives the
    // identity.
    const glm::quat r(v[3], v[0], v[1], v[2]);
    // A length near zero cannot be normalised, so the previous rotation is kept.
    if (glm::dot(r, r) > 1e-8f) playerRot = glm::normalize(r);
    float look = 0;
    if (!stream.Receive(look) || !std::isfinite(look)) return false;
    lookDir = look;
    if (!stream.Receive(animation) || !stream.Receive(death)) return false;
    float walk = 0;
    if (!stream.Receive(walk) || !std::isfinite(walk)) return false;
    speed = walk;
    return true;
}

void PlayerSerialization::OnFrame() {
    bs::net::NetworkIdentity* id = identity_.Get();
    if (!id || id->IsMine() || !hasRecord_) return;
    // The share of the remaining way covered this frame. With a transformSpeed of 10, a 0.02 s
    // frame gives 0.2, so a gap of 10 units shrinks to 8; a 0.5 s frame would give 5 and is held
    // at 1 to prevent overshooting.
    const float t = std::clamp(Ctx().time().DeltaTime() * transformSpeed, 0.0f, 1.0f);
    bs::Transform& tr = transform();
    tr.SetPosition(tr.Position() + (playerPos - tr.Position()) * t);
    if (glm::dot(playerRot, playerRot) > 0) tr.SetRotation(PlayerMath::Lerp(tr.Rotation(), playerRot, t));
    bs::Animator* anim = animator_.Get();
    if (!anim) return;
    // Look is eased like the pose, while walk speed and the death flag take the received value at
    // once.
    anim->SetFloat(WORD_BODY_VERTICAL, glm::mix(anim->GetFloat(WORD_BODY_VERTICAL), lookDir, t));
    anim->SetFloat(Words::WORD_WALK_SPEED, speed);
    anim->SetInteger(WORD_ANIMATION, animation);
    anim->SetBool(Words::WORD_DEATH, death);
    anim->SetInteger(WORD_ANIMATION, 0);
    anim->SetInteger(Words::WORD_GUN_TYPE, 0);
}
