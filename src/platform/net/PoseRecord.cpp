/*
 * Copies a pose into the protocol's player record and back, with one lasting codec object per
 * stream because a delta record depends on those before it.
 */
#include "platform/net/PoseRecord.h"

namespace bs::net {

ByteArray PoseRecordWriter::Write(const Pose& p) {
    const glm::quat& r = p.rotation;
    return writer_.Write(proto::PlayerState{{p.position.x, p.position.y, p.position.z},
                                            {r.x, r.y, r.z, r.w},
                                            p.look,
                                            p.animation,
                                            p.death,
                                            p.speed});
}

PoseRecordReader::Result PoseRecordReader::Read(const ByteArray& record, Pose& pose) {
    proto::PlayerState s;
    const Result result = reader_.Read(record, s);
    if (result != Result::Applied) return result;
    pose.position = {s.position[0], s.position[1], s.position[2]};
    // The record holds the quaternion as x, y, z, w, but this glm constructor takes w first, so
    // index 3 leads.
    pose.rotation = glm::quat(s.rotation[3], s.rotation[0], s.rotation[1], s.rotation[2]);
    pose.look = s.look;
    pose.animation = s.animation;
    pose.death = s.death;
    pose.speed = s.speed;
    return result;
}

}  // namespace bs::net
