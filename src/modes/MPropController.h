#pragma once
// The prop hunt's local side, one per scene: when this client's player is
// told to become a prop, it creates a random prop body through the room and
// hands it to the player controller and the look controller, which then move
// and follow it like a character seen from behind. A prop body that is shot
// down is taken out of the room, so the hunters know this prop is caught.

#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "core/PropDisguise.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Context;
class GameObject;
}  // namespace bs

namespace Norrin::GameModes {

class MPropController : public bs::Component, public PropDisguise {
public:
    static constexpr std::array<const char*, 4> propHuntNames = {"SM_Prop_Barrel_01", "SM_Prop_Candle_01",
                                                                 "SM_Prop_Crate_01", "SM_Prop_Potion_07"};
    // Multi-tags: the prop bodies, and the point where they appear.
    static constexpr const char* TAG_PROP_PLAYER = "PropPlayer";
    static constexpr const char* TAG_PROP_SPAWN = "PropSpawn";
    // How long a caught prop lies there before it leaves the room.
    static constexpr float CAUGHT_SECONDS = 2.0f;
    // Props appear on a ring round "PropSpawn", one place per player, wider apart than the
    // widest body (the crate, 1.4).
    static constexpr int kSpawnSlots = 8;
    static constexpr float kSpawnSlotRadius = 3.0f;

    void SpawnRandomProp() override;
    void SpawnPropPlayer(const std::string& propName, const glm::vec3& pos);
    void PreprarePropPlayer(bs::GameObject* propPlayer);
    // This client's place for its prop near the spawn point.
    static glm::vec3 SpawnSlot(bs::Context& ctx, const glm::vec3& point);

    // The body this client plays as a prop, if any.
    bs::GameObject* PropBody() const { return body_.Get(); }

    void OnFrame() override;

private:
    bs::Routine TakeOutCaughtBody(bs::Ref<bs::GameObject> body);

    bs::Ref<bs::GameObject> body_;
    bool caught_ = false;
};

}  // namespace Norrin::GameModes
