#pragma once
// The player's settings on screen, in the main menu and in the match's pause menu: a row per
// setting (its name, its value, a step down and a step up), and Close. Every change is kept in the
// profile and applied at once. The back key closes the panel. Where the screen is too short for
// every row (a short phone, a large interface scale) the panel shows them a page at a time, with
// buttons to turn the page beside Close.

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class GameObject;
class Text;
}  // namespace bs

class SettingsPanel : public bs::Component {
public:
    // Where the rows go (the panel's own object when missing).
    bs::Ref<bs::GameObject> rows;
    // The panel's box, which grows with the rows and stays within the screen, and the page
    // buttons and their label (all optional).
    bs::Ref<bs::GameObject> box;
    bs::Ref<bs::GameObject> previousPage, nextPage;
    bs::Ref<bs::Text> pageText;

    void Open();
    void Close();
    // A step down or up of the setting with that profile key.
    void Less(const std::string& key);
    void More(const std::string& key);
    void PreviousPage();
    void NextPage();
    int Page() const { return page_; }
    int Pages() const { return pages_; }

    void OnStart() override;
    void OnFrame() override;

    // The panel of the scene (nullptr when it has none).
    static SettingsPanel* Find(bs::Context& ctx);

private:
    void Build();
    void Refresh();
    // Fits the box to the screen and shows the rows of the page.
    void Layout();

    std::vector<bs::Ref<bs::Text>> values_;  // one per setting, in the order of the entries
    std::vector<bs::Ref<bs::GameObject>> rows_;
    bool built_ = false;
    int page_ = 0, pages_ = 1;
    float laidOutFor_ = -1;  // the room the layout was made for
};
