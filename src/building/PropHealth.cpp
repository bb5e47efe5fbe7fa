/*
 * Writes the aimed block's health into a text child and moves the whole display to it. SetProp
 * shows it and Hide moves it away without deactivating it or clearing prop.
 */
#include "building/PropHealth.h"

#include <charconv>

#include "building/Prop.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Text.h"

BS_COMPONENT(PropHealth,
             [](bs::TypeBuilder<PropHealth>& t) { t.Field("fullHealth", &PropHealth::fullHealth).Listed(); });

namespace {
constexpr glm::vec3 kOffScreen{9999.0f, 9999.0f, 9999.0f};

std::string Shortest(float value) {
    char buf[32];
    // Without a precision argument to_chars writes the shortest text that reads back as the same
    // float: 400.0f becomes "400", 0.5f "0.5". It adds no terminator, hence the string built from
    // the range.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}
}  // namespace

PropHealth* PropHealth::GetPropHealth(bs::Context& ctx) {
    return ctx.FindFirstListed<PropHealth>();
}

std::string PropHealth::HealthText(float health, float maximum) {
    return Shortest(health) + "/" + Shortest(maximum);
}

void PropHealth::OnStart() {
    if (bs::Transform* first = transform().Child(0)) bar = &first->Object();
}

void PropHealth::SetProp(Prop& shown, float x, float y) {
    prop = &shown;
    bs::Transform* label = transform().Child(1);
    // A missing label or Text skips only the wording; the display still moves.
    if (auto* text = label ? label->Object().GetComponent<bs::Text>() : nullptr)
        text->text = HealthText(shown.generalHealth, shown.defaultGeneralHealth);
    transform().SetPosition(glm::vec3(x, y + kAboveBlock, 0.0f));
}

void PropHealth::Hide() {
    transform().SetPosition(kOffScreen);
}
