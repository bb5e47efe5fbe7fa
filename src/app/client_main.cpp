// brickstorm: the game client.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/ClientApp.h"
#include "core/GameResources.h"
#include "platform/ads/AdsSettings.h"
#include "platform/engine/Log.h"

// Turns the command line, and two environment settings, into one ClientOptions and hands it to
// RunClient, whose result becomes the exit code. Options are bound by reference to its fields or
// to local strings, and nothing is filled in until the parse runs. Values the parser can't check
// as they stand are then split and tested by hand, the size first because the safe area is
// measured against it. A malformed one prints a line to stderr and ends with code 2 before
// anything of the game starts.
int main(int argc, char** argv) {
    ClientOptions o;
    // Set before the parse, so that --assets replaces it only when given.
    o.assets = BRICKSTORM_ASSETS;
    std::string logLevel = "info";
    // Size, safe area and look arrive as plain text and are taken apart after the parse.
    std::string size;
    std::string safeArea;
    std::string look;
    CLI::App app{"Brickstorm: survive the disasters with your friends"};
    app.add_flag("--headless", o.headless, "run without a window");
    app.add_flag("--bot", o.bot, "this client plays by itself (headless)");
    // Rooms are made for 4 players, so 3 bots and the player fill one.
    app.add_option("--bots", o.bots,
                   "companion bots to add to the room from this process, at the bots' skill kept in the "
                   "profile (mixed unless the menu chose one)")
        ->check(CLI::Range(0, 3));
    // A value on the command line wins over the variable. Left empty, it makes RunClient start the
    // embedded server.
    app.add_option(
           "--server", o.server,
           "room server HOST:PORT (default: the setting BRICKSTORM_SERVER, else an embedded server on "
           "127.0.0.1)")
        ->envname("BRICKSTORM_SERVER");
    app.add_option("--room", o.room,
                   "join this room (or create it) at once instead of going through the menu; headless runs "
                   "default to \"Brickstorm\"");
    // Checked here because ModeIndex takes an unknown name for mode 0 without complaint.
    app.add_option("--mode", o.mode, "game mode of a room this client creates")
        ->check(CLI::IsMember(std::vector<std::string>(GameResources::Game::GAME_MODES.begin(),
                                                       GameResources::Game::GAME_MODES.end())));
    app.add_option("--nickname", o.nickname, "nickname to play under");
    app.add_option("--profile", o.profile, "folder of the player's profile");
    app.add_option(
        "--bot-profiles", o.botProfiles,
        "folder where the companion bots keep their profiles (default: temporary, removed at exit)");
    app.add_option("--scene", o.scene, "run this scene alone, without a room");
    app.add_option("--screenshot", o.screenshot,
                   "draw one frame to this PNG file and exit (with --seconds: after playing that long)");
    app.add_option("--size", size, "screenshot or window size, WxH");
    app.add_option("--safe-area", safeArea,
                   "pixels at the left, top, right and bottom edges that the interface keeps clear of, "
                   "L,T,R,B (as a phone's notch and home bar would)");
    app.add_flag("--hide-dialogs", o.hideDialogs,
                 "with --screenshot and --seconds: close open dialogs first");
    // The turn starts one second of game time before the end, so with --seconds 30 it is applied
    // from second 29.
    app.add_option("--look", look,
                   "with --screenshot and --seconds: turn the view to YAW,PITCH degrees first (yaw 0 faces "
                   "north, 90 east; pitch > 0 looks down)");
    app.add_option("--seconds", o.seconds, "run this many seconds of game time, then exit");
    // The run goes on 3 seconds of game time past the last counted ending; 0 sets no limit.
    app.add_option("--stages", o.stages,
                   "exit once this many disasters have ended and their rewards are paid")
        ->check(CLI::Range(0, 100000));
    // A headless match at 8 runs eight ordinary frames per tick; with a window, one frame covers
    // the longer time.
    app.add_option("--time-scale", o.timeScale, "game time runs this many times faster")
        ->check(CLI::Range(0.0, 100.0));
    // Companion bots add their number to it: with 7, bot 1 gets 8 and bot 2 gets 9.
    app.add_option("--seed", o.seed, "seed of the random source (0: random)");
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off");
    app.add_option("--assets", o.assets, "folder holding scenes/ and templates/");
    app.add_option("--storage-permission", o.storagePermission,
                   "how the storage permission answers: granted, ask (granted once asked) or refused")
        ->check(CLI::IsMember({"granted", "ask", "refused"}));
    std::string adsKey;
    // The option itself is kept because its count tells an empty key from no key at all.
    CLI::Option* adsKeyOption =
        app.add_option("--ads-key", adsKey,
                       "advertising application key, 48 hexadecimal characters (empty: advertising off; "
                       "default: the setting BRICKSTORM_ADS_KEY, else the local layer's key)");
    // An empty string means the value passed. The plan parsed here is dropped; the text is parsed
    // again when advertising is attached.
    app.add_option("--ads-fill", o.adsFill,
                   "advertisements the local layer loads: always, never, or a 0/1 sequence")
        ->check([](const std::string& v) {
            bs::ads::FillPlan plan;
            return bs::ads::FillPlan::Parse(v, plan) ? std::string()
                                                     : std::string("always, never, or 0s and 1s");
        });
    app.add_flag("--ads-test", o.adsTest, "advertisements say they are test advertisements");
    // Returns from main by itself on a bad option or on --help.
    CLI11_PARSE(app, argc, argv);
    // The setting counts when it is there at all: set but empty, it turns advertising off (the
    // command line's own reading of variables skips empty ones).
    if (adsKeyOption->count() > 0)
        o.adsKey = adsKey;
    else if (const char* setting = std::getenv("BRICKSTORM_ADS_KEY"))
        o.adsKey = setting;

    if (!size.empty() && std::sscanf(size.c_str(), "%dx%d", &o.width, &o.height) != 2) {
        std::fprintf(stderr, "brickstorm: --size takes WxH, for example 640x360\n");
        return 2;
    }
    // Also run without --size, when the default 1280x720 passes.
    if (o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192) {
        std::fprintf(stderr, "brickstorm: --size must be between 16x16 and 8192x8192\n");
        return 2;
    }
    if (!safeArea.empty()) {
        bs::SafeInsets& in = o.safeArea;
        char end = 0;
        // The extra %c catches trailing text: "88,0,44,42" reads 4 items, "88,0,44,42px" reads 5
        // and is refused.
        const bool read = std::sscanf(safeArea.c_str(), "%f,%f,%f,%f%c", &in.left, &in.top, &in.right,
                                      &in.bottom, &end) == 4;
        // Opposite insets must leave at least some of the picture: at 1280 wide, 88 + 44 = 132
        // passes, 640 + 640 does not.
        if (!read || in.left < 0 || in.top < 0 || in.right < 0 || in.bottom < 0 ||
            in.left + in.right >= static_cast<float>(o.width) ||
            in.top + in.bottom >= static_cast<float>(o.height)) {
            std::fprintf(stderr,
                         "brickstorm: --safe-area takes L,T,R,B in pixels, for example 88,0,44,42, leaving "
                         "part of the screen\n");
            return 2;
        }
    }
    if (!look.empty()) {
        float yaw = 0, pitch = 0;
        char end = 0;
        // Trailing text is refused as above. Only pitch has limits; any heading is taken as given.
        if (std::sscanf(look.c_str(), "%f,%f%c", &yaw, &pitch, &end) != 2 || pitch < -90 || pitch > 90) {
            std::fprintf(stderr, "brickstorm: --look takes YAW,PITCH in degrees, pitch from -90 to 90\n");
            return 2;
        }
        o.look = std::array<float, 2>{yaw, pitch};
    }
    // Without a window there is no menu either, so a bot with no --room joins the default one.
    if (o.bot) o.headless = true;
    bs::SetDefaultLogLevel(bs::ParseLogLevel(logLevel));
    return RunClient(o);
}
