/*
 * Turns edge margins into the rectangle's two corner offsets. Left and bottom go into OffsetMin,
 * right and top into OffsetMax, and each setter keeps the other coordinate of the corner it
 * changes.
 */
#include "frontend/FitOnScreen.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT(FitOnScreen);

bs::UIRect* FitOnScreen::Rect() {
    return object().GetComponent<bs::UIRect>();
}

void FitOnScreen::OnStart() {
    const float w = static_cast<float>(Ctx().screen().width);
    const float h = static_cast<float>(Ctx().screen().height);
    SetLeft(w);
    SetRight(w);
    SetTop(h);
    SetBottom(h);
}

void FitOnScreen::SetLeft(float left) {
    if (bs::UIRect* rt = Rect()) rt->SetOffsetMin({left, rt->OffsetMin().y});
}

void FitOnScreen::SetRight(float right) {
    // Right and top margins are negated, so a positive margin moves the edge inwards: 50 is stored
    // as -50.
    if (bs::UIRect* rt = Rect()) rt->SetOffsetMax({-right, rt->OffsetMax().y});
}

void FitOnScreen::SetTop(float top) {
    if (bs::UIRect* rt = Rect()) rt->SetOffsetMax({rt->OffsetMax().x, -top});
}

void FitOnScreen::SetBottom(float bottom) {
    if (bs::UIRect* rt = Rect()) rt->SetOffsetMin({rt->OffsetMin().x, bottom});
}
