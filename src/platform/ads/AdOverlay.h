#pragma once
// The pictures of the local advertising layer, made of interface widgets so
// that the ordinary renderer draws them above everything else.

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bs {
class Button;
class Context;
class GameObject;
class Image;
class Text;
}  // namespace bs

namespace bs::ads {

struct OverlayParts {
    GameObject* root = nullptr;
    Button* close = nullptr;
    Text* countdown = nullptr;
    Image* progress = nullptr;  // rewarded videos only
};

// A full-screen advertisement; label is the line in its top-left corner.
OverlayParts BuildOverlay(Context& ctx, const std::string& label, bool rewarded);
// A strip across the top (or bottom) of the screen.
GameObject* BuildBanner(Context& ctx, bool top, bool testing);

}  // namespace bs::ads
