// The plain player list rebuilds its rows every 2 s from the room's players, under its parent.

#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "core/MultiTag.h"
#include "lobby/SimplePlayerList.h"
#include "platform/ui/Text.h"

namespace {

class SimplePlayerListTest : public MenuTest {};

TEST_F(SimplePlayerListTest, RebuildsEveryTwoSecondsWithEachNickname) {
    Player& a = Client("Anna");
    Player& b = Client("Bert");
    // Each player is in the room before the next one connects, so Anna joins first and Bert finds
    // the room already made.
    for (Player* p : {&a, &b}) {
        Net(*p).ConnectUsingSettings();
        ASSERT_TRUE(RunUntil([&] { return Net(*p).IsConnected(); }));
        Net(*p).JoinOrCreateRoom("lists", bs::net::RoomOptions{});
        ASSERT_TRUE(RunUntil([&] { return Net(*p).InRoom(); }));
    }
    bs::GameObject* parent = a.ctx->CreateObject("Players");
    a.ctx->CreateObject("List", parent)->AddComponent<SimplePlayerList>();
    auto rows = [&] {
        std::vector<std::string> names;
        for (MultiTag* tag : MultiTag::FindMultiTagsContainingTag(*a.ctx, "UserButton")) {
            // The rows must hang under the list's parent, beside the list object and not below it.
            EXPECT_EQ(tag->object().Parent(), parent);
            names.push_back(tag->object().transform().Child(0)->Object().GetComponent<bs::Text>()->text);
        }
        return names;
    };
    Run(1.9);
    EXPECT_TRUE(rows().empty()) << "the first rows come after 2 s";
    // This brings the total to about 2.1 s, just past the first rebuild. The later 2.0 s run
    // crosses the second one at 4 s.
    Run(0.2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Anna", "Bert"}));
    // The Ref tests false once its object is destroyed, which tells a new row from an old one with
    // the same text.
    bs::Ref<bs::GameObject> first(MultiTag::FindFirst(*a.ctx, "UserButton"));
    Run(2.0);
    EXPECT_FALSE(first) << "rebuilt whether or not the room changed";
    EXPECT_EQ(rows().size(), 2u);
}

}  // namespace
