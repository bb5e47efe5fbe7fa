#pragma once
// Angles in the order the character's look and hand poses are authored in:
// roll about z first, then pitch about x, then yaw about y. Reading angles back
// gives a yaw over the whole circle, so "current yaw + turn" keeps working past
// 90 degrees (the engine's own euler reading folds the yaw into [-90, 90]).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace PlayerMath {

// Degrees (pitch, yaw, roll) to a rotation.
glm::quat Euler(const glm::vec3& degrees);
// A rotation to degrees (pitch, yaw, roll), each in [0, 360).
glm::vec3 EulerAngles(const glm::quat& rotation);
// Normalised linear interpolation along the shorter arc; t is clamped to [0, 1].
glm::quat Lerp(const glm::quat& from, const glm::quat& to, float t);
// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t);

}  // namespace PlayerMath
