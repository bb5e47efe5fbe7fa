#pragma once
// A text element. Its text wraps at the width of its rectangle and is placed
// in it by alignment; sizes are in canvas units.

#include <string>

#include "platform/ui/Graphic.h"

namespace bs {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Parses "UpperLeft" ... "LowerRight"; false for any other name.
bool ParseTextAnchor(const std::string& name, TextAnchor& out);

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }  // labels let touches through to what lies below

    std::string text;
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // A rim of this colour around every letter keeps the text readable on any background (a
    // white-out, a bright sky); transparent: none. Its width is in canvas units.
    glm::vec4 outlineColor{0.0f};
    float outlineWidth = 2.0f;
};

}  // namespace bs
