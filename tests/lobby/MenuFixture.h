#pragma once
// Players on the real front-door scenes and templates, with the in-process room server, all on one
// virtual clock. Players act as a person would: taps on the screen where a widget is drawn, text
// typed into the focused field, the back key.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Context.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/Network.h"

class MenuTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 30.0f;

    struct Player {
        std::unique_ptr<bs::Context> ctx;
        bs::net::LoopbackTransport* transport = nullptr;
        std::vector<std::string> scenes;  // every scene loaded, in order
        std::vector<std::string> log;
    };

    MenuTest();
    ~MenuTest() override;

    // A player whose game opens at scene; a nickname, when given, is already stored.
    Player& Start(const std::string& nickname, const std::string& scene = "MainMenu");
    // A plain client of the room service (no menu), for rooms made by others. Without a profile
    // it never publishes a nickname at all.
    Player& Client(const std::string& nickname, bool withProfile = true);

    void Step();
    void Run(double seconds);
    bool RunUntil(const std::function<bool()>& done, double seconds = 10.0);

    // A touch pressed and released at the centre of the widget at path, as drawn on screen.
    void Tap(Player& p, const std::string& path);
    void Type(Player& p, const std::string& fieldPath, const std::string& text);
    void PressBack(Player& p);

    static bs::net::Network& Net(Player& p) { return *bs::net::Network::Of(*p.ctx); }
    // The open dialog's title and message ("" when none is open).
    static std::string DialogTitle(Player& p);
    static std::string DialogMessage(Player& p);
    // Confirms the open dialog with its okay button; the field variant first gets text typed in.
    void ConfirmDialog(Player& p, const std::string& typed = "");
    static bool Logged(const Player& p, const std::string& part);
    // The texts of the room rows in the menu's room list: "name | mode | players".
    static std::vector<std::string> RoomRows(Player& p);
    static bool Active(Player& p, const std::string& path);

    bs::net::LoopbackServer server;
    std::vector<std::unique_ptr<Player>> players;
    std::filesystem::path folder;
};
