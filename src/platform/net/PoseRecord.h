#pragma once
// A character's pose and animation values as one compact state stream value (quantised, with
// deltas; the format and its precision are in protocol/PlayerRecord.h). The owner keeps a
// writer, every other client a reader per copy.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/net/NetTypes.h"
#include "protocol/PlayerRecord.h"

namespace bs::net {

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    float look = 0;
    int animation = 0;
    bool death = false;
    float speed = 0;
};

class PoseRecordWriter {
public:
    ByteArray Write(const Pose& pose);

private:
    proto::PlayerRecordWriter writer_;
};

class PoseRecordReader {
public:
    using Result = proto::PlayerRecordReader::Result;
    // On Applied, pose holds the record's values; otherwise it is untouched.
    Result Read(const ByteArray& record, Pose& pose);

private:
    proto::PlayerRecordReader reader_;
};

}  // namespace bs::net
