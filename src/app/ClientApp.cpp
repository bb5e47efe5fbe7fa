#include "app/ClientApp.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "core/DisasterBehaviour.h"
#include "core/GameResources.h"
#include "economy/LocalProfile.h"
#include "economy/SharedPrefsManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/client/ClientSystems.h"
#include "platform/net/EmbeddedServer.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/RoomClient.h"
#include "platform/net/ServerSession.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/ProfileFiles.h"
#include "player/BotInput.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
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
    }
    ~MatchClient() override {
        if (auto* n = bs::net::Network::Of(*ctx_)) n->RemoveCallbacks(this);
    }

    bs::Context& Ctx() { return *ctx_; }
    bs::net::Network& Net() { return *bs::net::Network::Of(*ctx_); }

    void OnConnectedToMaster() override {
        ctx_->log().Info("connected; joining room \"" + room_ + "\"");
        bs::net::RoomOptions options;
        options.maxPlayers = 4;
        options.customRoomProperties[GameResources::Keys::KEY_GAME_MODE] = mode_;
        options.customRoomPropertiesForLobby = {GameResources::Keys::KEY_GAME_MODE};
        Net().JoinOrCreateRoom(room_, options);
    }
    void OnJoinedRoom() override {
        ctx_->log().Info("joined room \"" + Net().RoomName() + "\" as player " +
                         std::to_string(Net().LocalActorNumber()) + (Net().IsMasterClient() ? " (host)" : ""));
        Net().LoadLevel("Gameplay");
    }
    void OnJoinRoomFailed(const std::string& reason) override { Failed("join", reason); }
    void OnCreateRoomFailed(const std::string& reason) override { Failed("create", reason); }
    void OnLeftRoom() override { ctx_->log().Info("left the room"); }
    void OnDisconnected(const std::string& cause) override {
        ctx_->log().Warn("disconnected from the room server: " + cause);
        disconnected_ = true;
    }

    // Writes each change of stage to the log, so a match can be followed there.
    void Watch() {
        int stage = DisasterBehaviour::stage(*ctx_);
        if (stage != lastStage_) {
            lastStage_ = stage;
            ctx_->log().Info("stage: " + std::to_string(stage));
        }
    }
    bool Disconnected() const { return disconnected_; }

private:
    void Failed(const char* what, const std::string& reason) {
        ctx_->log().Warn(std::string("could not ") + what + " room \"" + room_ + "\": " + reason);
    }

    std::unique_ptr<bs::Context> ctx_;
    std::string room_;
    int mode_;
    int lastStage_ = 0;
    bool disconnected_ = false;
};

std::unique_ptr<bs::net::Session> ConnectTo(const std::string& host, uint16_t port) {
    auto transport = bs::net::EnetTransport::Connect(host, port);
    return std::make_unique<bs::net::ServerSession>(std::make_unique<bs::net::RoomClient>(std::move(transport)));
}

std::unique_ptr<bs::Context> NewContext(const ClientOptions& o, const std::string& name,
                                        std::unique_ptr<bs::net::Session> session, uint64_t seed) {
    bs::ClientSetup setup;
    setup.name = name;
    setup.assetsDir = o.assets;
    setup.seed = seed;
    setup.session = std::move(session);
    setup.gameVersion = kGameVersion;
    auto ctx = bs::MakeClient(std::move(setup));
    ctx->time().SetTimeScale(o.timeScale);
    ctx->screen().width = o.width;
    ctx->screen().height = o.height;
    return ctx;
}

void OpenProfile(bs::Context& ctx, const fs::path& folder, const std::string& nickname) {
    LocalProfile::Start(ctx, folder);
    if (!nickname.empty()) {
        SharedPrefsManager::Nickname(ctx, nickname);
        bs::net::Network::Of(ctx)->SetNickName(nickname);
    }
}

bool AttachDisplay(bs::Context& ctx, const ClientOptions& o) {
    if (o.headless) {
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

// A scene on its own plays in the network's offline room, where this client is the host.
void EnterOfflineRoom(bs::Context& ctx, int mode) {
    bs::net::RoomOptions options;
    options.customRoomProperties[GameResources::Keys::KEY_GAME_MODE] = mode;
    bs::net::Network::Of(ctx)->CreateRoom("offline", options);
}

int Screenshot(const ClientOptions& o) {
    auto ctx = NewContext(o, "screenshot", nullptr, o.seed ? o.seed : 1);
    EnterOfflineRoom(*ctx, ModeIndex(o.mode));
    const std::string scene = o.scene.empty() ? "Gameplay" : o.scene;
    if (!ctx->LoadSceneNow(scene)) return 1;
    ctx->RunFor(0.5, kFrame);  // layout, first animations
    return bs::render::SaveScreenshot(*ctx, o.screenshot, o.width, o.height) ? 0 : 1;
}

int RunSceneAlone(const ClientOptions& o) {
    auto ctx = NewContext(o, "brickstorm", nullptr, o.seed);
    AttachDisplay(*ctx, o);
    EnterOfflineRoom(*ctx, ModeIndex(o.mode));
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
    return 0;
}

fs::path BotProfile(int index) {
    return fs::temp_directory_path() / ("brickstorm-bot-" + std::to_string(getpid()) + "-" + std::to_string(index));
}

}  // namespace

int RunClient(const ClientOptions& o) {
    // A screenshot with a length plays the match that long first, then draws the player's view.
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
        embedded = std::make_unique<bs::net::EmbeddedServer>();
        std::string error;
        if (!embedded->Start(0, error)) {
            std::fprintf(stderr, "brickstorm: the embedded room server could not start: %s\n", error.c_str());
            return 1;
        }
        port = embedded->Port();
    }

    const int mode = ModeIndex(o.mode);
    std::vector<std::unique_ptr<MatchClient>> clients;
    auto player = NewContext(o, o.bot ? "bot" : "brickstorm", ConnectTo(host, port), o.seed);
    bool windowed = AttachDisplay(*player, o);
    if (o.bot) BotInput::Attach(*player);
    OpenProfile(*player, o.profile.empty() ? bs::store::DefaultProfileDir() : fs::path(o.profile), o.nickname);
    player->log().Info(std::string("room server ") + host + ":" + std::to_string(port) +
                       (embedded ? " (embedded)" : "") + (windowed ? "" : ", headless"));
    clients.push_back(std::make_unique<MatchClient>(std::move(player), o.room, mode));
    for (int i = 1; i <= o.bots; ++i) {
        auto bot = NewContext(o, "bot" + std::to_string(i), ConnectTo(host, port), o.seed ? o.seed + i : 0);
        bs::audio::CreateAudioSystem(*bot, false);
        BotInput::Attach(*bot);
        OpenProfile(*bot, BotProfile(i), "Bot " + std::to_string(i));
        clients.push_back(std::make_unique<MatchClient>(std::move(bot), o.room, mode));
    }
    for (auto& c : clients) c->Net().ConnectUsingSettings();

    MatchClient& me = *clients.front();
    auto next = std::chrono::steady_clock::now();
    while (!me.Ctx().QuitRequested() && !me.Disconnected()) {
        if (o.seconds > 0 && me.Ctx().time().Now() >= o.seconds) break;
        if (embedded) embedded->Service();
        for (auto& c : clients) {
            c->Ctx().Frame(kFrame);
            c->Watch();
        }
        if (embedded) embedded->Service();
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    me.Ctx().log().Info("stopped after " + std::to_string(me.Ctx().time().Now()) + " s of game time");
    int result = 0;
    if (!o.screenshot.empty() && !bs::render::SaveScreenshot(me.Ctx(), o.screenshot, o.width, o.height)) result = 1;
    for (auto& c : clients) c->Net().Disconnect();
    if (embedded) embedded->Service(10);
    clients.clear();
    for (int i = 1; i <= o.bots; ++i) {
        std::error_code ec;
        fs::remove_all(BotProfile(i), ec);
    }
    return result;
}
