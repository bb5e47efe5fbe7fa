#include "disasters/Precipitation.h"

#include <algorithm>
#include <cmath>

#include "core/DisasterManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSystem.h"
#include "player/CameraController.h"

BS_COMPONENT(Precipitation, [](bs::TypeBuilder<Precipitation>& t) {
    t.Field("area", &Precipitation::area)
        .Field("height", &Precipitation::height)
        .Field("rainRate", &Precipitation::rainRate)
        .Field("snowRate", &Precipitation::snowRate);
});

namespace {
bool Running(const DisasterManager& m, const char* name) {
    return !m.canBuild &&
           std::find(m.currentDisasters.begin(), m.currentDisasters.end(), name) != m.currentDisasters.end();
}
}  // namespace

Precipitation::Kind Precipitation::Wanted() const {
    const DisasterManager* m = DisasterManager::GetDisasterManager(Ctx());
    if (!m) return Kind::None;
    if (Running(*m, "DAcidRain")) return Kind::Rain;
    if (Running(*m, "DBlizzard")) return Kind::Snow;
    return Kind::None;
}

void Precipitation::Start(Kind kind) {
    if (bs::GameObject* old = field_.Get()) Ctx().Destroy(old);
    field_.Reset();
    kind_ = kind;
    if (kind == Kind::None) return;
    bs::GameObject* field = Ctx().CreateObject(kind == Kind::Rain ? "Rain" : "Snow");
    auto* e = field->AddComponent<bs::render::ParticleEmitter>();
    const bool rain = kind == Kind::Rain;
    e->direction = {0, -1, 0};
    e->spread = rain ? 0.0f : 4.0f;  // straight down, so what a roof covers stays dry
    e->speed = rain ? 26.0f : 3.5f;
    e->speedJitter = 0.2f;
    e->gravity = rain ? 0.3f : 0.0f;
    e->shapeRadius = 0;  // born at the emitter; spread over the sky below, before they fall
    e->rate = rain ? rainRate : snowRate;
    e->maxParticles = 1500;
    e->lifetime = rain ? 1.6f : 7.0f;
    e->startSize = e->endSize = rain ? 0.12f : 0.22f;
    e->startColor = rain ? glm::vec4(0.72f, 0.95f, 0.55f, 0.6f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.95f);
    e->endColor = rain ? glm::vec4(0.72f, 0.95f, 0.55f, 0.5f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.8f);
    field_ = bs::Ref<bs::GameObject>(field);
}

float Precipitation::Roll() {
    // Dice of its own: the game's random source stays untouched by what is only drawn.
    dice_ = dice_ * 1664525u + 1013904223u;
    return static_cast<float>(dice_ >> 8) / 16777216.0f;
}

void Precipitation::OnFrame() {
    bs::Context& ctx = Ctx();
    // Nobody sees it without a display: headless clients and tests skip the work.
    const Kind want = ctx.GetSystem<bs::render::RenderSystem>() ? Wanted() : Kind::None;
    if (want != kind_) Start(want);
    bs::GameObject* field = field_.Get();
    if (!field) return;
    if (const bs::Camera* cam = CameraController::currentCamera(ctx).Get())
        field->transform().SetPosition(cam->transform().Position() + glm::vec3(0, height, 0));
    // One ray per drop, when it is born: its floor is the first thing below it.
    bs::PhysicsWorld* world = bs::PhysicsWorld::Of(ctx);
    auto* e = field->GetComponent<bs::render::ParticleEmitter>();
    if (!world || !e) return;
    const glm::vec3 sky = field->transform().Position();
    for (bs::render::Particle& p : e->MutableParticles()) {
        if (p.floorKnown) continue;
        p.floorKnown = true;
        // Spread over a flat disc of sky around the player (an emitter's births lie along its cone).
        const float r = area * std::sqrt(Roll()), a = 6.2831853f * Roll();
        p.position = sky + glm::vec3(r * std::cos(a), 0.0f, r * std::sin(a));
        bs::RaycastHit hit;
        if (world->Raycast(p.position, glm::vec3(0, -1, 0), hit, height * 3)) p.floor = hit.point.y;
    }
}
