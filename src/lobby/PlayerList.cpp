/*
 * Keeps one row per player of the current room under its own object, and rebuilds the rows only
 * when the list differs from the one last drawn. OnFrame adds up frame time and calls UpdateList
 * about once a second; BeginRefresh starts an interval that calls the same method. Old rows are
 * found by their tag, so ClearList has to run before new ones are added.
 */
#include "lobby/PlayerList.h"

#include "core/MultiTag.h"
#include "core/OwnedInterval.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/ui/Text.h"

BS_COMPONENT(PlayerList, [](bs::TypeBuilder<PlayerList>& t) {
    t.Method("UpdateList", &PlayerList::UpdateList)
        .Method("ClearList", &PlayerList::ClearList)
        .Method("BeginRefresh", &PlayerList::BeginRefresh);
});

namespace {

// Compares by position, so the same players in another order count as a change, as does a new
// nickname or host.
bool SameList(const std::vector<bs::net::Player>& a, const std::vector<bs::net::Player>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].actor != b[i].actor || a[i].nickname != b[i].nickname ||
            a[i].isMaster != b[i].isMaster)
            return false;
    }
    return true;
}

}  // namespace

void PlayerList::OnFrame() {
    count += Ctx().time().DeltaTime();
    if (count < 1.0f) return;
    UpdateList();
    count = 0;
}

void PlayerList::UpdateList() {
    std::vector<bs::net::Player> players = RoomPlayers(Ctx());
    // listed_ lets the first call through even when an empty room equals the still empty
    // currentPlayers.
    if (listed_ && SameList(players, currentPlayers)) return;
    currentPlayers = std::move(players);
    listed_ = true;
    ClearList();
    for (const bs::net::Player& player : currentPlayers) {
        const std::string nickname = player.nickname.value_or("");
        AddRow(Ctx(), playerButton, &object(), player.isMaster ? "[HOST] " + nickname : nickname,
               playerButtonTag);
    }
}

void PlayerList::ClearList() {
    MultiTag::DestroyContainingTag(Ctx(), playerButtonTag);
}

void PlayerList::BeginRefresh() {
    // Stops the interval of an earlier call, or two would run side by side.
    Norrin::Timers::Interval::Stop(updateInterval);
    updateInterval = StartOwnedInterval(*this, &PlayerList::UpdateList, 1.0f);
}

std::vector<bs::net::Player> PlayerList::RoomPlayers(bs::Context& ctx) {
    auto* net = bs::net::Network::Of(ctx);
    return net && net->InRoom() ? net->PlayerList() : std::vector<bs::net::Player>{};
}

void PlayerList::AddRow(bs::Context& ctx, const std::string& templateName, bs::GameObject* parent,
                        const std::string& text, const char* tag) {
    bs::GameObject* row = ctx.Instantiate(templateName, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
    if (!row)
        return ctx.log().Error("player list: the row template \"" + templateName + "\" cannot be built");
    bs::Transform* first = row->transform().Child(0);
    if (auto* label = first ? first->Object().GetComponent<bs::Text>() : nullptr) label->text = text;
    row->AddComponent<MultiTag>()->AddTag(tag);
}
