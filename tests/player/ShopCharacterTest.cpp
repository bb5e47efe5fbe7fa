// A character bought and equipped in the shop is the one its player plays in
// the next match, as every client of the room sees it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "building/ItemDetails.h"
#include "core/GameResources.h"
#include "economy/LocalProfile.h"
#include "economy/N_LocalPlayer.h"
#include "economy/ShopManager.h"
#include "platform/client/LoopbackWorld.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/Button.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

namespace {

constexpr const char* kBought = "SP2_Character_Rescuer_Red";

// What the room connection does once in a room: load the match.
struct LoadMatchOnJoin : bs::net::NetworkCallbacks {
    explicit LoadMatchOnJoin(bs::Context& c) : ctx(c) { bs::LoopbackWorld::Net(c).AddCallbacks(this); }
    ~LoadMatchOnJoin() override { bs::LoopbackWorld::Net(ctx).RemoveCallbacks(this); }
    void OnJoinedRoom() override { bs::LoopbackWorld::Net(ctx).LoadLevel("Gameplay"); }
    bs::Context& ctx;
};

class ShopCharacterTest : public ::testing::Test {
protected:
    ShopCharacterTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bs-shop-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~ShopCharacterTest() override {
        for (const auto& c : world.Clients()) LocalProfile::Close(*c);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static int Actor(bs::Context& c) { return bs::LoopbackWorld::Net(c).LocalActorNumber(); }
    // The playable characters of one player on one client (preview copies left out).
    static std::vector<std::string> CharactersOf(bs::Context& c, int actor) {
        std::vector<std::string> names;
        PlayerController* controller = PlayerController::GetPlayerController(c);
        const bs::GameObject* viewer = controller ? controller->characterViewerPoint.Get() : nullptr;
        for (PlayerStatus* s : c.FindObjectsOfType<PlayerStatus>()) {
            auto* id = s->object().GetComponent<bs::net::NetworkIdentity>();
            if (!id || id->OwnerActorNr() != actor) continue;
            if (viewer && s->object().transform().IsChildOf(viewer->transform())) continue;
            names.push_back(s->object().Name());
        }
        return names;
    }

    bs::LoopbackWorld world{BRICKSTORM_ASSETS};
    std::filesystem::path folder;
};

}  // namespace

TEST_F(ShopCharacterTest, ABoughtCharacterIsWhatEveryClientSeesInTheNextMatch) {
    bs::Context& a = world.AddClient("a", 3);
    bs::Context& b = world.AddClient("b", 4);
    ASSERT_TRUE(LocalProfile::Open(a, folder / "a"));
    ASSERT_TRUE(LocalProfile::Open(b, folder / "b"));
    N_LocalPlayer::SetLocalCurrency(a, 100);
    N_LocalPlayer::SetLevel(a, 5);

    // In the menu: open the shop, step to the character, buy it, equip it.
    bs::GameObject* shopObject = a.Instantiate("Shop");
    ASSERT_NE(shopObject, nullptr);
    shopObject->Find("ShopPanel")->SetActive(true);
    world.Run(0.2);
    ShopManager* shop = ShopManager::GetShopManager(a);
    ASSERT_NE(shop, nullptr);
    shop->SetCategory("Player");
    while (shop->selectedItem.Get() && shop->selectedItem->itemID != kBought &&
           shop->currentPropIndex + 1 < static_cast<int>(shop->availablePlayers.size()))
        shop->NextProp();
    ASSERT_EQ(shop->selectedItem->itemID, kBought);
    for (int press = 0; press < 2; ++press) {
        shop->buyButton->Click();
        world.Step();
    }
    EXPECT_LT(N_LocalPlayer::GetLocalCurrency(a), 100);
    EXPECT_EQ(N_LocalPlayer::GetCharacter(a), kBought);

    // Into the match: the menu goes, the gameplay scene comes.
    LoadMatchOnJoin loadA(a), loadB(b);
    for (bs::Context* c : {&a, &b}) ASSERT_TRUE(world.JoinRoom(*c, "shop room"));
    world.Run(2.0);
    EXPECT_EQ(CharactersOf(a, Actor(a)), std::vector<std::string>{kBought});
    EXPECT_EQ(CharactersOf(b, Actor(a)), std::vector<std::string>{kBought});
    EXPECT_EQ(CharactersOf(a, Actor(b)), std::vector<std::string>{GameResources::Game::DEFAULT_CHARACTER});
}
