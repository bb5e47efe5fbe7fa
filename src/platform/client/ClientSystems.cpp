/*
 * Builds one client's Context from the setup and hands its ownership to the caller. The network
 * system gets its game version before any session is attached, and no drawing or sound is added
 * here.
 */
#include "platform/client/ClientSystems.h"

#include "platform/net/Network.h"
#include "platform/net/Session.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UIEventSystem.h"

namespace bs {

std::unique_ptr<Context> MakeClient(ClientSetup setup) {
    auto ctx = std::make_unique<Context>(ContextOptions{setup.name, setup.assetsDir, setup.seed});
    auto* network = ctx->AddSystem<net::Network>(*ctx);
    network->gameVersion = setup.gameVersion;
    if (setup.session) network->SetSession(std::move(setup.session));
    ctx->AddSystem<UIEventSystem>(*ctx);
    ctx->AddSystem<PhysicsWorld>(*ctx);
    return ctx;
}

}  // namespace bs
