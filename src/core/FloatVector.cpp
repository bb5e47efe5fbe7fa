/*
 * Converts positions to and from float arrays, with a strict reader built on top of a lenient one.
 */
#include "core/FloatVector.h"

#include <algorithm>
#include <cmath>

std::vector<float> FloatVector::ToFloatArray(const glm::vec3& vector) {
    return {vector.x, vector.y, vector.z};
}

glm::vec3 FloatVector::ToVector3(const std::vector<float>& f_vector) {
    glm::vec3 v(0.0f);
    // Elements past the third are ignored: {4, 5} gives (4, 5, 0).
    for (size_t i = 0; i < std::min<size_t>(3, f_vector.size()); ++i) v[static_cast<int>(i)] = f_vector[i];
    return v;
}

std::optional<glm::vec3> FloatVector::Parse(const std::vector<float>& f_vector) {
    if (f_vector.size() != 3) return std::nullopt;
    // One NaN or infinity rejects the whole array.
    if (!std::all_of(f_vector.begin(), f_vector.end(), [](float f) { return std::isfinite(f); }))
        return std::nullopt;
    return ToVector3(f_vector);
}
