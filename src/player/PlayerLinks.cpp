/*
 * Free functions that each pass one request from the player code to another subsystem. They keep
 * no state, so lookups run again on each call and nothing has to be set up in order. Creating and
 * destroying objects goes through the room service when the context has one and through the
 * context itself otherwise; the rest reach a manager, a profile value or an engine service.
 */
#include "player/PlayerLinks.h"

#include "building/PropSpawner.h"
#include "core/DisasterManager.h"
#include "economy/AdsManager.h"
#include "economy/N_LocalPlayer.h"
#include "economy/SharedPrefsManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/render/ModelPreview.h"

namespace calls = bs::proto::calls;

namespace PlayerLinks {

bs::GameObject* CreateNetworked(bs::Context& ctx, const std::string& templateName, const glm::vec3& position,
                                const glm::quat& rotation) {
    if (auto* net = bs::net::Network::Of(ctx)) return net->Instantiate(templateName, position, rotation, 0);
    return ctx.Instantiate(templateName, position, rotation);
}

void DestroyNetworked(bs::Context& ctx, bs::GameObject* object) {
    // Null and repeated requests end here, so a caller may ask again for an object that is already
    // being destroyed.
    if (!object || object->IsDestroying()) return;
    if (auto* net = bs::net::Network::Of(ctx))
        net->Destroy(object);
    else
        ctx.Destroy(object);
}

int LocalActor(bs::Context& ctx) {
    auto* net = bs::net::Network::Of(ctx);
    return net ? net->LocalActor() : 0;
}

void SendLeaveList(bs::Context& ctx, int actorNumber) {
    DisasterManager* driver = DisasterManager::GetDisasterManager(ctx);
    // A missing driver and a driver without an identity both give null, so one check below covers
    // the two.
    auto* id = driver ? driver->object().GetComponent<bs::net::NetworkIdentity>() : nullptr;
    if (!id) {
        ctx.log().Debug("no DisasterManager with a network identity in the scene; LeaveList not sent");
        return;
    }
    id->Send(calls::LeaveList, bs::net::Target::AllBuffered, actorNumber);
}

void CountDeath(bs::Context& ctx) {
    // The one-argument call reads the count and the two-argument call stores it: 4 read becomes 5
    // written.
    SharedPrefsManager::Deaths(ctx, SharedPrefsManager::Deaths(ctx) + 1);
}

void ShowInterstitial(bs::Context& ctx) {
    AdsManager* ads = AdsManager::GetAdsManager(ctx);
    if (!ads) {
        ctx.log().Debug("no AdsManager in the scene; interstitial not shown");
        return;
    }
    ads->ShowInterstitial();
}

void SetBuildToolCamera(bs::Context& ctx, bs::Camera* camera) {
    PropSpawner* tool = PropSpawner::GetPropSpawner(ctx);
    if (!tool) {
        ctx.log().Debug("no build tool in the scene; its target camera is not set");
        return;
    }
    tool->targetCamera = bs::Ref<bs::Camera>(camera);
}

void AddAudioListener(bs::GameObject& cameraObject) {
    cameraObject.AddComponent<bs::audio::AudioListener>();
}

std::string& CurrentWeapon(bs::Context& ctx) {
    // Handed out by reference, so assigning to the result changes the stored string itself.
    return N_LocalPlayer::currentWeapon(ctx);
}

std::shared_ptr<const bs::Texture> RenderPreview(bs::Context& ctx, const std::string& templateName, int size,
                                                 const glm::vec4& background) {
    return bs::render::RenderModelPreview(ctx, templateName, size, background);
}

}  // namespace PlayerLinks
