/*
 * Builds one row of controls per entry of PlayerSettings and keeps the rows in step with the
 * settings and the screen. Build makes rows_ and values_ once, in the order of the entries, and
 * Refresh relies on that order to match values by index. Layout spreads the rows over pages; it is
 * called every frame but does its work only when the canvas height has changed or laidOutFor_ was
 * reset. A click on a row's button steps the setting through PlayerSettings, after which Refresh
 * rewrites the values.
 */
#include "frontend/SettingsPanel.h"

#include <algorithm>

#include "core/BackButtonEvent.h"
#include "core/Dialog.h"
#include "economy/PlayerSettings.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT(SettingsPanel, [](bs::TypeBuilder<SettingsPanel>& t) {
    t.Field("rows", &SettingsPanel::rows)
        .Field("box", &SettingsPanel::box)
        .Field("previousPage", &SettingsPanel::previousPage)
        .Field("nextPage", &SettingsPanel::nextPage)
        .Field("pageText", &SettingsPanel::pageText)
        .Method("PreviousPage", &SettingsPanel::PreviousPage)
        .Method("NextPage", &SettingsPanel::NextPage)
        .Method("Open", &SettingsPanel::Open)
        .Method("Close", &SettingsPanel::Close)
        .Method("Less", &SettingsPanel::Less)
        .Method("More", &SettingsPanel::More);
});

namespace {

constexpr float kRowHeight = 48;
// The box around the rows: the title above them and Close below, and the gap kept to the screen's edges.
constexpr float kAboveRows = 76, kBelowRows = 100, kScreenMargin = 12;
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

// Open and OnStart both call Build, so the rows exist whichever comes first; built_ keeps the
// later call from making them twice. Resetting laidOutFor_ gets Layout past its early return, so
// that page 0 really replaces the page shown last.
void SettingsPanel::Open() {
    object().SetActive(true);
    Build();
    page_ = 0;
    laidOutFor_ = -1;
    Layout();
    Refresh();
}

void SettingsPanel::PreviousPage() {
    // Adding pages_ before taking the remainder keeps the result from going negative: with 3
    // pages, page 0 gives (0 + 3 - 1) % 3 = 2, the last one.
    page_ = (page_ + pages_ - 1) % pages_;
    laidOutFor_ = -1;
    Layout();
}

void SettingsPanel::NextPage() {
    page_ = (page_ + 1) % pages_;
    laidOutFor_ = -1;
    Layout();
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
    Layout();
    Refresh();
}

void SettingsPanel::OnFrame() {
    Layout();  // the screen may have turned or the interface scale changed
    // The dialog is asked about first, so while one is showing the back press is not taken here
    // and the panel stays open.
    if (!Dialog::Showing(Ctx()) && BackButtonEvent::TakeBackPress(Ctx())) Close();
}

void SettingsPanel::Layout() {
    const bs::Canvas* canvas = bs::Canvas::Of(object());
    auto* frame = box.Get() ? box.Get()->GetComponent<bs::UIRect>() : nullptr;
    // The clamp below needs at least one row, because its upper bound is the row count.
    if (!canvas || !frame || rows_.empty()) return;
    const float room = canvas->LocalRect().size.y;
    if (room == laidOutFor_) return;
    laidOutFor_ = room;
    const int count = static_cast<int>(rows_.size());
    // The rows get what the margins, title and Close leave. With a room of 600 that is 600 - 24 -
    // 76 - 100 = 400, so 8 rows of 48 fit; 10 settings then need (10 + 7) / 8 = 2 pages. At least
    // one row is shown per page, however small the room.
    const float space = room - 2 * kScreenMargin - kAboveRows - kBelowRows;
    const int perPage = std::clamp(static_cast<int>(space / kRowHeight), 1, count);
    pages_ = (count + perPage - 1) / perPage;
    // A taller room can leave fewer pages than before; the page is pulled back to the last one
    // that exists.
    page_ = std::min(page_, pages_ - 1);
    frame->sizeDelta.y = kAboveRows + kBelowRows + static_cast<float>(perPage) * kRowHeight;
    if (auto* area = rows.Get() ? rows.Get()->GetComponent<bs::UIRect>() : nullptr)
        area->sizeDelta.y = static_cast<float>(perPage) * kRowHeight;
    for (int i = 0; i < count; ++i) {
        bs::GameObject* row = rows_[static_cast<size_t>(i)].Get();
        if (!row) continue;
        // With 8 rows per page, row 9 belongs to page 9 / 8 = 1 and sits in place 9 % 8 = 1, so
        // its y is -48.
        const bool shown = i / perPage == page_;
        if (row->ActiveSelf() != shown) row->SetActive(shown);
        row->GetComponent<bs::UIRect>()->anchoredPosition.y = -static_cast<float>(i % perPage) * kRowHeight;
    }
    for (bs::GameObject* b : {previousPage.Get(), nextPage.Get()})
        if (b && b->ActiveSelf() != (pages_ > 1)) b->SetActive(pages_ > 1);
    if (bs::Text* t = pageText.Get()) {
        t->text = pages_ > 1 ? std::to_string(page_ + 1) + " / " + std::to_string(pages_) : "";
    }
}

void SettingsPanel::Build() {
    if (built_) return;
    built_ = true;
    bs::Context& ctx = Ctx();
    bs::GameObject* parent = rows.Get() ? rows.Get() : &object();
    const auto& entries = PlayerSettings::Entries();
    // These first positions run down in one column. They remain in force when Layout returns early
    // for want of a box or canvas.
    float y = 0;
    for (const PlayerSettings::Entry& e : entries) {
        bs::GameObject* row = ctx.CreateObject(e.key, parent);
        rows_.emplace_back(row);
        Rect(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, kRowHeight - 6});
        y -= kRowHeight;
        bs::GameObject* name = ctx.CreateObject("Label", row);
        Rect(name, {0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
        Label(name, e.label, bs::TextAnchor::MiddleLeft);
        bs::GameObject* value = ctx.CreateObject("Value", row);
        // Offsets count from the row's right edge: More covers 0 to 48, the value 56 to 176 and
        // Less 176 to 224.
        Rect(value, {1, 0}, {1, 1}, {1, 0.5f}, {-56, 0}, {120, 0});
        values_.emplace_back(Label(value, "", bs::TextAnchor::MiddleCenter));
        const std::string key = e.key;
        // The click handlers hold a handle, not a bare pointer, and do nothing once the panel is
        // gone. The key is copied into each of them.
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
    // Rows on other pages are rewritten too, so turning a page needs no Refresh.
    for (size_t i = 0; i < values_.size() && i < entries.size(); ++i)
        if (bs::Text* t = values_[i].Get()) t->text = PlayerSettings::Shown(Ctx(), entries[i]);
}
