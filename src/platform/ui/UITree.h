#pragma once
// The interface as a list in drawing order, and hit tests over it.

#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/Rect.h"

namespace bs {

class Context;
class GameObject;

// Every active object under an active root canvas, in drawing order: canvases
// by sorting order, each one's tree depth first, so later objects lie on top.
std::vector<GameObject*> CollectInterface(Context& ctx);

// Whether touches can hit the object at a point: it has a rectangle holding the
// point, a raycast-target graphic or a pointer handler, and no filter refuses.
bool AcceptsHit(GameObject& object, glm::vec2 screenPoint);

// A canvas drawn in a turn of its own over a backdrop (a dialog): it takes every touch on the
// screen that its own elements leave, and none of its touches reach past it.
bool IsModalLayer(const GameObject& object);

// Screen rectangles of what shows on the interface under `top` (drawn before it): every
// element that draws something (an image, a text, a joystick), except those under one of
// `except` and the ones that span the whole screen (tints, backdrops).
std::vector<Rect> ShownRectsUnder(Context& ctx, const GameObject& top,
                                  const std::vector<const GameObject*>& except);

// The topmost object hit at a screen point, or nullptr. Where a modal layer lies over
// the point and none of its elements is hit, the layer itself.
GameObject* RaycastInterface(Context& ctx, glm::vec2 screenPoint);

}  // namespace bs
