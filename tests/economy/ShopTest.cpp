/*
 * Walks the shop as a player would, choosing a category, stepping through its items and pressing
 * the one button that buys or equips. The shop reads ownership, coins and level from the profile
 * and copies what is equipped into the running game, so the tests set up the profile first, open
 * the shop with StartShop and then compare the profile, the running game, the label and the
 * previews. A press on an item not yet owned only unlocks it; a second press equips it. Most tests
 * raise the level or add coins beforehand, to leave a single reason why a press may be refused.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "ShopFixture.h"
#include "building/Prop.h"
#include "core/Dialog.h"
#include "core/GameResources.h"
#include "economy/LocalProfile.h"
#include "economy/N_LocalPlayer.h"
#include "frontend/ObjectShake.h"
#include "frontend/ShopInfoPanel.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Resources.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "player/CharacterAnimation.h"
#include "player/PlayerSerialization.h"
#include "player/PlayerStatus.h"

using P = N_LocalPlayer;
using Names = GameResources::ObjectNames;

namespace {
// These lists must keep the shop's own order: they are compared whole, and tests use their first
// and last entries and their positions.
const std::vector<std::string> kCharacters = {"SP2_Character_Reporter_Black", "SP2_Character_Reporter_Brown",
                                              "SP2_Character_Rescuer_Red", "SP2_Character_Spacesuit_White"};
const std::vector<std::string> kWeapons = {"SA_Wep_Pistol", "SA_Wep_RevolverA", "SA_Wep_Rifle",
                                           "SA_Wep_Shotgun"};
const std::vector<std::string> kBlocks = {"prop_box1", "prop_brick1", "prop_stone1", "prop_steel1"};

// Checks the object and everything below it, and stops at the first one on another layer.
bool AllOnLayer(bs::GameObject& o, int layer) {
    if (o.Layer() != layer) return false;
    for (bs::Transform* c : o.transform().Children())
        if (!AllOnLayer(c->Object(), layer)) return false;
    return true;
}
}  // namespace

TEST_F(ShopTest, ItemsComeFromTheTemplatesAndEveryCharacterCanBePlayed) {
    StartShop();
    EXPECT_EQ(shop->availablePlayers, kCharacters);
    EXPECT_EQ(shop->availableGuns, kWeapons);
    EXPECT_EQ(shop->availableProps, kBlocks);  // by their order, 0 to 3
    for (const auto* list : {&kCharacters, &kWeapons, &kBlocks}) {
        for (const std::string& name : *list) {
            bs::GameObject* item = ctx.Instantiate(name);
            ASSERT_NE(item, nullptr) << name;
            ASSERT_NE(item->GetComponent<ItemDetails>(), nullptr) << name;
            EXPECT_EQ(item->GetComponent<ItemDetails>()->itemID, name)
                << "the ownership key is the template name";
            // Compares addresses, so weapons and blocks stop here and the checks below apply to
            // characters alone.
            if (list != &kCharacters) continue;
            // What the player controller, the camera and the weapon manager look for on a character.
            for (const char* joint : {Names::OBJECT_NAME_SPINE_JNT1, Names::OBJECT_NAME_SPINE_HEAD,
                                      Names::OBJECT_NAME_RIGHT_HAND, "Hips_jnt"})
                EXPECT_NE(item->Find(joint), nullptr) << name << " has no " << joint;
            EXPECT_NE(item->GetComponent<PlayerStatus>(), nullptr) << name;
            EXPECT_NE(item->GetComponent<PlayerSerialization>(), nullptr) << name;
            EXPECT_NE(item->GetComponent<CharacterAnimation>(), nullptr) << name;
            EXPECT_EQ(item->Tag(), "Player") << name;
        }
    }
}

TEST_F(ShopTest, EveryVisitCopiesTheEquippedCharacterAndWeaponsIntoTheMatch) {
    // Ownership has to come first, because a stored character that is not owned is not copied into
    // the game.
    P::Unlock(ctx, "SP2_Character_Rescuer_Red");
    LocalProfile::SetString(ctx, P::KEY_CHARACTER, "SP2_Character_Rescuer_Red");
    LocalProfile::SetString(ctx, P::KEY_WEAPON1, "SA_Wep_Rifle");
    // A client that goes straight to a room plays it too: the profile's start-up copies it.
    LocalProfile::Close(ctx);
    // Closing and starting again goes through the same start-up as a new run, without the shop.
    ASSERT_TRUE(LocalProfile::Start(ctx, folder / "profile", ""));
    EXPECT_EQ(GameResources::Game::CHARACTER(ctx), "SP2_Character_Rescuer_Red");
    // Put back to the default so that the next check can pass only if opening the shop copies the
    // character by itself.
    GameResources::Game::CHARACTER(ctx) = GameResources::Game::DEFAULT_CHARACTER;
    StartShop();
    EXPECT_EQ(GameResources::Game::CHARACTER(ctx), "SP2_Character_Rescuer_Red");
    // Only the second slot was stored above; the revolver in the first and the two empty ones are
    // what a profile gives when nothing was equipped there.
    const std::array<std::string, 4> weapons = {"SA_Wep_RevolverA", "SA_Wep_Rifle", "", ""};
    EXPECT_EQ(GameResources::Game::WEAPONS(ctx), weapons);
    EXPECT_EQ(Shown(), "SP2_Character_Rescuer_Red") << "the shop opens on the equipped character";

    // A stored character that is not owned (an edited profile) is not played.
    GameResources::Game::CHARACTER(ctx) = GameResources::Game::DEFAULT_CHARACTER;
    LocalProfile::SetString(ctx, P::KEY_CHARACTER, "SP2_Character_Spacesuit_White");
    // The game was reset to the default just before, so a refused copy shows as the default still
    // being there, and a wrong one as the spacesuit.
    N_LocalPlayer::CopyEquippedIntoGame(ctx);
    EXPECT_EQ(GameResources::Game::CHARACTER(ctx), GameResources::Game::DEFAULT_CHARACTER);
}

TEST_F(ShopTest, AFreeItemUnlocksOnTheFirstPressWithAnAdvertisementAndEquipsOnTheSecond) {
    StartShop();
    shop->SetCategory("Player");
    ASSERT_EQ(Shown(), "SP2_Character_Reporter_Black");
    EXPECT_EQ(Label(), "Equip");
    Press();
    EXPECT_TRUE(P::Has(ctx, "SP2_Character_Reporter_Black"));
    EXPECT_EQ(P::GetLocalCurrency(ctx), 0);
    EXPECT_EQ(P::GetCharacter(ctx), "") << "unlocking does not equip";
    EXPECT_TRUE(InterstitialUp());
    // The first advertisement must be gone before the second press, or the last check could not
    // tell whether equipping had shown another.
    CloseInterstitial();
    Press();
    EXPECT_EQ(P::GetCharacter(ctx), "SP2_Character_Reporter_Black");
    EXPECT_FALSE(InterstitialUp()) << "equipping shows no advertisement";
}

TEST_F(ShopTest, BuyingTakesThePriceOnlyWhenTheCoinsSufficeAndDoesNotEquip) {
    // The level is raised before the shop opens so that the padlock cannot refuse the press; what
    // is left to decide is the price.
    P::SetLevel(ctx, 2);
    StartShop("never");
    shop->SetCategory("Player");
    shop->NextProp();
    ASSERT_EQ(Shown(), "SP2_Character_Reporter_Brown");
    // Taken from the item rather than written down here, so the test holds when the price in the
    // template changes.
    const int price = shop->selectedItem->price;
    ASSERT_GT(price, 0);
    EXPECT_EQ(Label(), std::to_string(price));

    // One coin short is the closest case that must fail. The exact price is tried further down and
    // must leave 0.
    P::SetLocalCurrency(ctx, price - 1);
    ctx.CreateObject("Canvas")->AddComponent<bs::Canvas>();  // the menu's, which dialogs open on
    Press();
    EXPECT_FALSE(P::Has(ctx, "SP2_Character_Reporter_Brown"));
    EXPECT_EQ(P::GetLocalCurrency(ctx), price - 1);
    const Dialog* said = Dialog::Showing(ctx);
    ASSERT_NE(said, nullptr) << "the press is answered";
    EXPECT_EQ(said->message, "Not enough coins");
    // The message is cleared so that it does not stay open over the next purchase.
    Dialog::DestroyOpenedDialogs(ctx);

    P::SetLocalCurrency(ctx, price);
    Press();
    EXPECT_TRUE(P::Has(ctx, "SP2_Character_Reporter_Brown"));
    EXPECT_EQ(P::GetLocalCurrency(ctx), 0);
    EXPECT_EQ(Label(), "Equip");
    EXPECT_EQ(GameResources::Game::CHARACTER(ctx), GameResources::Game::DEFAULT_CHARACTER);
    EXPECT_FALSE(InterstitialUp()) << "no advertisement loaded, none shown";

    // The item is owned by now, so this press equips it, both in the running game and in the
    // profile.
    Press();
    EXPECT_EQ(GameResources::Game::CHARACTER(ctx), "SP2_Character_Reporter_Brown");
    EXPECT_EQ(P::GetCharacter(ctx), "SP2_Character_Reporter_Brown");
    EXPECT_EQ(P::GetLocalCurrency(ctx), 0) << "equipping an owned item is free";
}

// The disk refuses the second write of a purchase (a full disk would, or a process killed there):
// the purchase is one transaction, so the player keeps the coins and does not own the item.
TEST_F(ShopTest, APurchaseWhoseSecondWriteFailsLeavesNeitherTheItemNorTheCoinsChanged) {
    P::SetLevel(ctx, 2);
    // Stored before the trigger exists, for two reasons: the trigger would refuse the change
    // later, and the purchase must find an existing coin entry to update.
    P::SetLocalCurrency(ctx, 1000);
    LocalProfile::Close(ctx);
    {
        // Ownership is a new entry, the coins an existing one: every change of an existing entry fails.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder / "profile" / "profile.db").c_str(), &db), SQLITE_OK);
        // The trigger is kept in the database file, so it also acts on the connection that Reopen
        // makes. A new ownership entry passes, and the change of the coin entry then aborts, which
        // forces the purchase to undo the entry it has already written.
        EXPECT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE UPDATE ON entries "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    Reopen();
    StartShop("never");
    shop->SetCategory("Player");
    shop->NextProp();
    ASSERT_EQ(Shown(), "SP2_Character_Reporter_Brown");
    Press();
    EXPECT_FALSE(P::Has(ctx, "SP2_Character_Reporter_Brown"));
    EXPECT_EQ(P::GetLocalCurrency(ctx), 1000);
    EXPECT_NE(Label(), "Equip");
    // Opening again reads the file, so an item held only in memory, or one written and not taken
    // back, would both be caught.
    Reopen();
    EXPECT_FALSE(P::Has(ctx, "SP2_Character_Reporter_Brown")) << "on disk too";
    EXPECT_EQ(P::GetLocalCurrency(ctx), 1000);
}

TEST_F(ShopTest, SteppingStopsAtTheEndsAndEachCategoryStartsAtItsFirstItem) {
    StartShop();
    EXPECT_EQ(Previews(), 1);
    shop->SetCategory("Prop");
    EXPECT_EQ(Shown(), kBlocks.front());
    shop->PreviousProp();
    EXPECT_EQ(Shown(), kBlocks.front());
    // Six steps over four blocks: three reach the last index, 3, and the other three must stay
    // there instead of running past the end or wrapping round.
    for (size_t i = 0; i < kBlocks.size() + 2; ++i) shop->NextProp();
    EXPECT_EQ(Shown(), kBlocks.back());
    EXPECT_EQ(shop->currentPropIndex, static_cast<int>(kBlocks.size()) - 1);
    EXPECT_EQ(Previews(), 1) << "one item on display at a time";

    shop->SetCategory("Weapon");
    EXPECT_EQ(Shown(), kWeapons.front());
    EXPECT_EQ(Previews(), 1) << "the block preview goes when a weapon is shown";
    shop->SetCategory("Prop");
    EXPECT_EQ(Shown(), kBlocks.front());
    shop->SetCategory("Player");
    EXPECT_EQ(Shown(), kCharacters.front());
    EXPECT_EQ(Previews(), 1);

    // An unknown category shows nothing new.
    shop->SetCategory("Hats");
    // The selection must stay on the earlier item and not become empty, since the buy button acts
    // on it.
    EXPECT_EQ(Shown(), kCharacters.front());
}

TEST_F(ShopTest, PreviewsAreInertAndOnTheShopLayer) {
    StartShop();
    shop->SetCategory("Player");
    shop->NextProp();
    // The frame lets removed components really go before they are looked for.
    ctx.Frame(kDt);
    // A preview is made from the same template as a playable character, so the parts that would
    // let it act, fall or be sent over the network have to be taken off.
    bs::GameObject* character = &shop->selectedItem->object();
    EXPECT_TRUE(AllOnLayer(*character, ShopManager::LAYER_PREVIEW));
    EXPECT_EQ(character->GetComponent<PlayerStatus>(), nullptr);
    EXPECT_EQ(character->GetComponent<bs::Rigidbody>(), nullptr);
    EXPECT_EQ(character->GetComponent<PlayerSerialization>(), nullptr);
    auto* animator = character->GetComponent<bs::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->GetInteger("Animation_int"), 1);
    EXPECT_EQ(PlayerStatus::currentPlayerStatus(ctx).Get(), nullptr) << "a preview is nobody's character";

    shop->SetCategory("Weapon");
    ctx.Frame(kDt);
    EXPECT_TRUE(AllOnLayer(shop->selectedItem->object(), 0)) << "a weapon keeps the layers of its template";
    EXPECT_FALSE(shop->infoPanel->object().ActiveSelf());

    shop->SetCategory("Prop");
    ctx.Frame(kDt);
    EXPECT_TRUE(AllOnLayer(shop->selectedItem->object(), ShopManager::LAYER_PREVIEW));
    ASSERT_TRUE(shop->infoPanel->object().ActiveSelf());
    const Prop* prop = shop->selectedItem->object().GetComponent<Prop>();
    // Built from the block's own health values, so the panel is checked against the item and not
    // against fixed numbers.
    const std::string expected = "Lifetime\n" + ShopInfoPanel::Format(prop->GeneralHealth()) +
                                 "\nKinematic\n" + ShopInfoPanel::Format(prop->KinematicHealth());
    EXPECT_EQ(shop->infoPanel->transform().Child(0)->Object().GetComponent<bs::Text>()->text, expected);
    // A whole number is shown without a decimal point, and a fraction keeps its digits.
    EXPECT_EQ(ShopInfoPanel::Format(400.0f), "400");
    EXPECT_EQ(ShopInfoPanel::Format(12.5f), "12.5");
}

TEST_F(ShopTest, AnItemAboveThePlayersLevelShowsThePadlockWhichShakesInsteadOfSelling) {
    // Plenty of coins, so that the level is the only thing that can stop the purchase.
    P::SetLocalCurrency(ctx, 1000);
    StartShop();
    shop->SetCategory("Prop");
    shop->NextProp();
    ASSERT_EQ(Shown(), "prop_brick1");
    const int level = shop->selectedItem->minimumLevel;
    ASSERT_GT(level, 1);
    ctx.Frame(kDt);
    bs::GameObject* padlock = shop->padlock.Get();
    EXPECT_TRUE(padlock->ActiveSelf());
    EXPECT_EQ(padlock->transform().Child(0)->Object().GetComponent<bs::Text>()->text, std::to_string(level));

    Press();
    EXPECT_TRUE(padlock->GetComponent<ObjectShake>()->IsShaking());
    EXPECT_FALSE(P::Has(ctx, "prop_brick1"));
    EXPECT_EQ(P::GetLocalCurrency(ctx), 1000);
    EXPECT_FALSE(InterstitialUp());

    // The level is changed in the profile alone and the shop is not told, so it has to notice
    // within the half second that follows.
    P::SetLevel(ctx, level);  // a level up while the shop is open lifts the lock at once
    ctx.RunFor(0.5, kDt);
    EXPECT_FALSE(padlock->ActiveSelf());
    Press();
    EXPECT_TRUE(P::Has(ctx, "prop_brick1"));
}

TEST_F(ShopTest, EquippedWeaponsFillTheSlotsInTurnAndEveryFourthStoresThem) {
    P::SetLevel(ctx, 10);
    // Owned beforehand, so that each press equips a weapon instead of buying it.
    for (const std::string& w : kWeapons) P::Unlock(ctx, w);
    StartShop();
    shop->SetCategory("Weapon");
    auto equip = [&](int index) {
        // Set one short so that NextProp steps onto the wanted item and selects it; for index 0
        // that means starting from -1.
        shop->currentPropIndex = index - 1;
        shop->NextProp();
        Press();
    };
    auto stored = [&] {
        std::array<std::string, 4> s;
        const char* keys[] = {P::KEY_WEAPON0, P::KEY_WEAPON1, P::KEY_WEAPON2, P::KEY_WEAPON3};
        // The "?" stands for a missing entry, which keeps it apart from a slot that was stored
        // empty.
        for (int i = 0; i < 4; ++i) s[i] = LocalProfile::GetString(ctx, keys[i], "?");
        return s;
    };
    const auto before = stored();
    // These fill slots 0 to 2 of the running game. The fourth equip completes the set and writes
    // all four to the profile together.
    for (int i = 0; i < 3; ++i) equip(i);
    EXPECT_EQ(stored(), before) << "three equips change the running game only";
    equip(3);
    const std::array<std::string, 4> abcd = {kWeapons[0], kWeapons[1], kWeapons[2], kWeapons[3]};
    EXPECT_EQ(GameResources::Game::WEAPONS(ctx), abcd);
    EXPECT_EQ(stored(), abcd);
    equip(0);  // E goes to slot 1, in memory only
    // The fifth equip puts the first weapon into index 1 and replaces the revolver there, so the
    // pistol is held twice while the profile still has the four from before.
    const std::array<std::string, 4> eInSlot1 = {kWeapons[0], kWeapons[0], kWeapons[2], kWeapons[3]};
    EXPECT_EQ(GameResources::Game::WEAPONS(ctx), eInSlot1);
    EXPECT_EQ(stored(), abcd);
}
