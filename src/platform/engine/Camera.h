#pragma once
// A camera: what the renderer draws from, and how screen points map to rays.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0, 0, 1};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { Sky = 0, SolidColor = 1, DepthOnly = 2, Nothing = 3 };

class GameObject;

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000.0f;
    int cullingMask = -1;  // bit n set: layer n is drawn
    CameraClear clearFlags = CameraClear::Sky;
    glm::vec4 backgroundColor{0.45f, 0.65f, 0.9f, 1.0f};
    float depth = 0;                 // cameras draw in increasing depth
    glm::vec4 viewport{0, 0, 1, 1};  // normalised x, y, width, height
    // Set: the camera draws into the raw image on this object (a square of targetSize pixels,
    // while the object is active) instead of onto the screen.
    Ref<GameObject> targetImage;
    int targetSize = 256;
    // Set: this view fogs towards fogColor with fogDensity (per world unit) instead of the sun's
    // fog, and so does its sky towards and below the horizon (an eye under water, say). The fog
    // fills the world up to the height fogTop (the water's surface).
    bool overrideFog = false;
    glm::vec4 fogColor{0.06f, 0.28f, 0.42f, 1.0f};
    float fogDensity = 0;
    float fogTop = 1e9f;

    bool DrawsLayer(int layer) const { return (cullingMask >> (layer & 31)) & 1; }
    float Aspect() const;
    // View and projection in our convention: +x right, +y up, +z forward.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // A ray from the camera through a screen point (pixels, origin bottom-left).
    Ray ScreenPointToRay(const glm::vec2& screenPoint) const;
    // World point to screen pixels; z is the distance in front of the camera (negative: behind).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewportPoint) const;
};

}  // namespace bs
