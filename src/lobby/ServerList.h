#pragma once
// The list of the lobby's rooms, in name order, a screenful of rows at a time: rebuilt at once
// when shown or turned to another page, and every 2 s after. Its own object is the parent of the
// rows. The lobby sends its rooms in pages of kRoomsPerLobbyPage; a screen page lies inside one of
// them, and turning onto a screen page of another lobby page asks the lobby for that one, the
// rows following once it answers.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkCallbacks.h"

namespace bs {
class Button;
class Text;
}  // namespace bs

class ServerList : public bs::Component, public bs::net::NetworkCallbacks {
public:
    static constexpr float kRefreshSeconds = 2.0f;
    static constexpr const char* kRowTemplate = "NServerButton2";
    static constexpr const char* kRowTag = "ServerButton";
    // A lobby page asked for and not shown yet is asked for again after this long (real seconds):
    // a connection that came back shows page 0 again.
    static constexpr double kAskAgainSeconds = 1.0;

    // Rows on one screen page: as many as the list's box holds.
    int rowsPerPage = 4;
    bs::Ref<bs::Button> previousButton;
    bs::Ref<bs::Button> nextButton;
    bs::Ref<bs::Text> pageText;  // "Page X of Y"

    void OnEnable() override;
    void OnDisable() override;
    void Up();
    void NextPage();
    void PreviousPage();
    // The screen page shown (from 0) and how many there are, as of the lobby's last word.
    int Page() const { return page_; }
    int PageCount() const;

    void OnRoomListUpdate(const std::vector<bs::net::RoomInfo>& rooms) override;

private:
    bs::Routine Refresh();
    int Rows() const;
    int ScreenPagesPerLobbyPage() const;
    void ShowControls(int pages);

    int page_ = 0;
    bool waiting_ = false;  // for the lobby page that holds the screen page
    int askedLobbyPage_ = -1;
    double askedAt_ = 0;
};
