#pragma once
// A position inside a remote call: exactly three 32-bit floats, x, y, z.

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

class FloatVector {
public:
    static std::vector<float> ToFloatArray(const glm::vec3& vector);
    // Elements 0, 1 and 2; missing elements read as 0.
    static glm::vec3 ToVector3(const std::vector<float>& f_vector);
    // The position a received array stands for, or nothing when it is not
    // three finite floats (a peer may send anything).
    static std::optional<glm::vec3> Parse(const std::vector<float>& f_vector);
};
