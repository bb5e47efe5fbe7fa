/*
 * Checks tag searches over the objects of a context, and the game's mode names and per-context
 * tables. The tag test builds a small hierarchy, then hides, retags and destroys objects, counting
 * after each step. Searches must reflect a change at once, while destroyed objects are looked up
 * by name only after a frame has run. The second test uses two contexts to show that a table
 * changed in one keeps its default in the other.
 */
#include <gtest/gtest.h>

#include "core/GameResources.h"
#include "core/MultiTag.h"
#include "platform/engine/Context.h"

namespace {

TEST(MultiTagTest, SearchesSeeOnlyActiveObjectsAndChangesAtOnce) {
    bs::Context ctx(bs::ContextOptions{"tags", "", 1});
    bs::GameObject* a = ctx.CreateObject("a");
    a->AddComponent<MultiTag>()->AddTag("Rain")->AddTag("Rain");  // twice on one object
    bs::GameObject* parent = ctx.CreateObject("parent");
    bs::GameObject* b = ctx.CreateObject("b", parent);
    b->AddComponent<MultiTag>()->AddTag("Rain");

    // Objects are counted, not tags: a carries the tag twice but adds one, and b adds the other.
    EXPECT_EQ(MultiTag::CountObjectsWithTag(ctx, "Rain"), 2);
    EXPECT_EQ(MultiTag::FindFirst(ctx, "Rain"), a);
    EXPECT_EQ(MultiTag::CountObjectsWithTag(ctx, "rain"), 0);  // case-sensitive

    parent->SetActive(false);  // hides the child from every search
    EXPECT_EQ(MultiTag::CountObjectsWithTag(ctx, "Rain"), 1);
    parent->SetActive(true);
    b->GetComponent<MultiTag>()->AddTag("Puddle");
    EXPECT_EQ(MultiTag::CountObjectsWithTag(ctx, "Puddle"), 1);

    // A tag that nobody carries destroys nothing; the next call then removes both a and b.
    MultiTag::DestroyContainingTag(ctx, "Nothing");
    MultiTag::DestroyContainingTag(ctx, "Rain");
    // Checked before the frame runs, so objects marked for destruction must already be out of the
    // search.
    EXPECT_EQ(MultiTag::CountObjectsWithTag(ctx, "Rain"), 0);
    ctx.Frame(0.0f);
    EXPECT_EQ(ctx.Find("a"), nullptr);
    EXPECT_NE(ctx.Find("parent"), nullptr);
    EXPECT_FALSE(SceneObjectExtensions::GetActive(nullptr));
    EXPECT_TRUE(SceneObjectExtensions::GetActive(parent));
}

TEST(GameResourcesTest, ModesAndLiveTables) {
    bs::Context ctx(bs::ContextOptions{"gr", "", 1});
    EXPECT_EQ(GameResources::Game::ModeName(1), "Ultra");
    EXPECT_EQ(GameResources::Game::ModeName(GameResources::Game::Protector), "Protector");
    EXPECT_EQ(GameResources::Game::ModeName(GameResources::Game::PropHunt), "Prop Hunt");
    // A number without a mode gives an empty name.
    EXPECT_EQ(GameResources::Game::ModeName(4), "");
    EXPECT_EQ(GameResources::Game::WEAPONS(ctx).size(), 4u);
    EXPECT_GT(GameResources::Game::WEAPONS(ctx).size(),
              static_cast<size_t>(GameResources::Game::MAX_WEAPON_SLOTS));
    // The call yields a reference into this context's table, so assigning to it changes the entry
    // for this context alone.
    GameResources::Game::CHARACTER(ctx) = "SP2_Character_Reporter_Brown";
    bs::Context other(bs::ContextOptions{"gr2", "", 1});
    EXPECT_EQ(GameResources::Game::CHARACTER(other), "SP2_Character_Reporter_Black");
}

}  // namespace
