/*
 * Draws one screen page of the lobby's rooms as rows under its own object. Up does the drawing: it
 * fits page_ to the current page count, asks the network for another lobby page if the one held is
 * not the one needed, and otherwise sorts, slices and rebuilds. Enabling, the refresh routine, the
 * page buttons and, while a page is awaited, the room list callback all lead to it. page_ counts
 * screen pages over the whole lobby, whereas the network's list is that of a single lobby page.
 */
#include "lobby/ServerList.h"

#include <algorithm>

#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "lobby/ServerButton.h"
#include "lobby/ServerManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

BS_COMPONENT(ServerList, [](bs::TypeBuilder<ServerList>& t) {
    t.Field("rowsPerPage", &ServerList::rowsPerPage)
        .Field("previousButton", &ServerList::previousButton)
        .Field("nextButton", &ServerList::nextButton)
        .Field("pageText", &ServerList::pageText)
        .Method("Up", &ServerList::Up)
        .Method("NextPage", &ServerList::NextPage)
        .Method("PreviousPage", &ServerList::PreviousPage);
});

namespace {
constexpr int kLobbyPage = bs::net::Network::kRoomsPerLobbyPage;

// Rounds up for a of 0 or more and b above 0: 9 and 4 give 12 / 4 = 3.
int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}
}  // namespace

void ServerList::OnEnable() {
    if (auto* net = bs::net::Network::Of(Ctx())) net->AddCallbacks(this);
    Up();
    StartRoutine(Refresh());
}

void ServerList::OnDisable() {
    if (auto* net = bs::net::Network::Of(Ctx())) net->RemoveCallbacks(this);
}

bs::Routine ServerList::Refresh() {
    while (true) {
        co_await bs::Wait(kRefreshSeconds);
        Up();
    }
}

int ServerList::Rows() const {
    // The floor of 1 keeps the divisions by Rows() defined when the field is 0 or less.
    return std::clamp(rowsPerPage, 1, kLobbyPage);
}

int ServerList::ScreenPagesPerLobbyPage() const {
    return CeilDiv(kLobbyPage, Rows());
}

int ServerList::PageCount() const {
    auto* net = bs::net::Network::Of(Ctx());
    const int rooms = net ? net->LobbyRoomCount() : 0;
    if (rooms <= 0) return 1;
    // Whole lobby pages before the last, then the rows of the last.
    const int lobbyPages = CeilDiv(rooms, kLobbyPage);
    // If lobby pages held 10 rooms and the screen 4 rows, 23 rooms would leave 3 on the third
    // lobby page: 2 * 3 + 1 = 7 screen pages.
    const int onLast = rooms - (lobbyPages - 1) * kLobbyPage;
    return (lobbyPages - 1) * ScreenPagesPerLobbyPage() + CeilDiv(onLast, Rows());
}

void ServerList::NextPage() {
    if (page_ + 1 >= PageCount()) return;
    ++page_;
    Up();
}

void ServerList::PreviousPage() {
    if (page_ == 0) return;
    --page_;
    Up();
}

void ServerList::OnRoomListUpdate(const std::vector<bs::net::RoomInfo>&) {
    // Other updates wait for the next refresh: rows rebuilt under a finger would lose its tap.
    if (waiting_) Up();
}

void ServerList::ShowControls(int pages) {
    if (bs::Text* text = pageText.Get())
        text->text = "Page " + std::to_string(page_ + 1) + " of " + std::to_string(pages);
    if (bs::Button* previous = previousButton.Get()) previous->interactable = page_ > 0;
    if (bs::Button* next = nextButton.Get()) next->interactable = page_ + 1 < pages;
}

void ServerList::Up() {
    bs::Context& ctx = Ctx();
    auto* net = bs::net::Network::Of(ctx);
    const int pages = PageCount();
    // Rooms may have closed since the last turn, leaving page_ past the end.
    page_ = std::clamp(page_, 0, pages - 1);
    ShowControls(pages);
    const int lobbyPage = page_ / ScreenPagesPerLobbyPage();
    if (net && net->InLobby() && net->RoomListPage() != lobbyPage) {
        // The rows stay as they are until the lobby sends the page that holds this one.
        if (askedLobbyPage_ != lobbyPage || net->RealNow() - askedAt_ >= kAskAgainSeconds) {
            // Up runs again while waiting, so the same page is requested again only after
            // kAskAgainSeconds; a different one goes out at once.
            net->ListRooms(lobbyPage);
            askedLobbyPage_ = lobbyPage;
            askedAt_ = net->RealNow();
        }
        waiting_ = true;
        return;
    }
    waiting_ = false;
    std::vector<bs::net::RoomInfo> rooms = net ? net->RoomList() : std::vector<bs::net::RoomInfo>{};
    std::sort(rooms.begin(), rooms.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // The offset restarts with each lobby page: with 3 screen pages in one and 4 rows, page 4
    // starts at (4 % 3) * 4 = 4.
    const size_t first = static_cast<size_t>((page_ % ScreenPagesPerLobbyPage()) * Rows());
    const size_t end = std::min(rooms.size(), first + static_cast<size_t>(Rows()));
    MultiTag::DestroyContainingTag(ctx, kRowTag);
    for (size_t i = first; i < end; ++i) {
        const bs::net::RoomInfo& room = rooms[i];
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
