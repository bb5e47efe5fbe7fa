#include "platform/client/ClientSystems.h"

#include "platform/net/Network.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UIEventSystem.h"
#include "server/ServerData.h"

namespace bs {

std::unique_ptr<Context> MakeClient(ClientSetup setup) {
    auto ctx = std::make_unique<Context>(ContextOptions{setup.name, setup.assetsDir, setup.seed});
    auto* network = ctx->AddSystem<net::Network>(*ctx);
    network->gameVersion = setup.gameVersion;
    // The room server refuses creations members may not make; a client checks again with the
    // same lists, so a server that is not ours cannot build a shop or a second match here.
    const std::string lists = setup.assetsDir + "/server/";
    std::string error;
    auto reserved = server::ReadReservedTemplates(lists + "reserved-templates.txt", error);
    auto members = server::ReadMemberTemplates(lists + "member-templates.txt", error);
    if (reserved || members) {
        network->creationRefusal = [reserved = reserved.value_or(std::set<std::string>{}),
                                    members = std::move(members)](const std::string& name, bool byMaster) {
            return server::CreationRefusal(name, byMaster, reserved, members);
        };
    }
    if (setup.transport) network->UseServer(std::move(setup.transport));
    ctx->AddSystem<UIEventSystem>(*ctx);
    ctx->AddSystem<PhysicsWorld>(*ctx);
    return ctx;
}

}  // namespace bs
