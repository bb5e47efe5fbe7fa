// The nickname a player starts the game with (--nickname), as the others in
// the room see it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "economy/LocalProfile.h"
#include "economy/SharedPrefsManager.h"
#include "platform/net/Network.h"
#include "support/LoopbackWorld.h"

namespace {

// The folders are declared before the world, so the world and its clients are destroyed first and
// the list of folders last.
class NicknameTest : public ::testing::Test {
protected:
    // This body runs before any member is destroyed, so the clients still exist while their
    // profiles are closed. The folders go only after that.
    ~NicknameTest() override {
        for (auto& c : world.Clients()) LocalProfile::Close(*c);
        for (const std::string& dir : profiles) std::filesystem::remove_all(dir);
    }
    // A player who starts with the nickname asked for and joins the room; its log lines are kept.
    bs::Context& Start(const std::string& nickname, std::vector<std::string>& log) {
        // The number of folders made so far tells the clients apart: the first is "client0" with
        // seed 3, the second "client1" with seed 4.
        bs::Context& c = world.AddClient("client" + std::to_string(profiles.size()), 3 + profiles.size());
        // Attached before the profile starts, so that lines logged during the start are kept too.
        c.log().AddListener([&log](bs::LogLevel, const std::string& line) { log.push_back(line); });
        // mkdtemp writes the real name over the six X's in place, so dir has to be a mutable
        // string and is the folder's path only after the call.
        std::string dir = (std::filesystem::temp_directory_path() / "bs-nick-XXXXXX").string();
        if (!mkdtemp(dir.data())) ADD_FAILURE() << "no profile folder";
        profiles.push_back(dir);
        EXPECT_TRUE(LocalProfile::Start(c, dir, nickname));
        EXPECT_TRUE(world.JoinRoom(c, "names"));
        return c;
    }
    // Looks the player up by actor number in the viewer's own room. An unknown player and one
    // without a nickname both give an empty string.
    static std::string SeenBy(bs::Context& viewer, bs::Context& player) {
        const int actor = bs::LoopbackWorld::Net(player).LocalActor();
        const auto p = bs::LoopbackWorld::Net(viewer).FindPlayer(actor);
        return p ? p->nickname.value_or("") : "";
    }
    static std::vector<std::string> NicknameLines(const std::vector<std::string>& log) {
        std::vector<std::string> out;
        std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                     [](const std::string& l) { return l.rfind("NICKNAME: ", 0) == 0; });
        return out;
    }

    std::vector<std::string> profiles;
    bs::LoopbackWorld world{BRICKSTORM_ASSETS};
};

TEST_F(NicknameTest, ARefusedNameIsNeitherStoredNorShownAndAnAcceptedOneIsTheOnlyOneAnnounced) {
    std::vector<std::string> annLog, shortLog;
    bs::Context& ann = Start("Bot 1", annLog);
    bs::Context& shortName = Start("ab", shortLog);
    // Gives the names time to reach the other client.
    world.Run(0.5);

    EXPECT_EQ(SeenBy(shortName, ann), "Bot 1");
    EXPECT_EQ(NicknameLines(annLog), (std::vector<std::string>{"NICKNAME: Bot 1"}));

    EXPECT_FALSE(SharedPrefsManager::HasNickname(shortName)) << "the refused name was stored";
    const std::string shown = SeenBy(ann, shortName);
    EXPECT_NE(shown, "ab");
    // An empty name would pass the check above but fails here.
    EXPECT_EQ(shown.rfind("Player", 0), 0u) << shown;
    EXPECT_EQ(NicknameLines(shortLog), (std::vector<std::string>{"NICKNAME: " + shown}));
}

}  // namespace
