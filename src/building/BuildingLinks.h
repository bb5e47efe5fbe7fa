#pragma once
// Every call the building subsystem makes into the other subsystems (the
// look controller's camera, audio, the profile), in one place. A lookup that
// finds nothing does nothing, with one debug line.

#include <string>

namespace bs {
class Context;
class GameObject;
}  // namespace bs

namespace BuildingLinks {

// Plays a sound once on the player camera (the look controller's current
// camera), adding an audio source to it first if it has none. Without a player
// camera nothing plays.
void PlayOnPlayerCamera(bs::Context& ctx, const std::string& clip);
// Networked destruction (owner or master client only; false when refused); a
// plain local one for a client without a room service.
bool DestroyInRoom(bs::GameObject& object);
// Whether this client may remove the object from the room: its owner or the master client may.
bool MayDestroyInRoom(bs::GameObject& object);
// The top banner of the match heads-up display, on this client.
void ShowBanner(bs::Context& ctx, const std::string& text);
// Whether the local profile owns the block of that template.
bool OwnsBlock(bs::Context& ctx, const std::string& resource);
// What the player must do to build with a block not owned yet: the level it needs, or its
// price in the shop once the level is reached.
std::string HowToUnlock(bs::Context& ctx, const std::string& resource);

}  // namespace BuildingLinks
