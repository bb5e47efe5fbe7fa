/*
 * Keeps the player's consent as one flag in the local profile and chooses the starting scene from
 * it. Agree sets the flag that HasAgreed reads back for FirstScene; a profile without the flag
 * counts as not agreed.
 */
#include "economy/TermsManager.h"

#include "economy/LocalProfile.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(TermsManager, [](bs::TypeBuilder<TermsManager>& t) {
    t.Method("Agree", &TermsManager::Agree).Method("Decline", &TermsManager::Decline);
});

void TermsManager::Agree() {
    LocalProfile::SetBool(Ctx(), PROPERTY_TERMS_AGREED, true);
    Ctx().log().Info("terms agreed");
    Ctx().LoadScene(kLogoScene);
}

void TermsManager::Decline() {
    Ctx().log().Info("terms declined: closing the game");
    Ctx().Quit();
}

bool TermsManager::HasAgreed(bs::Context& ctx) {
    return LocalProfile::GetBool(ctx, PROPERTY_TERMS_AGREED, false);
}

std::string TermsManager::FirstScene(bs::Context& ctx) {
    return HasAgreed(ctx) ? kLogoScene : kTermsScene;
}
