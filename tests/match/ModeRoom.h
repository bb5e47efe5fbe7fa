#pragma once
// Clients of one room on the in-process server for the game mode scenarios:
// each loads the real gameplay scene when it has joined, completed with the
// test disasters (CompleteMatchScene), and is watched through a MatchView.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "core/GameResources.h"
#include "platform/net/NetworkCallbacks.h"
#include "support/LoopbackWorld.h"

class ModeRoomTest : public ::testing::Test {
protected:
    struct SceneOnJoin : bs::net::NetworkCallbacks {
        explicit SceneOnJoin(bs::net::Network& n) : net(n) {}
        void OnJoinedRoom() override { net.LoadLevel("Gameplay"); }
        bs::net::Network& net;
    };

    // Declared before the world: a view reads its client's log until the client is gone.
    std::vector<std::unique_ptr<MatchView>> views;
    std::vector<std::unique_ptr<SceneOnJoin>> joins;
    bs::LoopbackWorld world{BRICKSTORM_ASSETS};

    MatchView& Enter(const std::string& nickname, int mode, uint64_t seed = 0) {
        bs::Context& c = world.AddClient(nickname, seed);
        views.push_back(std::make_unique<MatchView>(c));
        c.OnSceneLoaded([&c](const std::string& scene) {
            if (scene == "Gameplay") CompleteMatchScene(c);
        });
        bs::net::Network& net = bs::LoopbackWorld::Net(c);
        net.SetNickname(nickname);
        joins.push_back(std::make_unique<SceneOnJoin>(net));
        net.AddCallbacks(joins.back().get());
        EXPECT_TRUE(world.JoinRoom(c, "modes", {{GameResources::Keys::KEY_GAME_MODE, mode}}));
        world.Step();
        return *views.back();
    }
    bool RunUntil(const std::function<bool()>& condition, double timeout = 60) {
        return world.RunUntil(condition, timeout);
    }
    static size_t Count(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    static size_t CountTitled(const std::vector<Alert>& dialogs, const std::string& title) {
        return static_cast<size_t>(
            std::count_if(dialogs.begin(), dialogs.end(), [&](const Alert& a) { return a.title == title; }));
    }
};
