/*
 * Keeps a status line current from the room, the disaster driver and the tagged objects of the
 * scene. OnStart starts an interval that calls UpdateText, which gathers the values and writes
 * them through Format into the widget; OnDestroy ends the interval.
 */
#include "core/GameplayInformationsPanel.h"

#include <exception>

#include "core/HudLinks.h"
#include "core/MultiTag.h"
#include "core/OwnedInterval.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Text.h"

BS_COMPONENT(GameplayInformationsPanel, [](bs::TypeBuilder<GameplayInformationsPanel>& t) {
    t.Field("text", &GameplayInformationsPanel::text)
        .Field("initUpdateTimer", &GameplayInformationsPanel::initUpdateTimer);
});

namespace {

std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    // The separator goes in front of each item but the first, so an empty list gives "".
    for (size_t i = 0; i < items.size(); ++i) out += (i ? separator : "") + items[i];
    return out;
}

}  // namespace

std::string GameplayInformationsPanel::Format(const std::string& format,
                                              const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        // A "{" with no "}" after it leaves close at npos and is copied like ordinary text.
        size_t close = format[i] == '{' ? format.find('}', i) : std::string::npos;
        if (close != std::string::npos) {
            std::string index = format.substr(i + 1, close - i - 1);
            // Only a one-digit index that has a value is replaced: with three values "{2}" is
            // filled in, while "{3}" and "{10}" stay as written.
            if (index.size() == 1 && index[0] >= '0' && static_cast<size_t>(index[0] - '0') < values.size()) {
                out += values[static_cast<size_t>(index[0] - '0')];
                // The loop's own increment then steps past the brace. Inserted values are not
                // scanned again, so braces inside them stay literal.
                i = close;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

void GameplayInformationsPanel::OnStart() {
    if (initUpdateTimer) interval_ = StartOwnedInterval(*this, &GameplayInformationsPanel::UpdateText, 0.1f);
}

void GameplayInformationsPanel::OnDestroy() {
    // Stop also destroys the object that the interval sits on, not just its ticking.
    Norrin::Timers::Interval::Stop(interval_);
}

void GameplayInformationsPanel::UpdateText() {
    bs::Context& ctx = Ctx();
    try {
        std::optional<int> players = HudLinks::RoomPlayerCount(ctx);
        std::optional<std::vector<std::string>> disasters = HudLinks::CurrentDisasters(ctx);
        bs::Transform* first = transform().Child(0);
        bs::Text* line = first ? first->Object().GetComponent<bs::Text>() : nullptr;
        // The optionals are tested for presence, not value, so a count of zero or an empty
        // disaster list is still shown.
        if (!players || !disasters || !line) return ctx.log().Debug("Couldn't set information panel.");
        int props = MultiTag::CountObjectsWithTag(ctx, "Prop");
        line->text = Format(text, {std::to_string(*players), std::to_string(props), Join(*disasters, ",")});
    } catch (const std::exception& e) {
        // The next tick tries again.
        ctx.log().Debug(std::string("GameplayInformationsPanel: ") + e.what());
    }
}
