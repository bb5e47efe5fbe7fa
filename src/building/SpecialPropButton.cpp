/*
 * Ties a UI button to the build tool: a click creates the current resource at the tool's marker
 * and plays a sound. SetResource stores the name and installs Place as the click action through
 * SetAction, which OnStart does once with the default block. Place depends on PropSpawner having
 * run a frame, since that is where the marker is made and moved.
 */
#include "building/SpecialPropButton.h"

#include "building/BuildingLinks.h"
#include "building/PropSpawner.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

BS_COMPONENT(SpecialPropButton, [](bs::TypeBuilder<SpecialPropButton>& t) {
    t.Field("resource", &SpecialPropButton::resource).Method("Place", &SpecialPropButton::Place);
});

SpecialPropButton* SpecialPropButton::GetSpecialPropButton(bs::Context& ctx) {
    return ctx.FindObjectOfType<SpecialPropButton>();
}

bs::Button& SpecialPropButton::ButtonOf(bs::GameObject& object) {
    if (auto* button = object.GetComponent<bs::Button>()) return *button;
    return *object.AddComponent<bs::Button>();
}

void SpecialPropButton::OnStart() {
    NorrinBehaviour::OnStart();
    SetResource(kDefaultBlock);
}

void SpecialPropButton::SetResource(const std::string& name) {
    resource = name;
    // Holds a handle instead of this, so a click after the component is gone does nothing. Place
    // reads resource at click time.
    SetAction([self = bs::Ref<SpecialPropButton>(this)] {
        if (SpecialPropButton* button = self.Get()) button->Place();
    });
}

void SpecialPropButton::SetAction(std::function<void()> action) {
    bs::Button& button = ButtonOf(object());
    // Clears listeners added elsewhere too; without it each SetResource would add one more block
    // per click.
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener(std::move(action));
}

void SpecialPropButton::SetTexture(const std::string& sprite) {
    bs::Transform* first = transform().Child(0);
    auto* image = first ? first->Object().GetComponent<bs::Image>() : nullptr;
    if (!image) {
        Ctx().log().Debug("the place button has no picture child; its picture stays");
        return;
    }
    image->sprite = sprite;
}

void SpecialPropButton::Place() {
    PropSpawner* tool = PropSpawner::GetPropSpawner(Ctx());
    bs::GameObject* marker = tool ? tool->GetMarkCube() : nullptr;
    if (!marker) {
        Ctx().log().Debug("no placement marker yet; \"" + resource + "\" not placed");
        return;
    }
    // Aiming at the sky parks the marker far out of sight: a block there would only count.
    if (!tool->MarkerOnSurface()) {
        Ctx().log().Debug("nothing aimed at; \"" + resource + "\" not placed");
        return;
    }
    // The marker gives only the position; the identity rotation (w comes first) places each block
    // upright.
    N_SpawnProp(resource, marker->transform().Position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    BuildingLinks::PlayOnPlayerCamera(Ctx(), kPlaceSound);
}
