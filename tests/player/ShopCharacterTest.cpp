// A character bought and equipped in the shop is the one its player plays in
// the next match, as every client of the room sees it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GameResources.h"
#include "economy/ItemDetails.h"
#include "economy/LocalProfile.h"
#include "economy/N_LocalPlayer.h"
#include "economy/SharedPrefsManager.h"
#include "frontend/ShopManager.h"
#include "platform/ads/AdsSettings.h"
#include "platform/ads/LocalAdService.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/Button.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "support/LoopbackWorld.h"

namespace {

constexpr const char* kBought = "SP2_Character_Rescuer_Red";

// What the room connection does once in a room: load the match.
struct LoadMatchOnJoin : bs::net::NetworkCallbacks {
    // Registers itself here and unregisters in the destructor, so the context has to outlive this
    // object. In the test it is a local variable, destroyed before the fixture's world.
    explicit LoadMatchOnJoin(bs::Context& c) : ctx(c) { bs::LoopbackWorld::Net(c).AddCallbacks(this); }
    ~LoadMatchOnJoin() override { bs::LoopbackWorld::Net(ctx).RemoveCallbacks(this); }
    void OnJoinedRoom() override { bs::LoopbackWorld::Net(ctx).LoadLevel("Gameplay"); }
    bs::Context& ctx;
};

class ShopCharacterTest : public ::testing::Test {
protected:
    ShopCharacterTest() {
        // mkdtemp overwrites the X characters in place, which is why the pattern is a mutable
        // string. On failure the folder stays an empty path.
        std::string pattern = (std::filesystem::temp_directory_path() / "bs-shop-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~ShopCharacterTest() override {
        // Both profiles are closed before their folder is deleted. The world is a member, so its
        // clients still exist while this body runs.
        for (const auto& c : world.Clients()) LocalProfile::Close(*c);
        // With an error code, remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static int Actor(bs::Context& c) { return bs::LoopbackWorld::Net(c).LocalActor(); }
    // The playable characters of one player on one client (preview copies left out).
    static std::vector<std::string> CharactersOf(bs::Context& c, int actor) {
        std::vector<std::string> names;
        PlayerController* controller = PlayerController::GetPlayerController(c);
        // Without a controller or viewer point there is nothing to exclude, and ownership alone
        // decides.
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

// Follows one purchase from the shop of client a to the match, then asks both clients which
// character each player has. Client b buys nothing and serves as the comparison.
TEST_F(ShopCharacterTest, ABoughtCharacterIsWhatEveryClientSeesInTheNextMatch) {
    bs::Context& a = world.AddClient("a", 3);
    bs::Context& b = world.AddClient("b", 4);
    // Each client gets its own subfolder, so the purchase made on a cannot reach b through a
    // shared profile.
    ASSERT_TRUE(LocalProfile::Open(a, folder / "a"));
    ASSERT_TRUE(LocalProfile::Open(b, folder / "b"));
    N_LocalPlayer::SetLocalCurrency(a, 100);
    N_LocalPlayer::SetLevel(a, 5);
    SharedPrefsManager::Nickname(a, "Alice");
    bs::ads::LocalAdService* ads = bs::ads::CreateLocalAdService(a);

    // In the main menu: open the shop, step to the character, buy it, equip it, back to the menu.
    ASSERT_TRUE(a.LoadSceneNow("MainMenu"));
    world.Run(0.5);
    // An ASSERT inside this lambda returns from the lambda alone, so a failed click is recorded
    // but the test carries on after it. One world step follows each click so that its effect is in
    // place for the next lookup.
    auto click = [&](const char* path) {
        bs::GameObject* o = a.Find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->ActiveInHierarchy()) << path;
        o->GetComponent<bs::Button>()->Click();
        world.Step();
    };
    click("Canvas/GameOptions/ShopButton");
    ShopManager* shop = ShopManager::GetShopManager(a);
    ASSERT_NE(shop, nullptr);
    click("Shop/ShopPanel/CategoryPlayer");
    // Stops at the wanted item, at the last available one, or when nothing is selected. A
    // character missing from the shop therefore ends the loop and fails the assertion below.
    while (shop->selectedItem.Get() && shop->selectedItem->itemID != kBought &&
           shop->currentPropIndex + 1 < static_cast<int>(shop->availablePlayers.size()))
        click("Shop/ShopPanel/Next");
    ASSERT_EQ(shop->selectedItem->itemID, kBought);
    // The same button serves two purposes: this press buys the character, and the press after the
    // advertisement equips it.
    click("Shop/ShopPanel/BuyButton");
    EXPECT_LT(N_LocalPlayer::GetLocalCurrency(a), 100);
    ASSERT_NE(ads->Overlay(), nullptr) << "an advertisement follows a purchase";
    // Waits 0.2 seconds longer than the interstitial's configured length before pressing its close
    // button.
    world.Run(bs::ads::Settings(a).interstitialSeconds + 0.2);
    ads->CloseButton()->Click();
    world.Step();
    click("Shop/ShopPanel/BuyButton");
    EXPECT_EQ(N_LocalPlayer::GetCharacter(a), kBought);
    click("Shop/ShopPanel/Close");
    bs::GameObject* options = a.Find("Canvas/GameOptions");
    bs::GameObject* panel = shop->panel.Get();
    ASSERT_TRUE(options && panel);
    EXPECT_TRUE(options->ActiveSelf()) << "back to the menu's options";
    EXPECT_FALSE(panel->ActiveSelf());

    // Into the match: the menu's room connection loads the gameplay scene once a is in the room.
    LoadMatchOnJoin loadB(b);
    // The callback for b is registered before either client joins, so b's own join cannot be
    // missed.
    for (bs::Context* c : {&a, &b}) ASSERT_TRUE(world.JoinRoom(*c, "shop room"));
    ASSERT_TRUE(world.RunUntil([&] { return a.SceneName() == "Gameplay" && b.SceneName() == "Gameplay"; }));
    // Gives both clients time to spawn their players and to learn of each other's.
    world.Run(2.0);
    // Comparing the whole list also catches a second character, for example a default one spawned
    // beside the bought one.
    EXPECT_EQ(CharactersOf(a, Actor(a)), std::vector<std::string>{kBought});
    EXPECT_EQ(CharactersOf(b, Actor(a)), std::vector<std::string>{kBought});
    EXPECT_EQ(CharactersOf(a, Actor(b)), std::vector<std::string>{GameResources::Game::DEFAULT_CHARACTER});
}
