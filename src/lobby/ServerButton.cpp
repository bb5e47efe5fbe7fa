/*
 * Fills a room row by child position (name, mode, players) and makes its button join through the
 * current ServerManager. The press uses serverName and not the displayed text, so the builder of a
 * row must set both.
 */
#include "lobby/ServerButton.h"

#include "lobby/ServerManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

BS_COMPONENT(ServerButton,
             [](bs::TypeBuilder<ServerButton>& t) { t.Field("serverName", &ServerButton::serverName); });

void ServerButton::SetChildText(int child, const std::string& text) {
    bs::Transform* t = transform().Child(child);
    bs::Text* label = t ? t->Object().GetComponent<bs::Text>() : nullptr;
    if (!label) return Ctx().log().Debug("ServerButton: no text at child " + std::to_string(child));
    label->text = text;
}

void ServerButton::SetRoom(const std::string& room) {
    SetChildText(0, room);
}
void ServerButton::SetMode(const std::string& mode) {
    SetChildText(1, mode);
}
void ServerButton::SetPlayers(int current, int max) {
    SetChildText(2, std::to_string(current) + "/" + std::to_string(max));
}

void ServerButton::InitRoomButton() {
    auto* button = object().GetComponent<bs::Button>();
    if (!button) button = object().AddComponent<bs::Button>();
    bs::Ref<ServerButton> self(this);
    // Each call adds a listener, so call this once per row. The row and its serverName are looked
    // up at the press, by when a list rebuild may have destroyed the row.
    button->onClick.AddListener([self] {
        ServerButton* row = self.Get();
        if (!row) return;
        if (ServerManager* manager = ServerManager::staticServerManagerReference(row->Ctx()))
            manager->JoinRoom(row->serverName);
    });
}
