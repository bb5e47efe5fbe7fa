/*
 * Plays a reward as a flight of icon copies towards the heads-up icon. The static StartEffect
 * builds an effect object, hands it the callbacks and targets, and runs the member StartEffect,
 * which creates a separate holder and launches the particles under it. Each particle is a bare
 * copy of the icon moved by a FollowObject, and its removal runs the arrival action and pops the
 * counter text. Without an icon to copy the arrival actions run at once, so a payout tied to them
 * is not lost.
 */
#include "economy/EarnChestCoinsEffect.h"

#include <algorithm>
#include <string>

#include "core/FollowObject.h"
#include "core/TextScaleAnimationEffect.h"
#include "economy/N_LocalPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"

BS_COMPONENT(EarnChestCoinsEffect, [](bs::TypeBuilder<EarnChestCoinsEffect>& t) {
    t.Field("coinObject", &EarnChestCoinsEffect::coinObject)
        .Field("textObject", &EarnChestCoinsEffect::textObject)
        .Field("particleNumber", &EarnChestCoinsEffect::particleNumber)
        .Field("test", &EarnChestCoinsEffect::test)
        .Field("audioClipDestroy", &EarnChestCoinsEffect::audioClipDestroy);
});

namespace {

constexpr int kSpreadX = 90;  // particles start up to this far left or right of the effect
constexpr float kArrivalDistance = 1.0f;

template <class G>
void CopyGraphic(const G& from, G& to) {
    to.color = from.color;
    to.raycastTarget = false;  // a flying icon never takes a touch meant for what lies below
}

// A copy of what the icon draws (rectangle, image, raw image, children); its tags and behaviours stay
// behind, so a searched tag still finds the heads-up icon and never a particle.
bs::GameObject* CopyIcon(bs::Context& ctx, bs::GameObject& icon, bs::GameObject& parent, bool root) {
    bs::GameObject* copy = ctx.CreateObject(icon.Name(), &parent);
    copy->SetLayer(icon.Layer());
    copy->transform().SetLocalRotation(icon.transform().LocalRotation());
    copy->transform().SetLocalScale(icon.transform().LocalScale());
    // The root copy and its children are laid out differently: the root gets a fixed size at the
    // holder's origin, while children keep their own anchors and offsets relative to the copied
    // parent.
    if (auto* rect = icon.GetComponent<bs::UIRect>()) {
        auto* r = copy->AddComponent<bs::UIRect>();
        if (root) {
            // Sized as the icon is drawn, placed at the holder's origin (the effect's position).
            r->anchorMin = r->anchorMax = glm::vec2(0.0f);
            // The drawn size and not the icon's sizeDelta: the root's anchors were just collapsed
            // to one point, so a sizeDelta meant for stretched anchors would give another size.
            r->sizeDelta = rect->Size();
        } else {
            r->anchorMin = rect->anchorMin;
            r->anchorMax = rect->anchorMax;
            r->anchoredPosition = rect->anchoredPosition;
            r->sizeDelta = rect->sizeDelta;
        }
        r->pivot = rect->pivot;
        r->Sync();
    } else if (!root) {
        // Without a rectangle a child still keeps its offset; the root gets none, since the icon's
        // own position means nothing under the holder.
        copy->transform().SetLocalPosition(icon.transform().LocalPosition());
    }
    if (auto* image = icon.GetComponent<bs::Image>()) {
        auto* i = copy->AddComponent<bs::Image>();
        CopyGraphic(*image, *i);
        i->sprite = image->sprite;
        i->fillAmount = image->fillAmount;
        i->preserveAspect = image->preserveAspect;
    }
    if (auto* raw = icon.GetComponent<bs::RawImage>()) {
        auto* r = copy->AddComponent<bs::RawImage>();
        CopyGraphic(*raw, *r);
        r->texture = raw->texture;
    }
    // Only children that are switched on are copied, so hidden parts of the icon do not appear on
    // the particles.
    for (bs::Transform* child : icon.transform().Children())
        if (child->Object().ActiveSelf()) CopyIcon(ctx, child->Object(), *copy, false);
    return copy;
}

}  // namespace

bs::Ref<EarnChestCoinsEffect> EarnChestCoinsEffect::StartEffect(bs::Context& ctx, const glm::vec3& position,
                                                                Action eventOnStartAnimation,
                                                                Action eventOnParticleEnterCoins,
                                                                bs::GameObject* coinObject,
                                                                bs::GameObject* textObject,
                                                                bs::Transform* parent, int particleNumber) {
    bs::GameObject* holder = ctx.CreateObject("EarnChestCoinsEffect", parent ? &parent->Object() : nullptr);
    holder->transform().SetPosition(position);
    auto* effect = holder->AddComponent<EarnChestCoinsEffect>();
    effect->eventOnStartAnimation = std::move(eventOnStartAnimation);
    effect->eventOnParticleEnterCoins = std::move(eventOnParticleEnterCoins);
    effect->coinObject = coinObject;
    effect->textObject = textObject;
    effect->particleNumber = particleNumber;
    // Called directly once all fields are set, so the particles launch within this call and not at
    // the later OnStart.
    effect->StartEffect();
    return bs::Ref<EarnChestCoinsEffect>(effect);
}

void EarnChestCoinsEffect::StartEffect() {
    if (eventOnStartAnimation) eventOnStartAnimation();
    bs::Context& ctx = Ctx();
    // The holder is a sibling of the effect, not its child, so particles in flight do not depend
    // on the effect object staying alive.
    bs::GameObject* holder = ctx.CreateObject("Particles", object().Parent());
    holder->transform().SetPosition(transform().Position());
    holder->transform().SetLocalScale(glm::vec3(1.0f));
    // The start action has already run at this point, even for a reward of nothing.
    if (particleNumber <= 0) return;
    if (coinObject.Missing()) {
        ctx.log().Warn("EarnChestCoinsEffect: no icon to copy; " + std::to_string(particleNumber) +
                       " arrivals run at once");
        // One call per particle keeps the total right for a caller that pays one unit per arrival.
        // The counter text does not pop on this path.
        for (int i = 0; i < particleNumber; ++i)
            if (eventOnParticleEnterCoins) eventOnParticleEnterCoins();
        return;
    }
    for (int i = 0; i < particleNumber; ++i) LaunchParticle(*holder, i);
}

void EarnChestCoinsEffect::LaunchParticle(bs::GameObject& holder, int i) {
    bs::Context& ctx = Ctx();
    bs::GameObject* particle = CopyIcon(ctx, *coinObject, holder, true);
    const int dx = ctx.random().Range(-kSpreadX, kSpreadX);
    // The offset is along the holder's own x axis, turned into world space, so the spread follows
    // a rotated parent.
    particle->transform().Translate(holder.transform().TransformDirection(glm::vec3(dx, 0.0f, 0.0f)));

    auto* follow = particle->AddComponent<FollowObject>();
    follow->target = coinObject;
    follow->instanctly = false;
    follow->speed = ParticleSpeed(i);
    follow->destroyObjectOnTargetOrDistance = true;
    follow->distanceForDestroy = kArrivalDistance;
    // Runs whenever the particle goes, also when a scene change takes it early: the effect itself may be
    // gone by then, so the arrival keeps its own copies of what it needs.
    follow->actionOnRemoval = [onEnter = eventOnParticleEnterCoins, text = textObject] {
        if (onEnter) onEnter();
        if (bs::GameObject* t = text.Get())
            if (auto* pop = t->GetComponent<TextScaleAnimationEffect>()) pop->StartAnimation();
    };
    ctx.log().Debug("reward particle " + std::to_string(i) + " speed " + std::to_string(follow->speed));
    // Comes last, when target, speed and removal action are all in place.
    follow->StartMoving();
}

float EarnChestCoinsEffect::ParticleSpeed(int i) {
    // Particle 0 gives 500 and is raised to 600; particle 1 gets 630, particle 2 gets 760, and
    // from particle 8 on (1540) the cap of 1500 holds. Limiting i to 10 first keeps the product
    // from overflowing for very large counts.
    return static_cast<float>(std::clamp(500 + 130 * std::min(i, 10), 600, 1500));
}

void EarnChestCoinsEffect::OnStart() {
    if (!audioClipDestroy.empty()) {
        auto* source = object().AddComponent<bs::audio::AudioSource>();
        source->clip = audioClipDestroy;
        source->spatial = false;  // an interface effect: its position is on the screen
        audioSource = source;
    }
    if (!test) return;
    bs::Context& ctx = Ctx();
    // Captures the context and a handle to the sound, not this component, because arrivals may
    // come after the component has gone; the sound is then skipped and the coin is still paid.
    auto onEnter = [&ctx, sound = audioSource] {
        // The test pays real coins into the profile: ten particles, ten coins.
        N_LocalPlayer::IncreaseCurrency(ctx, 1);
        if (auto* s = sound.Get()) s->PlayOneShot(s->clip);
    };
    // This is the static overload, which makes a second effect object. Its test flag keeps the
    // default false, so its own OnStart does not launch another round.
    StartEffect(
        ctx, transform().Position(), [] {}, onEnter, coinObject.Get(), textObject.Get(), transform().Parent(),
        10);
}
