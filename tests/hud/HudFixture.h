#pragma once
// A headless client with the match HUD: the room service runs offline, the
// log is recorded, and time moves by the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"

class HudTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    HudTest() {
        net = ctx.AddSystem<bs::net::Network>(ctx);
        ctx.log().AddListener(
            [this](bs::LogLevel level, const std::string& line) { log.emplace_back(level, line); });
    }

    // Alone in an offline room: this client is the master client.
    void JoinRoom() { net->CreateRoom("hud", bs::net::RoomOptions{}); }
    bs::GameObject* BuildHud() {
        bs::GameObject* hud = ctx.Instantiate("GameplayHUD");
        EXPECT_NE(hud, nullptr);
        return hud;
    }
    template <class T>
    T* At(const char* path) const {
        bs::GameObject* o = ctx.Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    bool Active(const char* path) const { return ctx.Find(path) != nullptr; }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) ctx.Frame(kDt);
    }
    // How often exactly this line was logged at this level.
    int Logged(const std::string& line, bs::LogLevel level = bs::LogLevel::Info) const {
        return static_cast<int>(std::count(log.begin(), log.end(), std::make_pair(level, line)));
    }
    bool LoggedStartingWith(const std::string& prefix) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const auto& l) { return l.second.rfind(prefix, 0) == 0; });
    }

    bs::Context ctx{bs::ContextOptions{"hud", BRICKSTORM_ASSETS, 7}};
    bs::net::Network* net = nullptr;
    std::vector<std::pair<bs::LogLevel, std::string>> log;
};
