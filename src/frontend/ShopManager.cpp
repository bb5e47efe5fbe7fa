/*
 * Shows one shop item at a time and ties the buy button, padlock, light and strength figures to
 * it. LoadItems sorts the templates into a list per category; Step moves currentPropIndex through
 * the list of enabledCategory and ShowItem swaps the preview. SpawnCurrentPlayer does the same for
 * the character of the profile. Both set selectedItem, which the padlock, the price label and
 * BuyOrEquip then read, so it has to be set before any of them is refreshed.
 */
#include "frontend/ShopManager.h"

#include <algorithm>
#include <array>

#include "building/Prop.h"
#include "core/Dialog.h"
#include "core/GameResources.h"
#include "economy/AdsManager.h"
#include "economy/ItemDetails.h"
#include "economy/N_LocalPlayer.h"
#include "frontend/ObjectShake.h"
#include "frontend/SMainMenu.h"
#include "frontend/ShopInfoPanel.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/PlayerSerialization.h"
#include "player/PlayerStatus.h"

BS_COMPONENT(ShopManager, [](bs::TypeBuilder<ShopManager>& t) {
    t.Field("enabledCategory", &ShopManager::enabledCategory)
        .Field("spawnPoint", &ShopManager::spawnPoint)
        .Field("gunSpawnPoint", &ShopManager::gunSpawnPoint)
        .Field("propSpawnPoint", &ShopManager::propSpawnPoint)
        .Field("buyButton", &ShopManager::buyButton)
        .Field("infoPanel", &ShopManager::infoPanel)
        .Field("padlock", &ShopManager::padlock)
        .Field("panel", &ShopManager::panel)
        .Field("stageLight", &ShopManager::stageLight)
        .Method("SetCategory", &ShopManager::SetCategory)
        .Method("NextProp", &ShopManager::NextProp)
        .Method("PreviousProp", &ShopManager::PreviousProp)
        .Method("SpawnCurrentPlayer", &ShopManager::SpawnCurrentPlayer)
        .Method("CheckPrice", &ShopManager::CheckPrice)
        .Method("CloseShop", &ShopManager::CloseShop);
});

namespace {

constexpr glm::vec4 kPadlockShakeAxis{0.0f, 0.0f, 1.0f, 0.0f};

// Removal is deferred to the end of the frame: a child already on its way out is not the first one.
void RemoveFirstChild(bs::GameObject* parent) {
    if (!parent) return;
    for (bs::Transform* child : parent->transform().Children()) {
        if (child->Object().IsDestroying()) continue;
        parent->Ctx().Destroy(&child->Object());
        return;
    }
}

// Gives nullptr when the child is missing or has no text in it, so callers test the result before
// writing.
bs::Text* ChildText(bs::GameObject& object, int index) {
    bs::Transform* child = object.transform().Child(index);
    return child ? child->Object().GetComponentInChildren<bs::Text>(true) : nullptr;
}

}  // namespace

ShopManager* ShopManager::GetShopManager(bs::Context& ctx) {
    return ctx.FindObjectOfType<ShopManager>();
}

void ShopManager::OnStart() {
    NorrinBehaviour::OnStart();
    slotCount = 0;
    // The lists come first so that a profile without a character shows the first character of the
    // item data, the one a new player starts with.
    LoadItems();
    SpawnCurrentPlayer();
    N_LocalPlayer::CopyEquippedIntoGame(Ctx());
    CheckPrice();
}

// Characters and weapons keep the order in which the template names are listed, while blocks are
// sorted by their order number. Templates without item data, or with a category other than these
// three, are passed over. The results replace the lists' initial contents.
void ShopManager::LoadItems() {
    bs::Context& ctx = Ctx();
    std::vector<std::string> players, guns;
    std::vector<std::pair<int, std::string>> props;  // order, name
    for (const std::string& name : ctx.resources().TemplateNames()) {
        std::string error;
        const bs::ObjectDesc* desc = ctx.resources().Template(name, error);
        ItemDetails item;
        if (!desc || !ItemDetails::Read(*desc, item)) continue;
        if (item.category == CATEGORY_PLAYER)
            players.push_back(name);
        else if (item.category == CATEGORY_WEAPON)
            guns.push_back(name);
        else if (item.category == CATEGORY_PROP)
            props.emplace_back(item.order, name);
    }
    // Stable, so blocks that share an order number stay in the order of the template names.
    std::stable_sort(props.begin(), props.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    availableProps.clear();
    for (size_t k = 0; k < props.size(); ++k) {
        // Each order number should equal the block's place in the sorted list. With orders 0, 1
        // and 3 the third block stands at place 2 and is reported, but it is still offered.
        if (props[k].first != static_cast<int>(k))
            ctx.log().Warn("shop: the block orders are not 0 to " + std::to_string(props.size() - 1) +
                           "; \"" + props[k].second + "\" has order " + std::to_string(props[k].first));
        availableProps.push_back(props[k].second);
    }
    availablePlayers = std::move(players);
    availableGuns = std::move(guns);
    ctx.log().Info("shop: " + std::to_string(availablePlayers.size()) + " characters, " +
                   std::to_string(availableGuns.size()) + " weapons, " +
                   std::to_string(availableProps.size()) + " blocks");
}

// Gives nullptr for an unknown category, which Step tests for. The pointer leads to the member
// list itself, not to a copy.
std::vector<std::string>* ShopManager::Category(const std::string& category) {
    if (category == CATEGORY_PLAYER) return &availablePlayers;
    if (category == CATEGORY_WEAPON) return &availableGuns;
    if (category == CATEGORY_PROP) return &availableProps;
    return nullptr;
}

void ShopManager::SetCategory(const std::string& category) {
    enabledCategory = category;
    // Starting at -1 lets the step forward land on item 0. When the category is unknown or its
    // list is empty, Step shows nothing new and the preview on display stays.
    currentPropIndex = -1;
    NextProp();
}

void ShopManager::NextProp() {
    Step(+1);
}

void ShopManager::PreviousProp() {
    Step(-1);
}

void ShopManager::Step(int delta) {
    std::vector<std::string>* list = Category(enabledCategory);
    if (list && !list->empty()) {
        const int last = static_cast<int>(list->size()) - 1;
        // The ends stop the stepping instead of wrapping round: in a list of 5, a step forward
        // from index 4 stays at 4 and shows the same item afresh.
        currentPropIndex = std::clamp(currentPropIndex + delta, 0, last);
        ShowItem(currentPropIndex);
    }
    // Has to follow ShowItem, since the label is made from the selectedItem it sets.
    CheckPrice();
}

void ShopManager::CloseShop() {
    if (SMainMenu* menu = SMainMenu::GetSMainMenu(Ctx())) {
        menu->HideShop();  // shows the options again and calls SpawnCurrentPlayer
        return;
    }
    if (bs::GameObject* p = panel.Get()) p->SetActive(false);
    SpawnCurrentPlayer();
}

void ShopManager::ClearPreviews() {
    // Every preview goes, whatever its category: one item is on display at a time.
    RemoveFirstChild(spawnPoint.Get());
    RemoveFirstChild(gunSpawnPoint.Get());
    RemoveFirstChild(propSpawnPoint.Get());
}

bs::GameObject* ShopManager::CreatePreview(const std::string& templateName, bs::GameObject* parent) {
    bs::Context& ctx = Ctx();
    std::string error;
    const bs::ObjectDesc* desc = ctx.resources().Template(templateName, error);
    // Both an unknown template and a missing spawn point end here; the log line says which of the
    // two it was. Callers must cope with nullptr.
    if (!desc || !parent) {
        ctx.log().Warn("shop: no preview of \"" + templateName + "\"" +
                       (desc ? ": no spawn point" : ": " + error));
        return nullptr;
    }
    bs::GameObject* preview = ctx.Instantiate(templateName, parent->transform().Position(),
                                              parent->transform().Rotation() * desc->rotation, parent);
    if (!preview) return nullptr;
    // Sets the place relative to the parent, so the preview sits exactly on the spawn point,
    // turned only by the template's own rotation.
    preview->transform().SetLocalPosition(glm::vec3(0.0f));
    preview->transform().SetLocalRotation(desc->rotation);
    return preview;
}

// Takes the parts that play and move a character off the preview's top object, so that it only
// stands on display. The layer is set on its children too, since the shop's camera draws by layer.
// The animator gets a walk speed and a gun type of 0.
void ShopManager::MakeInertCharacter(bs::GameObject& preview) {
    bs::Context& ctx = Ctx();
    preview.SetLayerRecursively(LAYER_PREVIEW);
    for (PlayerStatus* c : preview.GetComponents<PlayerStatus>()) ctx.Destroy(c);
    for (bs::Rigidbody* c : preview.GetComponents<bs::Rigidbody>()) ctx.Destroy(c);
    for (bs::CharacterController* c : preview.GetComponents<bs::CharacterController>()) ctx.Destroy(c);
    for (PlayerSerialization* c : preview.GetComponents<PlayerSerialization>()) ctx.Destroy(c);
    if (auto* animator = preview.GetComponent<bs::Animator>()) {
        animator->SetFloat(GameResources::AnimatorWords::WORD_WALK_SPEED, 0.0f);
        animator->SetInteger("Animation_int", 1);
        animator->SetInteger(GameResources::AnimatorWords::WORD_GUN_TYPE, 0);
    }
}

void ShopManager::SpawnCurrentPlayer() {
    bs::Context& ctx = Ctx();
    ClearPreviews();
    std::string name = N_LocalPlayer::GetCharacter(ctx);
    // A stored character whose template does not exist gives way to the first one in the list.
    // With an empty list the name is empty, no preview is made and selectedItem becomes empty too.
    if (!ctx.resources().HasTemplate(name)) name = availablePlayers.empty() ? "" : availablePlayers.front();
    bs::GameObject* preview = name.empty() ? nullptr : CreatePreview(name, spawnPoint.Get());
    if (preview) MakeInertCharacter(*preview);
    selectedItem = bs::Ref<ItemDetails>(preview ? preview->GetComponent<ItemDetails>() : nullptr);
    // Stepping on from here goes on from the character shown.
    enabledCategory = CATEGORY_PLAYER;
    // LightFor reads enabledCategory, so it has to come after the assignment above; otherwise a
    // character shown after a weapon would be lit like a weapon.
    LightFor(preview);
    auto at = std::find(availablePlayers.begin(), availablePlayers.end(), name);
    // Stepping continues from the character shown: if it is third in the list the index is 2, and
    // NextProp goes to 3. A name not in the list counts as index 0.
    currentPropIndex = at == availablePlayers.end() ? 0 : static_cast<int>(at - availablePlayers.begin());
    CheckAndShowPadlock();
    ShowInfoPanel(false);
    CheckPrice();
    LogItem();
}

// The category must be a known one and the index within its list, as neither is tested here; Step
// sees to both before calling.
void ShopManager::ShowItem(int index) {
    ClearPreviews();
    const std::string& name = (*Category(enabledCategory))[static_cast<size_t>(index)];
    bs::GameObject* preview = nullptr;
    if (enabledCategory == CATEGORY_PLAYER) {
        preview = CreatePreview(name, spawnPoint.Get());
        if (preview) MakeInertCharacter(*preview);
    } else if (enabledCategory == CATEGORY_WEAPON) {
        preview = CreatePreview(name, gunSpawnPoint.Get());  // keeps the layers of its template
    } else {
        preview = CreatePreview(name, propSpawnPoint.Get());
        if (preview) preview->SetLayerRecursively(LAYER_PREVIEW);
    }
    selectedItem = bs::Ref<ItemDetails>(preview ? preview->GetComponent<ItemDetails>() : nullptr);
    LightFor(preview);
    CheckAndShowPadlock();
    // Only a block has strength figures, so the info panel is hidden for characters and weapons,
    // and also for a block whose preview has no Prop.
    Prop* prop = preview && enabledCategory == CATEGORY_PROP ? preview->GetComponent<Prop>() : nullptr;
    ShowInfoPanel(prop != nullptr);
    if (ShopInfoPanel* panel = infoPanel.Get(); panel && prop)
        panel->SetText(prop->GeneralHealth(), prop->KinematicHealth());
    LogItem();
}

void ShopManager::LightFor(const bs::GameObject* preview) {
    bs::render::DirectionalLight* light = stageLight.Get();
    if (!light) return;
    // Starts from the usual light, so the setting for a weapon shown earlier does not carry over
    // to the next item.
    light->intensity = kItemLight;
    if (!preview || enabledCategory != CATEGORY_WEAPON) return;
    float sum = 0;
    int parts = 0;
    for (const auto* r : preview->GetComponentsInChildren<bs::render::MeshRenderer>(true)) {
        // The usual luminance weights, which add up to 1: a white part counts as 1, and green
        // weighs far more than blue.
        sum += 0.2126f * r->color.r + 0.7152f * r->color.g + 0.0722f * r->color.b;
        ++parts;
    }
    // The test for a positive sum keeps the division from zero. Two parts of brightness 0.1 and
    // 0.3 give 0.45 * 2 / 0.4 = 2.25. A mean of 0.1 would give 4.5 and is held to 4, and a mean of
    // 0.6 would give 0.75 and is raised to 1.
    if (parts > 0 && sum > 0)
        light->intensity =
            std::clamp(kWeaponExposure * static_cast<float>(parts) / sum, kItemLight, kMaxWeaponLight);
}

void ShopManager::ShowInfoPanel(bool show) {
    if (ShopInfoPanel* panel = infoPanel.Get()) panel->object().SetActive(show);
}

void ShopManager::LogItem() {
    const ItemDetails* item = selectedItem.Get();
    Ctx().log().Info(item ? "shop: showing \"" + item->itemID + "\" (" + item->category + ", " +
                                std::to_string(item->price) + " coins, level " +
                                std::to_string(item->minimumLevel) + ")"
                          : std::string("shop: the item on display carries no item data"));
}

// OnFrame calls this every frame, so a change of the player's level shows without stepping to
// another item. Reaching the level is enough: an item for level 5 is locked at level 4 and open at
// 5. With no item on display the padlock is hidden.
void ShopManager::CheckAndShowPadlock() {
    bs::GameObject* lock = padlock.Get();
    if (!lock) return;
    const ItemDetails* item = selectedItem.Get();
    const bool locked = item && N_LocalPlayer::GetLevel(Ctx()) < item->minimumLevel;
    if (locked) {
        if (bs::Text* label = ChildText(*lock, 0)) label->text = std::to_string(item->minimumLevel);
    }
    // Switches the object only on a change, as this runs every frame.
    if (lock->ActiveSelf() != locked) lock->SetActive(locked);
}

// Brings the button in line with the item on display: "Equip" for what is owned or costs nothing,
// otherwise the price with its coin sign. With no item the label stays as it was, and a click ends
// at the first test in BuyOrEquip.
void ShopManager::CheckPrice() {
    bs::Button* button = buyButton.Get();
    if (!button) {
        Ctx().log().Debug("shop: no buy button");
        return;
    }
    if (const ItemDetails* item = selectedItem.Get()) {
        const bool equip = item->price == 0 || N_LocalPlayer::Has(Ctx(), item->itemID);
        if (bs::Text* label = ChildText(button->object(), 1))
            label->text = equip ? "Equip" : std::to_string(item->price);
        // The coin sign before the label stands for a price only.
        if (bs::Transform* coin =
                button->transform().ChildCount() > 1 ? button->transform().Child(0) : nullptr)
            coin->Object().SetActive(!equip);
    }
    // This method runs again after every step and purchase. Without clearing the listeners they
    // would pile up, and one click would run BuyOrEquip several times.
    button->onClick.RemoveAllListeners();
    bs::Ref<ShopManager> self(this);
    button->onClick.AddListener([self] {
        if (ShopManager* shop = self.Get()) shop->BuyOrEquip();
    });
}

// The order of the tests decides what a click does: too low a level only shakes the padlock, an
// owned item is equipped, and only then do coins matter. Buying does not equip; that takes a
// second click.
void ShopManager::BuyOrEquip() {
    bs::Context& ctx = Ctx();
    const ItemDetails* item = selectedItem.Get();
    if (!item) return;
    if (N_LocalPlayer::GetLevel(ctx) < item->minimumLevel) {
        if (bs::GameObject* lock = padlock.Get()) {
            auto* shake = lock->GetComponent<ObjectShake>();
            // The shake component is added at the first refused click and used again for later
            // ones.
            if (!shake) shake = lock->AddComponent<ObjectShake>();
            shake->rotationAxis = kPadlockShakeAxis;
            shake->Shake();
        }
        return;
    }
    if (N_LocalPlayer::Has(ctx, item->itemID)) {
        Equip(*item);
        return;
    }
    if (!N_LocalPlayer::CanBuy(ctx, item->price)) {
        Dialog::ShowAlert(ctx, "Info", kNotEnoughCoins);
        return;
    }
    // A purchase that fails ends here, before the log line, the new label and the ad.
    if (!N_LocalPlayer::Buy(ctx, item->itemID, item->price)) return;
    ctx.log().Info("shop: bought \"" + item->itemID + "\" for " + std::to_string(item->price) + " coins");
    // The item is now owned, so the label changes from the price to "Equip".
    CheckPrice();
    if (AdsManager* ads = AdsManager::GetAdsManager(ctx)) ads->ShowInterstitial();
}

void ShopManager::Equip(const ItemDetails& item) {
    bs::Context& ctx = Ctx();
    if (item.category == CATEGORY_WEAPON) {
        ctx.log().Info("shop: weapon slot " + std::to_string(slotCount));
        auto& weapons = GameResources::Game::WEAPONS(ctx);
        weapons[static_cast<size_t>(slotCount)] = item.itemID;
        if (slotCount >= GameResources::Game::MAX_WEAPON_SLOTS) {
            N_LocalPlayer::SetWeapon(ctx, weapons[0], weapons[1], weapons[2], weapons[3]);
            slotCount = 0;
        }
        ++slotCount;
    } else if (item.category == CATEGORY_PLAYER) {
        // A character goes straight into the profile. A block matches neither branch, so a click
        // on an owned one changes nothing.
        N_LocalPlayer::SetCharacter(ctx, item.itemID);
        ctx.log().Info("shop: equipped \"" + item.itemID + "\"");
    }
}
