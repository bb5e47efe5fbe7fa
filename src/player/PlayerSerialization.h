#pragma once
// Replicates a character: its owner writes the pose and four animation values
// into the state stream; every other client eases its copy toward them. They travel as one
// compact record (platform/net/PoseRecord.h); a record of the six typed values is read too.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/PoseRecord.h"

namespace bs {
class Animator;
namespace net {
class NetworkIdentity;
class StreamReader;
class StreamWriter;
struct CallInfo;
}  // namespace net
}  // namespace bs

class PlayerSerialization : public bs::Component {
public:
    glm::vec3 playerPos{0.0f};
    glm::quat playerRot{0.0f, 0.0f, 0.0f, 0.0f};  // (w, x, y, z) all zero until a record arrives
    float lookDir = 0;
    int animation = 0;
    bool death = false;
    float speed = 0;
    float transformSpeed = 8;

    static constexpr const char* WORD_BODY_VERTICAL = "Body_Vertical_f";
    static constexpr const char* WORD_ANIMATION = "Animation_int";

    // One record, in the order every client reads it back.
    void OnStreamWrite(bs::net::StreamWriter& stream);
    void OnStreamRead(bs::net::StreamReader& stream, const bs::net::CallInfo& info);

    // Whether a record was ever read: until then the copy stays where it was created.
    bool HasRecord() const { return hasRecord_; }

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void TakeIdentityAndAnimator();
    bool ReadRecord(bs::net::StreamReader& stream);
    bool ReadCompactRecord(const bs::net::ByteArray& record);

    bs::Ref<bs::net::NetworkIdentity> identity_;
    bs::Ref<bs::Animator> animator_;
    bool hasRecord_ = false;
    bs::net::PoseRecordWriter poseWriter_;
    bs::net::PoseRecordReader poseReader_;
};
