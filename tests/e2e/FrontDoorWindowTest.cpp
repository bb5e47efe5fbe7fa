// The game in a real window on a display of its own (Xvfb, software rendering), driven with real
// mouse and keyboard events (xdotool): terms, logo, loading, the menu with its nickname dialog,
// creating a room, the match, leaving it, the loading scene and the menu again. Each screen is
// grabbed from the display and checked for what a player must see on it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stb_image_write.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "Process.h"
#include "core/Dialog.h"
#include "platform/client/ClientSystems.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"
#include "support/FreePort.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Where a widget of a scene is drawn, in X coordinates (origin top-left), and the colour it is
// drawn in: read from the real scene data, laid out as the game lays it out.
struct Widget {
    int x = 0;
    int y = 0;
    glm::vec4 color{0.0f};
};

class Layout {
public:
    explicit Layout(const std::string& scene) : ctx_(bs::MakeClient(Setup())) {
        ctx_->screen().width = kWidth;
        ctx_->screen().height = kHeight;
        if (scene == "GameplayHUD") {
            ctx_->Instantiate(scene);
        } else {
            ctx_->LoadSceneNow(scene);
        }
        ctx_->Frame(0.02f);  // the menu opens its nickname dialog on its first frame
    }
    // The widget's centre, or a point inset from its left edge (inside the widget, off its label).
    Widget At(const std::string& path, bool nearLeftEdge = false) {
        Widget w;
        // Panels that open later are found while still hidden.
        const size_t slash = path.find('/');
        bs::GameObject* root = ctx_->Find(path.substr(0, slash));
        bs::GameObject* o = root && slash != std::string::npos ? root->Find(path.substr(slash + 1)) : root;
        EXPECT_NE(o, nullptr) << path;
        if (!o) return w;
        bs::Rect r = o->GetComponent<bs::UIRect>()->ScreenRect();
        glm::vec2 c = r.Center();
        if (nearLeftEdge) c.x = r.min.x + 6;
        w.x = static_cast<int>(c.x);
        w.y = kHeight - static_cast<int>(c.y);
        if (auto* g = o->GetComponent<bs::Graphic>()) w.color = g->color;
        return w;
    }

    // Whether the element's rectangle holds the point.
    bool Covers(const std::string& path, const Widget& w) {
        bs::GameObject* o = ctx_->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->GetComponent<bs::UIRect>()->ScreenRect().Contains(
                        glm::vec2(static_cast<float>(w.x), static_cast<float>(kHeight - w.y)));
    }

    // The colour the widget shows under the dimming of the dialog open in the scene, if any.
    Widget UnderOpenDialog(Widget w) {
        const Dialog* d = ctx_->FindObjectOfType<Dialog>();
        const bs::Canvas* layer = d ? d->object().GetComponent<bs::Canvas>() : nullptr;
        if (!layer) return w;
        const glm::vec4 dim = layer->backdrop;
        w.color = glm::vec4(glm::mix(glm::vec3(w.color), glm::vec3(dim), dim.a), w.color.a);
        return w;
    }

private:
    static bs::ClientSetup Setup() {
        bs::ClientSetup s;
        s.assetsDir = BRICKSTORM_ASSETS;
        return s;
    }
    std::unique_ptr<bs::Context> ctx_;
};

// A grab of the whole display (xwd's format: a header, then 32-bit pixels).
class Screen {
public:
    bool Grab(const std::string& display, const fs::path& png) {
        const fs::path raw = png.string() + ".xwd";
        const std::string cmd = "DISPLAY=" + display + " xwd -root -silent > '" + raw.string() + "'";
        if (std::system(cmd.c_str()) != 0) return false;
        std::ifstream in(raw, std::ios::binary);
        std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), {});
        fs::remove(raw);
        if (d.size() < 100) return false;
        auto word = [&](int i) {
            const uint8_t* p = d.data() + i * 4;
            return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        };
        const uint32_t header = word(0), w = word(4), h = word(5), bpp = word(11), line = word(12);
        const size_t start = header + word(19) * 12;
        if (bpp != 32 || start + static_cast<size_t>(line) * h > d.size()) return false;
        width_ = static_cast<int>(w);
        height_ = static_cast<int>(h);
        rgb_.assign(static_cast<size_t>(width_) * height_ * 3, 0);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                for (int c = 0; c < 3; ++c)  // stored blue, green, red
                    rgb_[(static_cast<size_t>(y) * width_ + x) * 3 + c] =
                        d[start + y * line + x * 4 + (2 - c)];
        stbi_write_png(png.c_str(), width_, height_, 3, rgb_.data(), width_ * 3);
        return true;
    }
    glm::vec3 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
        return glm::vec3(rgb_[i], rgb_[i + 1], rgb_[i + 2]) / 255.0f;
    }
    // Whether the pixel shows the colour (drawn opaque), within a small tolerance.
    bool Shows(const Widget& w, float tolerance = 0.04f) const {
        return glm::all(glm::lessThan(glm::abs(At(w.x, w.y) - glm::vec3(w.color)), glm::vec3(tolerance)));
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgb_;
};

class FrontDoorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwd"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        dir = fs::temp_directory_path() / ("brickstorm-window-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // Xvfb picks a free display itself and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                                     "-nolisten", "tcp"},
            dir / "xvfb.log");
        close(fds[1]);
        char buffer[16] = {};
        std::string number;
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
            number.append(buffer, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start; see " << dir;
        display = ":" + number.substr(0, number.find('\n'));
    }
    void TearDown() override {
        client.reset();
        xvfb.reset();
        std::error_code ec;
        // BRICKSTORM_KEEP_SHOTS=1 keeps the screenshots and logs of a passing run to look at.
        if (HasFailure() || std::getenv("BRICKSTORM_KEEP_SHOTS")) {
            std::printf("screenshots and logs in %s\n", dir.c_str());
        } else {
            fs::remove_all(dir, ec);
        }
    }

    std::string Log() const {
        std::ifstream in(dir / "client.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void StartClient(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {std::string(BRICKSTORM_BIN_DIR) + "/brickstorm",
                                         "--profile",
                                         (dir / "profile").string(),
                                         "--time-scale",
                                         "4",
                                         "--seed",
                                         "5"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        client = std::make_unique<Process>(argv, dir / "client.log",
                                           std::vector<std::string>{"DISPLAY=" + display});
    }
    // Waits until the log holds `text` for the n-th time (1 = the first). The game's timers run
    // on frames of game time: on a busy machine that draws a few frames a second, the watch's
    // four seconds and the loading scenes take many times as long in real seconds.
    bool WaitFor(const std::string& text, int n = 1, std::chrono::seconds limit = 90s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const std::string log = Log();
            int found = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
            if (found >= n) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void Xdo(const std::string& args) {
        ASSERT_EQ(std::system(("DISPLAY=" + display + " xdotool " + args).c_str()), 0) << args;
        std::this_thread::sleep_for(150ms);
    }
    void Click(const Widget& w) {
        Xdo("mousemove " + std::to_string(w.x) + " " + std::to_string(w.y) + " click 1");
    }
    Screen Grab(const std::string& name) {
        Screen s;
        EXPECT_TRUE(s.Grab(display, dir / (name + ".png"))) << name;
        return s;
    }
    // Grabs the display until it shows what `seen` looks for (a busy machine draws late).
    bool GrabUntil(const std::string& name, const std::function<bool(const Screen&)>& seen,
                   std::chrono::seconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            if (seen(Grab(name))) return true;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    fs::path dir;
    std::string display;
    std::unique_ptr<Process> xvfb;
    std::unique_ptr<Process> client;
};

TEST_F(FrontDoorWindow, TermsLogoLoadingMenuMatchAndBackWithRealInput) {
    Layout terms("Terms"), logo("Logo"), loading("LoadingTest"), menu("MainMenu"), hud("GameplayHUD");
    StartClient();
    auto shows = [](const Widget& w) { return [w](const Screen& s) { return s.Shows(w); }; };
    auto hides = [](const Widget& w) { return [w](const Screen& s) { return !s.Shows(w); }; };
    auto oneLoadingScreen = [&](const Screen& s) {
        int shown = 0;
        for (int i = 1; i <= 3; ++i) {
            Widget back = loading.At("Canvas/Screen" + std::to_string(i) + "/Background");
            back.y = 120;  // below the advertising banner across the top, above the tip's stripe
            shown += s.Shows(back, 0.06f) ? 1 : 0;
        }
        return shown == 1;
    };

    ASSERT_TRUE(WaitFor("scene: Terms")) << "no window; logs in " << dir;
    EXPECT_TRUE(GrabUntil("1-terms", [&](const Screen& s) {
        return s.Shows(terms.At("Canvas/AgreeButton", true)) &&
               s.Shows(terms.At("Canvas/DeclineButton", true));
    })) << "the terms with their two buttons";
    Click(terms.At("Canvas/AgreeButton"));

    ASSERT_TRUE(WaitFor("scene: Logo")) << dir;
    EXPECT_TRUE(GrabUntil("2-logo", shows(logo.At("Canvas/Background", true)))) << "the logo's colours";
    ASSERT_TRUE(WaitFor("scene: LoadingTest")) << dir;
    EXPECT_TRUE(GrabUntil("3-loading", oneLoadingScreen)) << "one loading screen is shown";

    ASSERT_TRUE(WaitFor("scene: MainMenu")) << dir;
    ASSERT_TRUE(WaitFor("Players: ")) << "the menu reached the lobby; " << dir;
    // The dialog is laid out when it opens; the menu of a fresh profile opens it at once.
    const Widget ok = menu.At("Canvas/FieldDialog/Buttons/OkButton", true);
    ASSERT_TRUE(GrabUntil("4-nickname", shows(ok))) << "the nickname dialog asks for a name";
    // A click beside the dialog, on "Play with bots" under its dimming, presses nothing.
    const Widget bots = menu.At("Canvas/GameOptions/BotsButton");
    ASSERT_FALSE(menu.Covers("Canvas/FieldDialog", bots));
    Click(bots);
    EXPECT_TRUE(GrabUntil("4-nickname-after-click-beside", shows(ok))) << "the dialog stays";
    Click(menu.At("Canvas/FieldDialog/InputField"));
    Xdo("type --delay 20 Tester");
    Click(ok);
    EXPECT_TRUE(GrabUntil("5-menu", [&](const Screen& s) {
        return !s.Shows(ok) && s.Shows(menu.At("Canvas/GameOptions/PlayButton", true)) &&
               s.Shows(menu.At("Canvas/GameOptions/BotsButton", true));
    })) << "the menu with Play and Play with bots, the dialog closed";

    Click(menu.At("Canvas/GameOptions/PlayButton"));
    ASSERT_TRUE(GrabUntil("6-rooms", shows(menu.At("Canvas/MatchPanel/CreateButton", true))))
        << "the room panel";
    Click(menu.At("Canvas/MatchPanel/RoomName"));
    Xdo("type --delay 20 'Window room'");
    Click(menu.At("Canvas/MatchPanel/CreateButton"));
    ASSERT_TRUE(WaitFor("scene: Gameplay")) << dir;
    const Widget waiting = hud.At("Canvas/WaitingPlayers/Dialog/HideButton", true);
    EXPECT_TRUE(GrabUntil("7-gameplay", [&](const Screen& s) {
        return s.Shows(waiting) && !s.Shows(menu.At("Canvas/GameOptions/PlayButton", true));
    })) << "the match: the host waits for players";

    Click(waiting);
    ASSERT_TRUE(GrabUntil("8-match", hides(waiting)));
    Click(hud.At("Canvas/MenuButton"));
    const Widget leave = hud.At("Canvas/Menu/Panel/LeaveButton", true);
    ASSERT_TRUE(GrabUntil("9-pause", shows(leave))) << "the pause menu";
    Click(leave);
    ASSERT_TRUE(WaitFor("scene: LoadingTest", 2)) << "leaving goes through the loading scene; " << dir;
    EXPECT_TRUE(GrabUntil("10-loading", oneLoadingScreen));
    ASSERT_TRUE(WaitFor("scene: MainMenu", 3)) << dir;
    ASSERT_TRUE(WaitFor("Players: ", 2)) << "back in the lobby; " << dir;
    EXPECT_TRUE(GrabUntil("11-menu-again", [&](const Screen& s) {
        return s.Shows(menu.At("Canvas/GameOptions/PlayButton", true)) && !s.Shows(ok);
    })) << "the menu again, the nickname kept";
    const std::string log = Log();
    EXPECT_TRUE(WaitFor("Event: Joined Room", 1, 1s));
    EXPECT_FALSE(WaitFor("Event: Joined Room", 2, 1s)) << "one room joined, the one created; " << dir;
    EXPECT_NE(log.find("Left room"), std::string::npos);
}

TEST_F(FrontDoorWindow, AServerThatIsDownKeepsTheMenuCoveredAndRetriedUntilItComesUp) {
    Layout terms("Terms"), menu("MainMenu");
    const std::string port = std::to_string(FreeUdpPort());
    StartClient({"--server", "127.0.0.1:" + port});
    ASSERT_TRUE(WaitFor("scene: Terms")) << "no window; logs in " << dir;
    ASSERT_TRUE(
        GrabUntil("0-terms", [&](const Screen& s) { return s.Shows(terms.At("Canvas/AgreeButton", true)); }));
    Click(terms.At("Canvas/AgreeButton"));
    ASSERT_TRUE(WaitFor("scene: MainMenu")) << dir;
    ASSERT_TRUE(WaitFor("Connecting to version", 3)) << "the watch keeps trying; " << dir;
    Widget cover = menu.At("Canvas/Connecting", true);
    cover.y = 20;
    // The nickname dialog of a new profile is open over the menu and dims it.
    const Widget play = menu.UnderOpenDialog(menu.At("Canvas/GameOptions/PlayButton", true));
    EXPECT_TRUE(GrabUntil("1-connecting", [&](const Screen& s) { return s.Shows(cover) && !s.Shows(play); }))
        << "the connecting overlay covers the menu";

    Process server(
        {std::string(BRICKSTORM_BIN_DIR) + "/brickstorm-server", "--bind", "127.0.0.1", "--port", port,
         "--threads", "1"},
        dir / "server.log");
    ASSERT_TRUE(WaitFor("Players: ")) << "the next try reaches the lobby; " << dir;
    EXPECT_TRUE(GrabUntil("2-connected", [&](const Screen& s) { return s.Shows(play); }))
        << "the menu shows once connected";
    client.reset();
}

}  // namespace
