/*
 * Converts between world, viewport and screen positions, using the transform's position and
 * rotation but not its scale. The matrices serve drawing; the point and ray methods do the same
 * perspective by hand with the tangent of half the vertical field of view. Both rely on Aspect(),
 * so they agree on the picture's width. Camera space looks along +z, and screen y grows upwards.
 */
#include "platform/engine/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

namespace bs {

BS_COMPONENT(Camera, [](TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("viewport", &Camera::viewport)
        .Field("targetImage", &Camera::targetImage)
        .Field("targetSize", &Camera::targetSize);
});

float Camera::Aspect() const {
    if (targetImage.Get()) return 1.0f;  // its image is square
    const Screen& s = Ctx().screen();
    // viewport holds x, y, width and height as shares of the screen: half the width of 1920 x 1080
    // gives 960 / 1080, about 0.89.
    float w = static_cast<float>(s.width) * viewport.z;
    float h = static_cast<float>(s.height) * viewport.w;
    return h > 0 ? w / h : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
    // Looking down +z with +x right is a left-handed view; flip z for GL's right-handed clip space.
    glm::mat4 world =
        glm::translate(glm::mat4(1.0f), transform().Position()) * glm::mat4_cast(transform().Rotation());
    glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
    // The flip comes after the inverse, so a point 5 in front of the camera ends at z = -5, where
    // glm::perspective expects it.
    return flip * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

Ray Camera::ScreenPointToRay(const glm::vec2& p) const {
    const Screen& s = Ctx().screen();
    // Turns pixels into a share of the viewport: on a 1920 screen with x and width both 0.5, pixel
    // 1440 gives (0.75 - 0.5) / 0.5 = 0.5, the middle. A screen without size also gives the
    // middle.
    float vx = s.width > 0 ? (p.x / static_cast<float>(s.width) - viewport.x) / viewport.z : 0.5f;
    float vy = s.height > 0 ? (p.y / static_cast<float>(s.height) - viewport.y) / viewport.w : 0.5f;
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    glm::vec3 local((vx * 2 - 1) * tanHalf * Aspect(), (vy * 2 - 1) * tanHalf, 1.0f);
    Ray r;
    r.origin = transform().Position();
    r.direction = glm::normalize(transform().Rotation() * local);
    return r;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 local = glm::inverse(transform().Rotation()) * (world - transform().Position());
    const Screen& s = Ctx().screen();
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    float z = local.z;
    // Keeps the division finite at the camera's own plane. The returned z is the unchanged depth,
    // negative for points behind the camera, whose x and y come out mirrored.
    float denom = std::abs(z) > 1e-6f ? z : 1e-6f;
    float vx = (local.x / (denom * tanHalf * Aspect()) + 1) * 0.5f;
    float vy = (local.y / (denom * tanHalf) + 1) * 0.5f;
    return glm::vec3((viewport.x + vx * viewport.z) * static_cast<float>(s.width),
                     (viewport.y + vy * viewport.w) * static_cast<float>(s.height), z);
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // v.z is depth along the view direction, not distance: with a 90 degree field and aspect 1,
    // (1, 0.5, 10) becomes (10, 0, 10).
    glm::vec3 local((v.x * 2 - 1) * tanHalf * Aspect() * v.z, (v.y * 2 - 1) * tanHalf * v.z, v.z);
    return transform().Position() + transform().Rotation() * local;
}

}  // namespace bs
