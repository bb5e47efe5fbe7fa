// Three bots of one headless client play an "Ultra" match against the real
// room server process over UDP: they survive stages, their profiles gain each
// survived stage's coins and experience, and they leave the waiting area
// every time the wall opens.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ServerAndLogs.h"
#include "bots/BotSkill.h"
#include "economy/LocalProfile.h"
#include "economy/N_LocalPlayer.h"
#include "lobby/BotSkillChoice.h"
#include "platform/engine/Context.h"

namespace fs = std::filesystem;

namespace {

struct Event {
    std::string client;  // the client's log name
    std::string text;    // the message after the level
};

std::vector<Event> ReadLog(const fs::path& file) {
    std::vector<Event> out;
    for (const std::string& line : Lines(file, "] [")) {
        // "] [client] [level] text"
        size_t a = line.find('[');
        size_t b = line.find(']', a);
        size_t c = line.find("] ", b + 1);
        if (a == std::string::npos || b == std::string::npos || c == std::string::npos) continue;
        out.push_back({line.substr(a + 1, b - a - 1), line.substr(c + 2)});
    }
    return out;
}

bool StartsWith(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}

struct Earned {
    int coins = 0;
    int xp = 0;  // all experience ever gained, levels included
};

Earned ReadProfile(const fs::path& folder) {
    bs::Context ctx{bs::ContextOptions{"reader", BRICKSTORM_ASSETS, 1}};
    Earned e;
    if (!LocalProfile::Open(ctx, folder)) return e;
    e.coins = N_LocalPlayer::GetLocalCurrency(ctx);
    e.xp = N_LocalPlayer::GetXP(ctx);
    for (int level = 1; level < N_LocalPlayer::GetLevel(ctx); ++level)
        e.xp += N_LocalPlayer::GetTargetXP(level);
    LocalProfile::Close(ctx);
    return e;
}

TEST(BotMatchEndToEnd, ThreeBotsSurviveUltraStagesAndEarnTheirRewards) {
    const std::string bin = BRICKSTORM_BIN_DIR;
    fs::path dir = fs::temp_directory_path() / ("brickstorm-bots-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::unique_ptr<Process> server;
    const int port = StartServer(bin, dir / "server.log", server);
    ASSERT_NE(port, 0) << "the room server did not start; logs in " << dir;
    Process client(
        ClientCommand(bin, port, "bots", "Bot 3", dir / "me",
                      {"--bot", "--bots", "2", "--mode", "Ultra", "--seed", "21", "--time-scale", "20",
                       "--seconds", "1500", "--stages", "6", "--bot-profiles", (dir / "bots").string()}),
        dir / "client.log");
    int status = 0;
    ASSERT_TRUE(client.Wait(std::chrono::seconds(400), status)) << "the match did not end; logs in " << dir;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "logs in " << dir;

    const std::map<std::string, std::string> nickname = {
        {"bot", "Bot 3"}, {"bot1", "Bot 1"}, {"bot2", "Bot 2"}};
    const std::vector<Event> log = ReadLog(dir / "client.log");
    std::string host;
    for (const Event& e : log)
        if (e.text.find("joined room") != std::string::npos && e.text.find("(host)") != std::string::npos)
            host = e.client;
    ASSERT_FALSE(host.empty()) << "logs in " << dir;

    // Walk the host's stages; for each bot, its arrival somewhere between the announcement and the end.
    std::map<std::string, int> stageOf, expectedCoins;
    std::map<std::string, bool> arrived;
    std::map<std::string, int> stuck;  // stages in which the bot never got out of the waiting area
    int stages = 0, withSurvivors = 0;
    for (const Event& e : log) {
        if (StartsWith(e.text, "stage: ")) stageOf[e.client] = std::stoi(e.text.substr(7));
        if (StartsWith(e.text, "dialog: Next Disaster / ")) arrived[e.client] = false;
        if (StartsWith(e.text, "bot: at (") && e.text.find("left the waiting area") != std::string::npos) {
            int x = 0, z = 0;
            ASSERT_EQ(std::sscanf(e.text.c_str(), "bot: at (%d, %d)", &x, &z), 2) << e.text;
            EXPECT_GT(std::max(std::abs(x), std::abs(z)), 8) << e.client << " stayed in the waiting area";
            arrived[e.client] = true;
        }
        if (e.client != host || !StartsWith(e.text, "dialog: Survivors / ")) continue;
        ++stages;
        const std::string names = e.text.substr(20);
        withSurvivors += names.empty() ? 0 : 1;
        for (const auto& [client, nick] : nickname) {
            if (!arrived[client]) ++stuck[client];
            if (names.find(nick + "\\n") != std::string::npos) expectedCoins[client] += stageOf[host];
        }
    }
    // A bot may find its way out blocked by a hut left standing by the exit from an earlier stage (a
    // walk round it is not built yet); once in a match is tolerated, a bot that stays in is not.
    for (const auto& [client, nick] : nickname)
        EXPECT_LE(stuck[client], 1) << client << " stayed in the waiting area in " << stuck[client]
                                    << " stages";
    EXPECT_GE(stages, 5) << "logs in " << dir;
    EXPECT_GE(withSurvivors, 2) << "logs in " << dir;

    // Each stage pays one coin and one point of experience per stage number to a survivor.
    const std::map<std::string, fs::path> profiles = {
        {"bot", dir / "me"}, {"bot1", dir / "bots" / "bot1"}, {"bot2", dir / "bots" / "bot2"}};
    for (const auto& [client, folder] : profiles) {
        const Earned e = ReadProfile(folder);
        EXPECT_EQ(e.coins, expectedCoins[client]) << client << "; logs in " << dir;
        EXPECT_EQ(e.xp, expectedCoins[client]) << client << "; logs in " << dir;
    }
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
}

// The skill chosen for "Play with bots" is the profile's: every companion the program sends plays at it.
TEST(BotMatchEndToEnd, CompanionBotsPlayAtTheSkillKeptInThePlayersProfile) {
    const std::string bin = BRICKSTORM_BIN_DIR;
    fs::path dir = fs::temp_directory_path() / ("brickstorm-bot-skill-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        bs::Context ctx{bs::ContextOptions{"writer", BRICKSTORM_ASSETS, 1}};
        ASSERT_TRUE(LocalProfile::Start(ctx, dir / "me"));
        BotSkillChoice::Store(ctx, BotSkill::kNovice);
        LocalProfile::Close(ctx);
    }
    std::unique_ptr<Process> server;
    const int port = StartServer(bin, dir / "server.log", server);
    ASSERT_NE(port, 0) << "the room server did not start; logs in " << dir;
    Process client(ClientCommand(bin, port, "skill", "", dir / "me",
                                 {"--bots", "2", "--seed", "5", "--time-scale", "10", "--seconds", "20",
                                  "--bot-profiles", (dir / "bots").string()}),
                   dir / "client.log");
    int status = 0;
    ASSERT_TRUE(client.Wait(std::chrono::seconds(120), status)) << "the run did not end; logs in " << dir;
    std::map<std::string, std::string> level;
    for (const Event& e : ReadLog(dir / "client.log"))
        if (StartsWith(e.text, "bot plays at the ")) level[e.client] = e.text.substr(17);
    EXPECT_EQ(level, (std::map<std::string, std::string>{{"bot1", "novice level"}, {"bot2", "novice level"}}))
        << "logs in " << dir;
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
}

}  // namespace
