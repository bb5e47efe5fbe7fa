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
};

}  // namespace bs
