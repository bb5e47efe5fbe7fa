#include "player/BotInput.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "player/CameraController.h"

BS_COMPONENT(BotInput, [](bs::TypeBuilder<BotInput>& t) {
    t.Field("decisionSeconds", &BotInput::decisionSeconds)
        .Field("jumpChance", &BotInput::jumpChance)
        .Field("idleChance", &BotInput::idleChance)
        .Field("maxTurnPixels", &BotInput::maxTurnPixels);
});

BotInput* BotInput::Attach(bs::Context& ctx) {
    bs::GameObject* holder = ctx.CreateObject("BotInput");
    holder->SetSurvivesLoads(true);
    return holder->AddComponent<BotInput>();
}

void BotInput::OnFrame() {
    bs::Context& ctx = Ctx();
    if (jumpHeld_) {  // a jump is one frame of the button, as a quick tap would be
        ctx.input().SetButton("Jump", false);
        jumpHeld_ = false;
    }
    if (ctx.time().Now() < nextDecision_) return;
    nextDecision_ = ctx.time().Now() + decisionSeconds;
    Decide();
}

void BotInput::Decide() {
    bs::Context& ctx = Ctx();
    bs::Random& rnd = ctx.random();
    const bool idle = rnd.Value() < idleChance;
    ctx.input().SetAxis("Horizontal", idle ? 0.0f : rnd.Range(-1.0f, 1.0f));
    ctx.input().SetAxis("Vertical", idle ? 0.0f : rnd.Range(-0.3f, 1.0f));  // mostly forward
    if (rnd.Value() < jumpChance) {
        ctx.input().SetButton("Jump", true);
        jumpHeld_ = true;
    }
    if (CameraController* look = CameraController::staticReference(ctx).Get())
        look->OnDrag(glm::vec2(rnd.Range(-maxTurnPixels, maxTurnPixels), 0.0f));
}
