/*
 * Copies the experience figures from the profile into the bar and its label each frame, looking
 * both up through the child order.
 */
#include "economy/XPPanel.h"

#include "economy/N_LocalPlayer.h"
#include "economy/ProfileCounterText.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Text.h"

BS_COMPONENT(XPPanel);

void XPPanel::OnFrame() {
    bs::Transform* barHolder = transform().Child(0);
    if (!barHolder) return;
    bs::Context& ctx = Ctx();
    // Bar and label are looked up separately, so a panel lacking one of them still updates the
    // other.
    if (auto* bar = barHolder->Object().GetComponent<bs::Bar>())
        bar->SetValue(static_cast<float>(N_LocalPlayer::GetXP(ctx)),
                      static_cast<float>(N_LocalPlayer::GetTargetXP(ctx)));
    if (bs::Transform* label = barHolder->Child(0)) {
        if (auto* text = label->Object().GetComponent<bs::Text>())
            text->text = ProfileCounterText::ExperienceText(ctx);
    }
}
