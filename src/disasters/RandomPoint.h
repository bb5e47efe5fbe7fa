#pragma once
// Random positions the weather disasters spread their hazards with.

#include <glm/vec3.hpp>

namespace bs {
class Random;
}

namespace RandomPoint {

// A uniformly distributed point inside the sphere of radius 1.
glm::vec3 InsideUnitSphere(bs::Random& random);

}  // namespace RandomPoint
