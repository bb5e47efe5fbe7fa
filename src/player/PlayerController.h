#pragma once
// Owns the local player's character: creates it through the room, turns the
// networked body into a first-person character on this client (mover,
// weapon, cameras, hand model, no head), moves it from the joystick every
// physics step and replaces it on every spawn and respawn.

#include <glm/glm.hpp>

#include "core/LocalPlayerControl.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Animator;
class CharacterController;
class Context;
class GameObject;
}  // namespace bs

class PlayerController : public bs::Component, public LocalPlayerControl {
public:
    // Layers this controller hands out.
    static constexpr int LAYER_OWN_BODY = 8;
    static constexpr int LAYER_PREVIEW = 13;
    static constexpr int LAYER_HIDDEN = 14;
    static constexpr int LAYER_HANDS = 15;
    // The main camera draws everything but the own body and the hidden layer.
    static constexpr int MAIN_CAMERA_MASK = ~((1 << LAYER_OWN_BODY) | (1 << LAYER_HIDDEN));
    static constexpr int DEPTH_CAMERA_MASK = 1 << LAYER_HANDS;

    bs::Ref<bs::CharacterController> character;
    bs::Ref<bs::Animator> animator;
    float verticalAxis = 0;
    float horizontalAxis = 0;
    bool jump = false;
    float verticalVelocity = 0;
    glm::vec3 walkDirection{0.0f};
    float walkSpeed = 6;
    bs::Ref<bs::GameObject> waitArea;
    bs::Ref<bs::GameObject> loading;
    bool freezePlayer = false;
    // Set while something else carries the character (the black hole's pull): the walk and the
    // fall of the mover would undo that motion every step. A new character starts free.
    bool carried = false;
    bs::Ref<bs::GameObject> characterViewerPoint;

    // The controller that registered itself on creation (per client).
    static bs::Ref<PlayerController>& staticPlayerControllerReference(bs::Context& ctx);
    // The registered controller, or the first one in the scene.
    static PlayerController* GetPlayerController(bs::Context& ctx);

    // Spawns the local character at a world position; nullptr when the template cannot be created.
    bs::GameObject* SpawnPlayer(float x, float y, float z);
    // The same at the wait area.
    bs::GameObject* SpawnPlayer();
    void AssignPlayer(bs::GameObject* localPlayer, bool prepare);
    void PreparePlayer(bs::GameObject* playerObject);
    // Builds the first-person hand model under a camera object (the depth camera).
    void CreateHand(bs::GameObject* camera);
    static void SetLayerRecursively(bs::GameObject* object, int layer);
    void CreateCloudsCamera() {}

    // The scene object of the current character, or nullptr.
    bs::GameObject* CharacterObject() const;

    void SpawnCharacterAt(const glm::vec3& position) override;
    bool TeleportCharacter(const glm::vec3& position) override;
    bs::GameObject* AnimatedBody() const override;
    bool ShowLoadingOverlay() override;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    void CreatePreviewCopy();
    // A drawn copy of the equipped weapon in the hand model's right hand.
    void HoldWeapon(bs::GameObject& hand, const bs::GameObject& camera);
};
