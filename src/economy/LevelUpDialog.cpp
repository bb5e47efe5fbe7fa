/*
 * Keeps a dimming background in step with the dialog: OnStart creates it and fades it in, and
 * OnEnable and OnDisable then switch it through the blackTransparent handle.
 */
#include "economy/LevelUpDialog.h"

#include "core/UICrossFade.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"

BS_COMPONENT(LevelUpDialog,
             [](bs::TypeBuilder<LevelUpDialog>& t) { t.Method("Close", &LevelUpDialog::Close); });

void LevelUpDialog::OnStart() {
    bs::Context& ctx = Ctx();
    bs::GameObject* parent = object().Parent();
    bs::GameObject* background =
        ctx.Instantiate(kBackgroundTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
    if (!background) return;  // the engine logged why
    // Taking the dialog's place puts the background directly behind it.
    background->transform().SetSiblingIndex(transform().SiblingIndex());
    auto* fade = background->AddComponent<UICrossFade>();
    fade->seconds = 0.7f;
    fade->fromAlpha = 0.01f;
    fade->toAlpha = 1.0f;
    fade->Fade();
    blackTransparent = background;
}

void LevelUpDialog::OnEnable() {
    // The handle is empty until OnStart has made the background, so null is a normal case here.
    if (bs::GameObject* b = blackTransparent.Get()) b->SetActive(true);
}

void LevelUpDialog::OnDisable() {
    if (bs::GameObject* b = blackTransparent.Get()) b->SetActive(false);
}

void LevelUpDialog::Close() {
    // Deactivating the dialog leads to OnDisable, which hides the background as well.
    object().SetActive(false);
}
