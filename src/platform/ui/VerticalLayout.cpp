/*
 * Walks the children once with a running distance y from the top edge, pinning each active row
 * there and moving y on by the row's height plus spacing. With padding 10, spacing 8 and rows 40
 * high, the rows sit at -10, -58 and -106.
 */
#include "platform/ui/VerticalLayout.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT_NAMED(bs::VerticalLayout, "VerticalLayout", [](bs::TypeBuilder<bs::VerticalLayout>& t) {
    t.Field("spacing", &bs::VerticalLayout::spacing).Field("padding", &bs::VerticalLayout::padding);
});

namespace bs {

void VerticalLayout::Arrange() {
    float y = padding;
    for (Transform* child : transform().Children()) {
        GameObject& row = child->Object();
        // A skipped row leaves no gap, since y has not moved.
        if (row.IsDestroying() || !row.ActiveSelf()) continue;
        auto* rect = row.GetComponent<UIRect>();
        if (!rect) continue;
        rect->anchorMin = {0.0f, 1.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->pivot = {0.5f, 1.0f};
        rect->anchoredPosition = {0.0f, -y};
        // The anchors stretch across the parent, so this is a difference from its width: padding
        // 10 makes the row 20 narrower.
        rect->sizeDelta.x = -2.0f * padding;
        rect->Sync();
        y += rect->sizeDelta.y + spacing;
    }
}

}  // namespace bs
