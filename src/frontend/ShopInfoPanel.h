#pragma once
// The strength figures of the block on display in the shop: how much it takes
// to destroy it and how much to knock it loose.

#include <string>

#include "platform/engine/Component.h"

namespace bs {
class Context;
}

class ShopInfoPanel : public bs::Component {
public:
    std::string text = "Lifetime\n{0}\nKinematic\n{1}";

    void OnStart() override;

    // The text of child 0 becomes text with {0} := lifetime and {1} := kinematic.
    void SetText(const std::string& lifetime, const std::string& kinematic);
    void SetText(int lifetime, int kinematic);
    void SetText(float lifetime, float kinematic);

    // The panel in use: the first one that became active.
    static bs::Ref<ShopInfoPanel>& staticReference(bs::Context& ctx);
    static void SetShow(bs::Context& ctx, bool b);
    static ShopInfoPanel* GetShopInfoPanel(bs::Context& ctx);
    // A number as the panel writes it: 400 is "400", 12.5 is "12.5".
    static std::string Format(float value);
};
