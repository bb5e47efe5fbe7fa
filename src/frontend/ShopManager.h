#pragma once
// The shop of the main menu: one item at a time as a 3D preview (a character,
// a weapon or a block with its strength figures), stepped through by category,
// bought with coins and equipped. Every template that carries ItemDetails is
// an item; nothing is listed in code. On its start it also copies the equipped
// character and weapons from the profile into the match vocabulary, so every
// visit of the menu prepares the next match.

#include <string>
#include <vector>

#include "core/NorrinBehaviour.h"
#include "platform/engine/Handle.h"

namespace bs {
class Button;
class Context;
class GameObject;
namespace render {
class DirectionalLight;
}
}  // namespace bs

class ItemDetails;
class ShopInfoPanel;

class ShopManager : public NorrinBehaviour {
public:
    static constexpr int LAYER_PREVIEW = 10;  // drawn by the shop's own camera only
    static constexpr const char* CATEGORY_PLAYER = "Player";
    static constexpr const char* CATEGORY_WEAPON = "Weapon";
    static constexpr const char* CATEGORY_PROP = "Prop";
    static constexpr const char* kNotEnoughCoins = "Not enough coins";
    // A weapon on display is lit the more the darker it is, as a photographer would light it:
    // its parts' mean brightness times the light comes to kWeaponExposure, between the usual
    // light and kMaxWeaponLight. So a black gun stands out against the dark backdrop and a
    // wooden one keeps its colours.
    static constexpr float kItemLight = 1.0f;
    static constexpr float kWeaponExposure = 0.45f;
    static constexpr float kMaxWeaponLight = 4.0f;

    std::string enabledCategory = CATEGORY_PLAYER;
    bs::Ref<bs::GameObject> spawnPoint;     // parent of the character preview
    bs::Ref<bs::GameObject> gunSpawnPoint;  // parent of the weapon preview
    bs::Ref<bs::GameObject> propSpawnPoint;
    bs::Ref<bs::Button> buyButton;  // its child 1 holds the label
    bs::Ref<ItemDetails> selectedItem;
    bs::Ref<ShopInfoPanel> infoPanel;
    bs::Ref<bs::GameObject> padlock;  // its child 0 holds the level needed
    bs::Ref<bs::GameObject> panel;    // what the player sees of the shop; closed until opened
    bs::Ref<bs::render::DirectionalLight> stageLight;  // the light of the shop's stage
    std::vector<std::string> availablePlayers = {"SP2_Character_Reporter_Brown"};
    std::vector<std::string> availableGuns = {"SP2_Character_Reporter_Brown", "SA_Wep_Pistol"};
    std::vector<std::string> availableProps;
    int currentPropIndex = 0;
    int slotCount = 0;  // the weapon slot the next equipped weapon goes to

    void OnStart() override;
    void OnFrame() override { CheckAndShowPadlock(); }

    void SetCategory(const std::string& category);
    void NextProp();
    void PreviousProp();
    void SpawnCurrentPlayer();
    void CheckPrice();
    void CheckAndShowPadlock();
    // The panel's close button: back to the main menu's options, which puts the equipped
    // character on display again; without a menu the panel just closes.
    void CloseShop();

    static ShopManager* GetShopManager(bs::Context& ctx);

private:
    void LoadItems();
    std::vector<std::string>* Category(const std::string& category);
    void Step(int delta);
    void ShowItem(int index);
    bs::GameObject* CreatePreview(const std::string& templateName, bs::GameObject* parent);
    void MakeInertCharacter(bs::GameObject& preview);
    void ClearPreviews();
    void ShowInfoPanel(bool show);
    // Sets the stage's light for the item on display (nullptr: none).
    void LightFor(const bs::GameObject* preview);
    void BuyOrEquip();
    void Equip(const ItemDetails& item);
    void LogItem();
};
