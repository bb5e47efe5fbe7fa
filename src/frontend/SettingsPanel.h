#pragma once
// The player's settings on screen, in the main menu and in the match's pause menu: a row per
// setting (its name, its value, a step down and a step up), and Close. Every change is kept in the
// profile and applied at once. The back key closes the panel.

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

    void Open();
    void Close();
    // A step down or up of the setting with that profile key.
    void Less(const std::string& key);
    void More(const std::string& key);

    void OnStart() override;
    void OnFrame() override;

    // The panel of the scene (nullptr when it has none).
    static SettingsPanel* Find(bs::Context& ctx);

private:
    void Build();
    void Refresh();

    std::vector<bs::Ref<bs::Text>> values_;  // one per setting, in the order of the entries
    bool built_ = false;
};
