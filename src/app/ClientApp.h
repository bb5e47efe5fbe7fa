#pragma once
// The game client program: one player (with a window, or headless), optional
// companion bots in the same process, and the embedded room server when no
// server address is given.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Input.h"

struct ClientOptions {
    bool headless = false;
    bool bot = false;    // this client plays by itself
    int bots = 0;        // companion bots in this process
    std::string server;  // HOST:PORT; empty: the embedded server
    // Set: join (or create) this room at once and play. Empty: a window opens at the game's
    // first scene and the player goes through the menu; headless runs use the default room.
    std::string room;
    std::string mode = "Classic";
    std::string nickname;
    std::string profile;       // empty: the usual per-user folder
    std::string botProfiles;   // set: the companion bots keep their profiles here (bot1, bot2, ...)
    std::string scene;         // set: run this scene alone (no room)
    std::string screenshot;    // set: draw one frame of the scene to this PNG and exit
    bool hideDialogs = false;  // with a match's screenshot: close the dialogs still open first
    // With a match's screenshot: the view turns to this heading and pitch (degrees; pitch > 0
    // looks down) first. Unset: as the match left it.
    std::optional<std::array<float, 2>> look;
    int width = 1280;
    int height = 720;
    // Pixels at the screen's edges the interface keeps clear of (a phone's notch, corners, home bar).
    bs::SafeInsets safeArea;
    // Set (a phone): the insets as the device reports them now, asked at start and whenever the
    // window changes size or the display turns; it takes the place of safeArea.
    std::function<bs::SafeInsets()> safeAreaSource;
    double seconds = 0;  // game time to run; 0: until the window closes
    int stages = 0;      // set: stop a few seconds after this many disasters ended (rewards paid)
    float timeScale = 1.0f;
    uint64_t seed = 0;
    std::string assets;
    std::string storagePermission = "granted";  // granted, ask (granted on request) or refused
    // Advertising: the application key setting, how the local layer fills requests, its test mode.
    // Unset: the documented default key. Set, also to "", it is the key (any value that is not
    // 48 hexadecimal characters turns advertising off).
    std::optional<std::string> adsKey;
    std::string adsFill = "always";
    bool adsTest = false;
};

inline constexpr const char* kDefaultRoom = "Brickstorm";

int RunClient(const ClientOptions& options);
