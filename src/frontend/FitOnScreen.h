#pragma once
// Sets the margins of an element's rectangle; at first it pushes every edge a
// whole screen away.

#include "platform/engine/Component.h"

namespace bs {
class UIRect;
}

class FitOnScreen : public bs::Component {
public:
    void OnStart() override;
    void SetLeft(float left);
    void SetRight(float right);
    void SetTop(float top);
    void SetBottom(float bottom);

private:
    bs::UIRect* Rect();
};
