/*
 * Forwards the building code's requests to the camera, audio, network, profile and alert code
 * through free functions that keep no state between calls. Removal is split in two: one function
 * only answers whether this client may remove an object, the other acts and reports the outcome.
 * The ownership check and the unlock text both take the block's template name as their key.
 */
#include "building/BuildingLinks.h"

#include "core/MatchCamera.h"
#include "core/MatchLinks.h"
#include "economy/ItemDetails.h"
#include "economy/N_LocalPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"

namespace BuildingLinks {

void PlayOnPlayerCamera(bs::Context& ctx, const std::string& clip) {
    bs::Camera* camera = MatchCamera::PlayerCamera(ctx).Get();
    if (!camera) {
        ctx.log().Debug("no player camera; sound \"" + clip + "\" not played");
        return;
    }
    bs::GameObject& eye = camera->object();
    auto* source = eye.GetComponent<bs::audio::AudioSource>();
    // The added source stays on the camera object, so the next sound finds it and reuses it.
    if (!source) source = eye.AddComponent<bs::audio::AudioSource>();
    source->PlayOneShot(clip);
}

bool DestroyInRoom(bs::GameObject& object) {
    if (object.IsDestroying()) return true;
    if (auto* net = bs::net::Network::Of(object.Ctx())) return net->Destroy(&object);
    object.Ctx().Destroy(&object);
    return true;
}

bool MayDestroyInRoom(bs::GameObject& object) {
    auto* net = bs::net::Network::Of(object.Ctx());
    auto* id = object.GetComponent<bs::net::NetworkIdentity>();
    // The order matters: the null tests on the left guard the calls on the right.
    return !net || !id || id->viewId == 0 || id->IsMine() || net->IsMasterClient();
}

void ShowBanner(bs::Context& ctx, const std::string& text) {
    MatchLinks::ShowTopAlert(ctx, text);
}

bool OwnsBlock(bs::Context& ctx, const std::string& resource) {
    return N_LocalPlayer::Has(ctx, resource);
}

std::string HowToUnlock(bs::Context& ctx, const std::string& resource) {
    std::string error;
    const bs::ObjectDesc* desc = ctx.resources().Template(resource, error);
    ItemDetails item;
    if (!desc || !ItemDetails::Read(*desc, item)) return "This block is locked";
    // Level comes before price: with a minimum level of 5, a level 3 player reads about the level,
    // a level 5 player about the coins.
    if (N_LocalPlayer::GetLevel(ctx) < item.minimumLevel)
        return "Reach level " + std::to_string(item.minimumLevel) + " to unlock this block";
    return "Buy this block in the shop for " + std::to_string(item.price) + " coins";
}

}  // namespace BuildingLinks
