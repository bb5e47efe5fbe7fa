/*
 * Fills a text template with two figures and shows the result on the label of the panel's first
 * child. The number overloads of SetText go through strings, so the replacing is done in one
 * place. The panel in use is kept in the context's global state, where OnStart enters it and
 * SetShow finds it.
 */
#include "frontend/ShopInfoPanel.h"

#include <cmath>
#include <sstream>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"

BS_COMPONENT(ShopInfoPanel, [](bs::TypeBuilder<ShopInfoPanel>& t) { t.Field("text", &ShopInfoPanel::text); });

namespace {

struct PanelState {
    bs::Ref<ShopInfoPanel> panel;
};

void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a replacement that contains the placeholder
    // cannot loop forever.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

}  // namespace

bs::Ref<ShopInfoPanel>& ShopInfoPanel::staticReference(bs::Context& ctx) {
    return ctx.Global<PanelState>().panel;
}

void ShopInfoPanel::OnStart() {
    auto& current = staticReference(Ctx());
    if (current.Missing()) current = bs::Ref<ShopInfoPanel>(GetShopInfoPanel(Ctx()));
}

void ShopInfoPanel::SetText(const std::string& lifetime, const std::string& kinematic) {
    bs::Transform* first = transform().Child(0);
    auto* label = first ? first->Object().GetComponent<bs::Text>() : nullptr;
    if (!label) {
        Ctx().log().Debug("ShopInfoPanel: no text on child 0; the figures are not shown");
        return;
    }
    // Works on a copy, so text keeps its placeholders for the next call.
    std::string out = text;
    ReplaceAll(out, "{0}", lifetime);
    ReplaceAll(out, "{1}", kinematic);
    label->text = out;
}

void ShopInfoPanel::SetText(int lifetime, int kinematic) {
    SetText(std::to_string(lifetime), std::to_string(kinematic));
}

void ShopInfoPanel::SetText(float lifetime, float kinematic) {
    SetText(Format(lifetime), Format(kinematic));
}

std::string ShopInfoPanel::Format(float value) {
    // The tests come before the cast, which is undefined for infinities and values out of range.
    // Everything else gets the stream's six significant digits, so 1234567.5 becomes
    // "1.23457e+06".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e9f)
        return std::to_string(static_cast<long long>(value));
    std::ostringstream out;
    out << value;
    return out.str();
}

void ShopInfoPanel::SetShow(bs::Context& ctx, bool b) {
    if (ShopInfoPanel* panel = staticReference(ctx).Get()) panel->object().SetActive(b);
}

ShopInfoPanel* ShopInfoPanel::GetShopInfoPanel(bs::Context& ctx) {
    return ctx.FindObjectOfType<ShopInfoPanel>();
}
