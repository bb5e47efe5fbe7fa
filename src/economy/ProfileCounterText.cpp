/*
 * Looks the text component up lazily and again whenever the reference goes missing, so a counter
 * without one simply shows nothing that frame.
 */
#include "economy/ProfileCounterText.h"

#include "economy/N_LocalPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

void ProfileCounterText::OnFrame() {
    if (text_.Missing()) text_ = object().GetComponent<bs::Text>();
    if (bs::Text* text = text_.Get()) text->text = Shown();
}

std::string ProfileCounterText::ExperienceText(bs::Context& ctx) {
    return std::to_string(N_LocalPlayer::GetXP(ctx)) + "/" + std::to_string(N_LocalPlayer::GetTargetXP(ctx));
}
