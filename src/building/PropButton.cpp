/*
 * Turns a tap on a block-choice button into either an unlock hint or a new selection on the
 * scene's place button. Ownership is looked up once, at start; after that the locked state changes
 * only through Locked(bool), and a click just reads it.
 */
#include "building/PropButton.h"

#include <string>

#include "building/BuildingLinks.h"
#include "building/SpecialPropButton.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

BS_COMPONENT(PropButton, [](bs::TypeBuilder<PropButton>& t) {
    t.Custom("resource", [](const bs::Value& v, PropButton& button, std::string& err) {
        std::string name;
        if (!bs::FromValue(v, name, err)) return false;
        button.resource = name;
        return true;
    });
});

void PropButton::OnStart() {
    bs::GameObject* sign = object().Find("Padlock");
    padlock = sign ? sign->GetComponent<bs::Image>() : nullptr;
    // Hidden before Locked decides, because a padlock child without an Image leaves the reference
    // empty and Locked could then not hide it.
    if (sign) sign->SetActive(false);
    Locked(!BuildingLinks::OwnsBlock(Ctx(), resource.Get()));
    // The listener holds a Ref and checks it on each click, so a button that is gone is not
    // called.
    SetClickListener([self = bs::Ref<PropButton>(this)] {
        if (PropButton* button = self.Get()) button->OnClick();
    });
}

void PropButton::Locked(bool value) {
    locked_ = value;
    if (bs::Image* sign = padlock.Get()) sign->object().SetActive(value);
}

void PropButton::SetClickListener(std::function<void()> action) {
    bs::Button& button = SpecialPropButton::ButtonOf(object());
    // Without this, a second call would leave both actions running on one click.
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener(std::move(action));
}

void PropButton::OnClick() {
    // A tap on a locked block says what unlocks it, where the player looks while building.
    if (Locked()) return BuildingLinks::ShowBanner(Ctx(), BuildingLinks::HowToUnlock(Ctx(), resource.Get()));
    SpecialPropButton* place = SpecialPropButton::GetSpecialPropButton(Ctx());
    if (!place) {
        Ctx().log().Debug("no place button in the scene; block choice \"" + resource.Get() + "\" ignored");
        return;
    }
    if (auto* image = object().GetComponent<bs::Image>()) place->SetTexture(image->sprite);
    place->Resource(resource.Get());
}
