// The room directory that service loops of one process share.

#include "server/RoomDirectory.h"

#include <gtest/gtest.h>

namespace bs::server {
namespace {

// Drives one directory by hand: loops are known by the order they were added (0, 1, 2), and time
// is a number of seconds passed to the calls, so nothing waits. A room name goes from claim to
// publication to removal, and the counts that place new rooms already include the claims. Tokens
// are a separate path: issued for a grant, then redeemed at the loop the grant names.
TEST(InMemoryDirectoryTest, NewRoomsGoToTheAcceptingLoopWithFewestRoomsAndTheAskingLoopOnATie) {
    InMemoryDirectory d;
    for (uint16_t port : {5000, 5001, 5002}) d.AddLoop({"", port});
    EXPECT_EQ(d.PlaceRoom(1), 1u);
    ASSERT_TRUE(d.Claim("v", "a", 1, 0));
    EXPECT_EQ(d.PlaceRoom(1), 0u);  // claims count before any room is published
    ASSERT_TRUE(d.Claim("v", "b", 0, 0));
    // The false marks loop 2 as taking no more rooms. The counts are now 1, 1 and 0, so loop 2
    // would win on numbers; since it may not, loops 0 and 1 tie and 0 is chosen.
    d.ReportLoad(2, 10, false);
    EXPECT_EQ(d.PlaceRoom(2), 0u) << "a loop that takes no more rooms is skipped";
    d.ReportLoad(0, 10, false);
    d.ReportLoad(1, 10, false);
    EXPECT_EQ(d.PlaceRoom(0), std::nullopt);
}

TEST(InMemoryDirectoryTest, TheAskingLoopKeepsANewRoomWhileItHoldsAtMostASixteenthMoreThanTheFewest) {
    InMemoryDirectory d;
    d.AddLoop({});
    d.AddLoop({});
    int made = 0;
    auto fill = [&](LoopId loop, int rooms) {
        for (int i = 0; i < rooms; ++i) ASSERT_TRUE(d.Claim("v", "room" + std::to_string(made++), loop, 0));
    };
    // The limit is the fewest plus a sixteenth of it: 32 + 32 / 16 = 34. So 34 rooms still keep a
    // new one at the asking loop, and 35 do not.
    fill(1, 32);
    fill(0, 34);
    EXPECT_EQ(d.PlaceRoom(0), 0u) << "34 rooms against 32: within a sixteenth";
    fill(0, 1);
    EXPECT_EQ(d.PlaceRoom(0), 1u) << "35 against 32: too many";
    EXPECT_EQ(d.PlaceRoom(1), 1u);
    d.ReportLoad(0, 10, false);
    fill(1, 10);
    EXPECT_EQ(d.PlaceRoom(0), 1u) << "a loop that takes no rooms keeps none";
}

TEST(InMemoryDirectoryTest, ANameBelongsToOneLoopAndAClaimThatIsNeverUsedLapses) {
    InMemoryDirectory d;
    d.AddLoop({});
    d.AddLoop({});
    ASSERT_TRUE(d.Claim("v", "r", 1, 0));
    EXPECT_FALSE(d.Claim("v", "r", 0, 0));
    EXPECT_TRUE(d.Claim("v", "r", 1, 0)) << "the claiming loop may make the room";
    EXPECT_TRUE(d.Claim("other version", "r", 0, 0));
    EXPECT_TRUE(d.Listings("v").empty()) << "a claim is not listed";

    d.Expire(proto::kHandOverSeconds + 1);
    EXPECT_EQ(d.Locate("v", "r"), std::nullopt);
    ASSERT_TRUE(d.Claim("v", "r", 0, 20));
    proto::RoomInfo info;
    info.name = "r";
    d.Publish("v", 1, info, true);  // not its room
    EXPECT_TRUE(d.Listings("v").empty());
    d.Publish("v", 0, info, true);
    d.Expire(100);
    ASSERT_EQ(d.Listings("v").size(), 1u) << "a published room does not lapse";
    EXPECT_EQ(d.PickJoinable("v", 12345)->info.name, "r");
    d.Remove("v", "r", 1);
    EXPECT_EQ(d.Locate("v", "r"), 0u) << "only its own loop removes a room";
    d.Remove("v", "r", 0);
    EXPECT_EQ(d.Locate("v", "r"), std::nullopt);

    // The name claimed again lives its own time, whatever became of the claim before.
    ASSERT_TRUE(d.Claim("v", "r", 0, 105));
    // The claim made at 105 is tested a second before and a second after its limit, so a leftover
    // expiry from the earlier claims at 0 or 20 would show here.
    d.Expire(105 + proto::kHandOverSeconds - 1);
    EXPECT_EQ(d.Locate("v", "r"), 0u);
    d.Expire(105 + proto::kHandOverSeconds + 1);
    EXPECT_EQ(d.Locate("v", "r"), std::nullopt);
}

TEST(InMemoryDirectoryTest, ATokenIsGoodOnceAtItsLoopWithinItsTime) {
    InMemoryDirectory d;
    d.AddLoop({});
    d.AddLoop({});
    const HandOverGrant grant{"v", proto::MsgType::JoinRoom, "r", 1};
    const std::string token = d.IssueToken(grant, 0);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(d.IssueToken(grant, 0), token);
    ASSERT_TRUE(d.Redeem(token, 1, 1.0).has_value());
    EXPECT_EQ(d.Redeem(token, 1, 1.0), std::nullopt) << "used";

    // A fresh token for each refusal leaves one thing wrong at a time: here the loop, then the
    // time.
    EXPECT_EQ(d.Redeem(d.IssueToken(grant, 0), 0, 1.0), std::nullopt) << "another loop";
    EXPECT_EQ(d.Redeem(d.IssueToken(grant, 0), 1, proto::kHandOverSeconds + 1), std::nullopt) << "late";
    EXPECT_EQ(d.Redeem("", 1, 0), std::nullopt);
}

}  // namespace
}  // namespace bs::server
