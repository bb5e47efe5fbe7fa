#pragma once
// Every call the player subsystem makes into the other subsystems (match
// driver, profile, advertising, build tool, audio, model previews), in one
// place. A lookup that finds nothing does nothing, with one debug line.

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bs {
class Camera;
class Context;
class GameObject;
struct Texture;
}  // namespace bs

namespace PlayerLinks {

// ---- the room service ----
// Networked creation inside a room; a plain local creation for a client without a room service.
bs::GameObject* CreateNetworked(bs::Context& ctx, const std::string& templateName, const glm::vec3& position,
                                const glm::quat& rotation);
// Networked destruction (owner or master client only); a plain local one without a room service.
// An object already on its way out is left alone.
void DestroyNetworked(bs::Context& ctx, bs::GameObject* object);
// This client's actor number; 0 without a room service.
int LocalActor(bs::Context& ctx);

// ---- the other subsystems ----

// The match driver's buffered "this player died" call to every client.
void SendLeaveList(bs::Context& ctx, int actorNumber);
// One more death in the local profile's statistics.
void CountDeath(bs::Context& ctx);
// Asks the advertising layer for an interstitial.
void ShowInterstitial(bs::Context& ctx);
// The build tool aims from the player camera.
void SetBuildToolCamera(bs::Context& ctx, bs::Camera* camera);
// The player camera hears the world.
void AddAudioListener(bs::GameObject& cameraObject);
// The weapon in the local player's hands (profile, in memory).
std::string& CurrentWeapon(bs::Context& ctx);
// A square preview image of a template on a background colour.
std::shared_ptr<const bs::Texture> RenderPreview(bs::Context& ctx, const std::string& templateName, int size,
                                                 const glm::vec4& background);

}  // namespace PlayerLinks
