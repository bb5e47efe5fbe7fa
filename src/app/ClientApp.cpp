#include "app/ClientApp.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bots/BotInput.h"
#include "core/Dialog.h"
#include "core/DisasterBehaviour.h"
#include "core/GameResources.h"
#include "economy/LocalProfile.h"
#include "economy/N_LocalPlayer.h"
#include "economy/TermsManager.h"
#include "lobby/BotSkillChoice.h"
#include "lobby/CompanionBots.h"
#include "modes/GMProtection.h"
#include "platform/ads/AdsSettings.h"
#include "platform/ads/LocalAdService.h"
#include "platform/audio/AudioSystem.h"
#include "platform/client/ClientSystems.h"
#include "platform/engine/Application.h"
#include "platform/net/EmbeddedServer.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/ProfileFiles.h"
#include "player/CameraController.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kLookSettle = 1.0;     // seconds the camera gets to follow --look
constexpr double kRewardSeconds = 3.0;  // after a disaster's end its coins and experience have landed
constexpr const char* kGameVersion = "brickstorm-0.1";

int ModeIndex(const std::string& mode) {
    for (size_t i = 0; i < GameResources::Game::GAME_MODES.size(); ++i)
        if (mode == GameResources::Game::GAME_MODES[i]) return static_cast<int>(i);
    return 0;
}

bool SplitAddress(const std::string& address, std::string& host, uint16_t& port) {
    size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = address.substr(0, colon);
    try {
        int p = std::stoi(address.substr(colon + 1));
        if (p <= 0 || p > 65535) return false;
        port = static_cast<uint16_t>(p);
    } catch (...) {
        return false;
    }
    return true;
}

// One client of this process and the glue that takes it from connected to
// playing in the room: join (or create) the room, then load the match.
class MatchClient : public bs::net::NetworkCallbacks {
public:
    MatchClient(std::unique_ptr<bs::Context> ctx, std::string room, int mode)
        : ctx_(std::move(ctx)), room_(std::move(room)), mode_(mode) {
        Net().AddCallbacks(this);
        // Straight into a room: a lost server is waited for and the room joined again.
        Net().keepConnected = !room_.empty();
    }
    ~MatchClient() override {
        if (auto* n = bs::net::Network::Of(*ctx_)) n->RemoveCallbacks(this);
    }

    bs::Context& Ctx() { return *ctx_; }
    bs::net::Network& Net() { return *bs::net::Network::Of(*ctx_); }
    const bs::net::Network& Net() const { return *bs::net::Network::Of(*ctx_); }

    void OnConnectedToMaster() override {
        if (room_.empty()) return;  // the menu picks the room
        ctx_->log().Info("connected; joining room \"" + room_ + "\"");
        Join();
    }
    void OnJoinedRoom() override {
        if (room_.empty()) return;
        ctx_->log().Info("joined room \"" + Net().RoomName() + "\" as player " +
                         std::to_string(Net().LocalActor()) +
                         (Net().IsMasterClient() ? " (host)" : ""));
        lostAt_.reset();
        retryAt_.reset();
        retryWait_ = kFirstRetrySeconds;
        Net().LoadLevel("Gameplay");
    }
    void OnJoinRoomFailed(const std::string& reason) override { Failed("join", reason); }
    void OnCreateRoomFailed(const std::string& reason) override { Failed("create", reason); }
    void OnLeftRoom() override { ctx_->log().Info("left the room"); }
    // A bot's session ends here: it hangs up rather than wait for a place again.
    void OnPlaceTaken(const std::string& reason) override {
        ctx_->log().Info("gave the place up: " + reason + "; this bot stops");
        placeTaken_ = true;
        Net().Disconnect();
    }
    void OnDisconnected(const std::string& cause) override {
        if (room_.empty() || placeTaken_)
            return ctx_->log().Info("disconnected from the room server: " + cause);
        if (!lostAt_) {
            ctx_->log().Warn("disconnected from the room server: " + cause + "; trying again");
            lostAt_ = Net().RealNow();
        }
        retryAt_.reset();  // the connection's own retries take over
    }

    // Writes each change of stage and of the profile's coins, experience and level to the
    // log, so a match can be followed there.
    void Watch() {
        if (retryAt_ && Net().RealNow() >= *retryAt_ && Net().IsConnected() && !Net().InRoom()) {
            retryAt_.reset();
            Join();
        }
        int stage = DisasterBehaviour::stage(*ctx_);
        if (stage != lastStage_) {
            lastStage_ = stage;
            ctx_->log().Info("stage: " + std::to_string(stage));
        }
        // Reading the store decrypts: a look twice a second is plenty.
        const double now = ctx_->time().Now();
        if (!LocalProfile::Store(*ctx_) || now < nextProfileLook_) return;
        nextProfileLook_ = now + 0.5;
        const std::array<int, 3> profile = {N_LocalPlayer::GetLocalCurrency(*ctx_),
                                            N_LocalPlayer::GetXP(*ctx_), N_LocalPlayer::GetLevel(*ctx_)};
        if (profile != lastProfile_) {
            lastProfile_ = profile;
            ctx_->log().Info("profile: " + std::to_string(profile[0]) + " coins, " +
                             std::to_string(profile[1]) + " experience, level " + std::to_string(profile[2]));
        }
    }
    // The room server stayed away, or kept turning the join down, too long to wait for (real
    // seconds, whatever the time scale).
    bool GaveUp() const {
        if (!lostAt_ || Net().RealNow() - *lostAt_ < kGiveUpSeconds) return false;
        ctx_->log().Warn("the room server stayed away or kept refusing for " +
                         std::to_string(int(kGiveUpSeconds)) + " s; giving up");
        return true;
    }
    const std::string& Room() const { return room_; }
    // This bot gave its place up to a person: its session is over.
    bool PlaceTaken() const { return placeTaken_; }

private:
    void Join() {
        bs::net::RoomOptions options;
        options.maxPlayers = 4;
        options.properties.Set(GameResources::Keys::KEY_GAME_MODE, mode_);
        options.lobbyKeys = {GameResources::Keys::KEY_GAME_MODE};
        Net().JoinOrCreateRoom(room_, options);
    }
    void Failed(const char* what, const std::string& reason) {
        // In the menu a failed join is the player's to try again, as a player sees it: no warning.
        if (room_.empty()) return ctx_->log().Info(std::string("could not ") + what + " the room: " + reason);
        // Straight into a room, the join is tried again, less often each time, until the give-up.
        ctx_->log().Warn(std::string("could not ") + what + " room \"" + room_ + "\": " + reason +
                         "; trying again in " + std::to_string(retryWait_).substr(0, 3) + " s");
        const double now = Net().RealNow();
        if (!lostAt_) lostAt_ = now;
        retryAt_ = now + retryWait_;
        retryWait_ = std::min(retryWait_ * 2, kMaxRetrySeconds);
    }

    std::unique_ptr<bs::Context> ctx_;
    std::string room_;
    int mode_;
    int lastStage_ = 0;
    static constexpr double kGiveUpSeconds = 60.0;
    static constexpr double kFirstRetrySeconds = 0.5;
    static constexpr double kMaxRetrySeconds = 4.0;
    // Real time the connection was lost or the first join refused, until back in the room.
    std::optional<double> lostAt_;
    std::optional<double> retryAt_;  // real time of the next join
    double retryWait_ = kFirstRetrySeconds;
    bool placeTaken_ = false;
    std::array<int, 3> lastProfile_{};
    double nextProfileLook_ = 0;
};

std::unique_ptr<bs::net::Transport> ConnectTo(const std::string& host, uint16_t port) {
    return bs::net::EnetTransport::Connect(host, port);
}

// Headless, a faster clock means more frames of the usual length rather than longer
// frames, so that players that act once a frame (the bots) play as they would at 1x.
int FramesPerTick(const ClientOptions& o) {
    return o.headless ? std::max(1, static_cast<int>(std::lround(o.timeScale))) : 1;
}

std::unique_ptr<bs::Context> NewContext(const ClientOptions& o, const std::string& name,
                                        std::unique_ptr<bs::net::Transport> transport, uint64_t seed) {
    bs::ClientSetup setup;
    setup.name = name;
    setup.assetsDir = o.assets;
    setup.seed = seed;
    setup.transport = std::move(transport);
    setup.gameVersion = kGameVersion;
    auto ctx = bs::MakeClient(std::move(setup));
    ctx->time().SetTimeScale(o.timeScale / static_cast<float>(FramesPerTick(o)));
    ctx->screen().width = o.width;
    ctx->screen().height = o.height;
    ctx->screen().safeArea = o.safeArea;
    return ctx;
}

bool AttachDisplay(bs::Context& ctx, const ClientOptions& o) {
    if (o.headless) {
        // A picture to take at the end: what only a screen shows (rain, snow) is made all along,
        // on an offscreen context that draws nothing until then.
        if (!o.screenshot.empty()) {
            bs::render::RenderOptions offscreen;
            offscreen.mode = bs::render::RenderMode::Offscreen;
            offscreen.drawEveryFrame = false;
            bs::render::CreateRenderSystem(ctx, offscreen);
        }
        bs::audio::CreateAudioSystem(ctx, false);
        return false;
    }
    bs::render::RenderOptions ro;
    ro.window.width = o.width;
    ro.window.height = o.height;
    if (!bs::render::CreateRenderSystem(ctx, ro)) {
        ctx.log().Warn("no display could be opened; running headless");
        bs::audio::CreateAudioSystem(ctx, false);
        return false;
    }
    bs::audio::CreateAudioSystem(ctx, true);
    return true;
}

// The player's client shows advertisements; companion bots do not.
void AttachAds(bs::Context& ctx, const ClientOptions& o) {
    bs::ads::AdsSettings& settings = bs::ads::Settings(ctx);
    if (o.adsKey) settings.applicationKey = *o.adsKey;
    settings.testMode = o.adsTest;
    if (!bs::ads::FillPlan::Parse(o.adsFill, settings.fill))
        ctx.log().Warn("--ads-fill not understood; always");
    bs::ads::CreateLocalAdService(ctx);
}

// The scenes a player sees before entering a room.
bool BeforeAnyRoom(const std::string& scene) {
    return scene == "Terms" || scene == "Logo" || scene == "LoadingTest" || scene == "MainMenu";
}

// A scene on its own plays in the network's offline room, where this client is the host; the
// scenes before any room run outside one, as they do for a player.
void EnterOfflineRoom(bs::Context& ctx, int mode, const std::string& scene) {
    if (BeforeAnyRoom(scene)) return;
    bs::net::RoomOptions options;
    options.maxPlayers = 4;
    options.properties.Set(GameResources::Keys::KEY_GAME_MODE, mode);
    bs::net::Network::Of(ctx)->CreateRoom("offline", options);
}

int Screenshot(const ClientOptions& o) {
    auto ctx = NewContext(o, "screenshot", nullptr, o.seed ? o.seed : 1);
    AttachAds(*ctx, o);
    const std::string scene = o.scene.empty() ? "Gameplay" : o.scene;
    EnterOfflineRoom(*ctx, ModeIndex(o.mode), scene);
    if (!ctx->LoadSceneNow(scene)) return 1;
    ctx->RunFor(0.5, kFrame);  // layout, first animations
    return bs::render::SaveScreenshot(*ctx, o.screenshot, o.width, o.height) ? 0 : 1;
}

int RunSceneAlone(const ClientOptions& o) {
    auto ctx = NewContext(o, "brickstorm", nullptr, o.seed);
    AttachDisplay(*ctx, o);
    AttachAds(*ctx, o);
    EnterOfflineRoom(*ctx, ModeIndex(o.mode), o.scene);
    if (!ctx->LoadSceneNow(o.scene)) return 1;
    ctx->log().Info("scene \"" + o.scene + "\" running" + (o.headless ? " headless" : ""));
    if (o.headless && o.seconds > 0) {
        ctx->RunFor(o.seconds, kFrame);  // virtual clock: as fast as the CPU allows
    } else {
        auto next = std::chrono::steady_clock::now();
        while (!ctx->QuitRequested() && (o.seconds <= 0 || ctx->time().Now() < o.seconds)) {
            ctx->Frame(kFrame);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    ctx->log().Info("stopped after " + std::to_string(ctx->time().Now()) + " s of game time");
    // A scene played for a while and then pictured (the README pictures are made so).
    if (!o.screenshot.empty())
        return bs::render::SaveScreenshot(*ctx, o.screenshot, o.width, o.height) ? 0 : 1;
    return 0;
}

fs::path BotProfile(const ClientOptions& o, int index) {
    if (!o.botProfiles.empty()) return fs::path(o.botProfiles) / ("bot" + std::to_string(index));
    return fs::temp_directory_path() /
           ("brickstorm-bot-" + std::to_string(getpid()) + "-" + std::to_string(index));
}

// Links open in the system browser, started without a shell so a link is never read as a command.
bool OpenInBrowser(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    return posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0;
}

// The player's view turned to a heading and pitch, as a finger on the look area would.
void TurnTheView(bs::Context& ctx, const std::array<float, 2>& look) {
    CameraController* view = CameraController::staticReference(ctx).Get();
    if (!view) {
        ctx.log().Warn("--look: there is no player view to turn");
        return;
    }
    view->currentRotation.y = look[0];
    view->verticalLookCamera = look[1];
}

void ConfigureApplication(bs::Context& ctx, const ClientOptions& o, bool windowed) {
    bs::Application& app = bs::Application::Of(ctx);
    app.version = kGameVersion;
    // A desktop window stays a window; a player switches it with the window manager.
    app.fullScreenAllowed = false;
    if (o.storagePermission == "ask") app.permissionPolicy = bs::PermissionPolicy::GrantedOnRequest;
    if (o.storagePermission == "refused") app.permissionPolicy = bs::PermissionPolicy::Refused;
    if (windowed) app.openUrl = OpenInBrowser;
    app.safeArea = o.safeAreaSource;
    // Every change of the profile is committed to disk as it is made; the system may now stop the
    // process at any moment without losing one.
    app.enteringBackground = [&ctx] {
        if (LocalProfile::Store(ctx)) ctx.log().Info("profile: on disk");
    };
    if (app.safeArea) ctx.screen().safeArea = app.safeArea();
    ctx.OnSceneLoaded([&ctx](const std::string& scene) { ctx.log().Info("scene: " + scene); });
}

// The companion bots of this process: real clients of their own that join the player's room.
class Companions {
public:
    Companions(const ClientOptions& o, std::string host, uint16_t port)
        : o_(o), host_(std::move(host)), port_(port) {}
    ~Companions() { Clear(); }

    // The level the bots sent from now on play at (-1: each drawn).
    std::function<int()> skill;

    void Add(const std::string& room, int count) {
        room_ = room;
        const int mode = ModeIndex(o_.mode);
        for (int n = 0; n < count; ++n) {
            const int i = FreeIndex();
            auto bot =
                NewContext(o_, "bot" + std::to_string(i), ConnectTo(host_, port_), o_.seed ? o_.seed + i : 0);
            bs::audio::CreateAudioSystem(*bot, false);
            BotInput::Attach(*bot, skill ? skill() : -1);
            LocalProfile::Start(*bot, BotProfile(o_, i), "Bot " + std::to_string(i));
            bots_.push_back({i, std::make_unique<MatchClient>(std::move(bot), room, mode)});
            bots_.back().client->Net().ConnectUsingSettings();
        }
    }
    // Bots keep a player company only in the player's room: once the player is elsewhere they go.
    void FollowPlayer(bs::net::Network& player) {
        if ((bots_.empty() && waiting_ == 0) || (player.InRoom() && player.RoomName() == room_)) return;
        Clear();
    }
    // A bot that gave its place up to a person comes back, one at a time, when a place in the
    // player's room is free again.
    void ReturnToFreePlaces(MatchClient& player) {
        if (waiting_ == 0) return;
        bs::net::Network& net = player.Net();
        if (!net.InRoom() || net.RoomName() != room_) return;
        if (static_cast<int>(net.PlayerList().size()) >= net.RoomMaxPlayers()) return;
        if (std::any_of(bots_.begin(), bots_.end(), [](Bot& b) { return !b.client->Net().InRoom(); }))
            return;  // one on its way in already
        --waiting_;
        player.Ctx().log().Info("a place in room \"" + room_ + "\" is free again; a bot comes back");
        Add(room_, 1);
    }
    void Frame() {
        for (Bot& b : bots_) {
            b.client->Ctx().Frame(kFrame);
            b.client->Watch();
        }
        // A bot whose place a person took stops; it waits for a place to be free again.
        std::erase_if(bots_, [this](Bot& b) {
            if (!b.client->PlaceTaken()) return false;
            Remove(b);
            ++waiting_;
            return true;
        });
    }
    void Clear() {
        for (Bot& b : bots_) Remove(b);
        bots_.clear();
        waiting_ = 0;
    }

private:
    struct Bot {
        int index = 0;
        std::unique_ptr<MatchClient> client;
    };
    // Bots are numbered from 1; one that left frees its number (and nickname) for the next.
    int FreeIndex() const {
        int i = 1;
        while (std::any_of(bots_.begin(), bots_.end(), [i](const Bot& b) { return b.index == i; })) ++i;
        return i;
    }
    void Remove(Bot& b) {
        b.client->Net().Disconnect();
        b.client.reset();
        if (!o_.botProfiles.empty()) return;
        std::error_code ec;
        fs::remove_all(BotProfile(o_, b.index), ec);
    }

    const ClientOptions& o_;
    std::string host_;
    uint16_t port_;
    std::string room_;
    std::vector<Bot> bots_;
    int waiting_ = 0;  // bots that gave their place up, to come back when one is free
};

}  // namespace

int RunClient(const ClientOptions& o) {
    // A screenshot with a length plays the match first, then draws the player's view.
    if (!o.screenshot.empty() && o.seconds <= 0) return Screenshot(o);
    if (!o.scene.empty()) return RunSceneAlone(o);

    std::string host = "127.0.0.1";
    uint16_t port = 0;
    std::unique_ptr<bs::net::EmbeddedServer> embedded;
    if (!o.server.empty()) {
        if (!SplitAddress(o.server, host, port)) {
            std::fprintf(stderr, "brickstorm: --server takes HOST:PORT, for example 127.0.0.1:5055\n");
            return 2;
        }
    } else {
        embedded = std::make_unique<bs::net::EmbeddedServer>(bs::net::GameServerConfig(o.assets));
        std::string error;
        if (!embedded->Start(0, error)) {
            std::fprintf(stderr, "brickstorm: the embedded room server could not start: %s\n", error.c_str());
            return 1;
        }
        port = embedded->Port();
    }

    auto playerCtx = NewContext(o, o.bot ? "bot" : "brickstorm", ConnectTo(host, port), o.seed);
    const bool windowed = AttachDisplay(*playerCtx, o);
    // With a window and no room to go to, the player takes the way in: terms, logo, loading, menu.
    const bool menu = windowed && o.room.empty() && !o.bot;
    ConfigureApplication(*playerCtx, o, windowed);
    if (o.bot)
        BotInput::Attach(*playerCtx);
    else
        AttachAds(*playerCtx, o);
    LocalProfile::Start(*playerCtx, o.profile.empty() ? bs::store::DefaultProfileDir() : fs::path(o.profile),
                        o.nickname);
    playerCtx->log().Info(std::string("room server ") + host + ":" + std::to_string(port) +
                          (embedded ? " (embedded)" : "") + (windowed ? "" : ", headless"));

    Companions companions(o, host, port);
    companions.skill = [ctx = playerCtx.get()] { return BotSkillChoice::Stored(*ctx); };
    CompanionBots::Of(*playerCtx).add = [&companions](const std::string& room, int count) {
        companions.Add(room, count);
    };
    MatchClient player(std::move(playerCtx), menu ? "" : (o.room.empty() ? kDefaultRoom : o.room),
                       ModeIndex(o.mode));
    bs::Context& me = player.Ctx();
    if (menu) {
        if (!me.LoadSceneNow(TermsManager::FirstScene(me))) return 1;
    } else {
        player.Net().ConnectUsingSettings();
        if (o.bots > 0) companions.Add(player.Room(), o.bots);
    }

    // Disasters ended, as every player sees them: the survivors' dialog, or in Protector the
    // banner that says whether the cube held.
    int stagesEnded = 0;
    double lastEnd = 0;
    const std::string held = std::string("banner: ") + GMProtection::kCubeHeld;
    const std::string lost = std::string("banner: ") + GMProtection::kCubeLost;
    me.log().AddListener([&](bs::LogLevel, const std::string& line) {
        if (line.rfind("dialog: Survivors / ", 0) != 0 && line != held && line != lost) return;
        ++stagesEnded;
        lastEnd = me.time().Now();
    });
    auto next = std::chrono::steady_clock::now();
    // In the menu a lost connection is the menu's to mend; a direct join ends with it.
    // A bot whose place a person took is done, unless the room's server is this very process.
    auto placeGone = [&] { return player.PlaceTaken() && !embedded; };
    while (!me.QuitRequested() && (menu || !player.GaveUp()) && !placeGone()) {
        if (o.seconds > 0 && me.time().Now() >= o.seconds) break;
        // The view turns a second before the picture, time enough for the camera to follow.
        if (!o.screenshot.empty() && o.look && o.seconds > 0 && me.time().Now() >= o.seconds - kLookSettle)
            TurnTheView(me, *o.look);
        if (o.stages > 0 && stagesEnded >= o.stages && me.time().Now() >= lastEnd + kRewardSeconds) break;
        for (int f = 0; f < FramesPerTick(o); ++f) {
            if (embedded) embedded->Service(0, me.time().Now());
            me.Frame(kFrame);
            player.Watch();
            if (menu) companions.FollowPlayer(player.Net());
            companions.ReturnToFreePlaces(player);
            companions.Frame();
        }
        if (embedded) embedded->Service(0, me.time().Now());
        const int fps = bs::Application::Of(me).targetFrameRate;
        next += std::chrono::microseconds(1000000 / (fps > 0 ? fps : 60));
        std::this_thread::sleep_until(next);
    }
    me.log().Info("stopped after " + std::to_string(me.time().Now()) + " s of game time");
    int result = 0;
    if (!o.screenshot.empty() && o.hideDialogs) {
        // The picture shows the match, not the announcements nobody confirmed.
        Dialog::DestroyOpenedDialogs(me);
        me.Frame(kFrame);
    }
    if (!o.screenshot.empty() && !bs::render::SaveScreenshot(me, o.screenshot, o.width, o.height)) result = 1;
    player.Net().Disconnect();
    companions.Clear();
    if (embedded) embedded->Service(10, me.time().Now());
    return result;
}
