#include "lobby/ServerList.h"

#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "lobby/ServerButton.h"
#include "lobby/ServerManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"

BS_COMPONENT(ServerList, [](bs::TypeBuilder<ServerList>& t) { t.Method("Up", &ServerList::Up); });

void ServerList::OnEnable() {
    Up();
    StartRoutine(Refresh());
}

bs::Routine ServerList::Refresh() {
    while (true) {
        co_await bs::Wait(kRefreshSeconds);
        Up();
    }
}

void ServerList::Up() {
    bs::Context& ctx = Ctx();
    auto* net = bs::net::Network::Of(ctx);
    const std::vector<bs::net::RoomInfo> rooms = net ? net->RoomList() : std::vector<bs::net::RoomInfo>{};
    MultiTag::DestroyContainingTag(ctx, kRowTag);
    for (const bs::net::RoomInfo& room : rooms) {
        bs::GameObject* row =
            ctx.Instantiate(kRowTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &object());
        if (!row)
            return ctx.log().Error("ServerList: the room row template \"" + std::string(kRowTemplate) +
                                   "\" cannot be built");
        auto* button = row->AddComponent<ServerButton>();
        button->SetMode(ServerManager::GetRoomGameMode(room.lobbyProperties));
        button->SetRoom(room.name);
        button->SetPlayers(room.playerCount, room.maxPlayers);
        button->serverName = room.name;
        button->InitRoomButton();
        row->AddComponent<MultiTag>()->AddTag(kRowTag);
    }
}
