#include "disasters/RandomPoint.h"

#include <glm/geometric.hpp>

#include "platform/engine/Random.h"

glm::vec3 RandomPoint::InsideUnitSphere(bs::Random& random) {
    // Rejection keeps the distribution uniform; on average fewer than two draws.
    for (;;) {
        const glm::vec3 p(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
