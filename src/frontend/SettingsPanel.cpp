#include "frontend/SettingsPanel.h"

#include "core/BackButtonEvent.h"
#include "core/Dialog.h"
#include "economy/PlayerSettings.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT(SettingsPanel, [](bs::TypeBuilder<SettingsPanel>& t) {
    t.Field("rows", &SettingsPanel::rows)
        .Method("Open", &SettingsPanel::Open)
        .Method("Close", &SettingsPanel::Close)
        .Method("Less", &SettingsPanel::Less)
        .Method("More", &SettingsPanel::More);
});

namespace {

constexpr float kRowHeight = 48;
constexpr glm::vec4 kButtonColor{0.3f, 0.33f, 0.42f, 1.0f};
constexpr glm::vec4 kOutline{0.0f, 0.0f, 0.0f, 0.8f};

bs::UIRect* Rect(bs::GameObject* o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 at,
                 glm::vec2 size) {
    auto* r = o->AddComponent<bs::UIRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return r;
}

bs::Text* Label(bs::GameObject* o, const std::string& text, bs::TextAnchor alignment, int size = 26) {
    auto* t = o->AddComponent<bs::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = alignment;
    t->bold = true;
    t->outlineColor = kOutline;
    return t;
}

}  // namespace

SettingsPanel* SettingsPanel::Find(bs::Context& ctx) {
    return ctx.FindObjectOfType<SettingsPanel>(true);
}

void SettingsPanel::Open() {
    object().SetActive(true);
    Refresh();
}

void SettingsPanel::Close() {
    object().SetActive(false);
}

void SettingsPanel::Less(const std::string& key) {
    PlayerSettings::Step(Ctx(), key, -1);
    Refresh();
}

void SettingsPanel::More(const std::string& key) {
    PlayerSettings::Step(Ctx(), key, +1);
    Refresh();
}

void SettingsPanel::OnStart() {
    Build();
    Refresh();
}

void SettingsPanel::OnFrame() {
    if (!Dialog::Showing(Ctx()) && BackButtonEvent::TakeBackPress(Ctx())) Close();
}

void SettingsPanel::Build() {
    if (built_) return;
    built_ = true;
    bs::Context& ctx = Ctx();
    bs::GameObject* parent = rows.Get() ? rows.Get() : &object();
    const auto& entries = PlayerSettings::Entries();
    float y = 0;
    for (const PlayerSettings::Entry& e : entries) {
        bs::GameObject* row = ctx.CreateObject(e.key, parent);
        Rect(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, kRowHeight - 6});
        y -= kRowHeight;
        bs::GameObject* name = ctx.CreateObject("Label", row);
        Rect(name, {0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
        Label(name, e.label, bs::TextAnchor::MiddleLeft);
        bs::GameObject* value = ctx.CreateObject("Value", row);
        Rect(value, {1, 0}, {1, 1}, {1, 0.5f}, {-56, 0}, {120, 0});
        values_.emplace_back(Label(value, "", bs::TextAnchor::MiddleCenter));
        const std::string key = e.key;
        bs::Ref<SettingsPanel> self(this);
        for (const bool up : {false, true}) {
            bs::GameObject* b = ctx.CreateObject(up ? "More" : "Less", row);
            Rect(b, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {up ? 0.0f : -176.0f, 0}, {48, 44});
            b->AddComponent<bs::Image>()->color = kButtonColor;
            b->AddComponent<bs::Button>()->onClick.AddListener([self, key, up] {
                if (SettingsPanel* panel = self.Get()) up ? panel->More(key) : panel->Less(key);
            });
            bs::GameObject* sign = ctx.CreateObject("Text", b);
            Rect(sign, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
            Label(sign, up ? "+" : "-", bs::TextAnchor::MiddleCenter, 30);
        }
    }
}

void SettingsPanel::Refresh() {
    const auto& entries = PlayerSettings::Entries();
    for (size_t i = 0; i < values_.size() && i < entries.size(); ++i)
        if (bs::Text* t = values_[i].Get()) t->text = PlayerSettings::Shown(Ctx(), entries[i]);
}
