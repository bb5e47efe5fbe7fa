/*
 * Euler multiplies yaw, pitch and roll in a fixed order and EulerAngles reads the angles back from
 * the matrix of that same product, so the order must change in both or neither.
 */
#include "player/EulerAngles.h"

#include <algorithm>
#include <cmath>

namespace PlayerMath {

namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative such as -1e-6 rounds to exactly 360 once 360 is added; it becomes 0 to keep
    // the result below 360.
    return d >= 360.0f ? 0.0f : d;
}
}  // namespace

glm::quat Euler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 EulerAngles(const glm::quat& rotation) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // m = Ry * Rx * Rz; column-major: m[col][row].
    const float sinPitch = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float pitch = std::asin(sinPitch);
    float yaw = 0;
    float roll = 0;
    if (std::abs(sinPitch) < 0.9999f) {
        // Both terms carry the factor cos(pitch), which cancels in atan2 but nears zero towards
        // vertical, hence the other branch.
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis, keep it all in yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

glm::quat Lerp(const glm::quat& from, const glm::quat& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation; flipping one on a negative dot avoids the long way round.
    const glm::quat target = glm::dot(from, to) < 0 ? -to : to;
    return glm::normalize(from * (1.0f - t) + target * t);
}

glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const glm::quat target = glm::dot(from, to) < 0 ? -to : to;
    return glm::normalize(glm::slerp(from, target, t));
}

}  // namespace PlayerMath
