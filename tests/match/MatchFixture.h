#pragma once
// Clients of a match for the scenario tests, stepped by the virtual clock: a
// view of one client's match (driver, clock text, stage text, dialogs), an
// offline client that plays alone, and the parts every test scene needs.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/DisasterManager.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkCallbacks.h"

struct Alert {
    std::string title;
    std::string message;
    bool operator==(const Alert&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Alert& a);

// Adds what the loaded scene lacks of a match (the HUD, the match components)
// and puts a test disaster in place of every disaster of the pool.
void CompleteMatchScene(bs::Context& ctx);

// Loads the gameplay scene once the room is joined, as the room connection does;
// the room's further calls wait until the scene is there.
struct LoadOnJoin : bs::net::NetworkCallbacks {
    explicit LoadOnJoin(bs::net::Network& n) : net(n) {}
    void OnJoinedRoom() override { net.LoadLevel("Gameplay"); }
    bs::net::Network& net;
};

// What one client's match shows. Make it before the client runs: it reads the log.
class MatchView {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    explicit MatchView(bs::Context& ctx);
    MatchView(const MatchView&) = delete;
    MatchView& operator=(const MatchView&) = delete;
    virtual ~MatchView() = default;

    bs::Context& ctx() { return *ctx_; }
    bs::net::Network& net() { return *bs::net::Network::Of(*ctx_); }
    DisasterManager& Manager();
    std::string TimeText();
    std::string StageText();
    // The dialogs open now, oldest first.
    std::vector<Alert> OpenDialogs();
    // Presses okay on the dialog showing now, as the player would; false when none is showing.
    bool ConfirmDialog();
    bool Shown(const char* path);

    // Every dialog opened and every banner text shown so far, in order (line
    // breaks written as "\\n"), read from the client's log.
    std::vector<Alert> dialogsShown;
    std::vector<std::string> bannersShown;
    // Log lines at warning level or above.
    std::vector<std::string> warnings;

protected:
    void Attach(bs::Context& ctx);
    MatchView() = default;

private:
    bs::Context* ctx_ = nullptr;
};

// One client alone in the offline room, with a scene of its own.
class MatchClient : public MatchView {
public:
    MatchClient(const std::string& name, uint64_t seed);
    ~MatchClient() override;

    // The offline room with that game mode, then the scene.
    void OpenOffline(const std::string& nickname, int gameMode);
    // A fresh profile of its own, removed with the client.
    void OpenProfile();

private:
    std::unique_ptr<bs::Context> owned_;
    std::string profileDir_;
};

// The clock texts a client showed while frames ran, with the game time of each change.
struct Recorded {
    std::vector<std::string> times;
    std::vector<double> timeStamps;
};

// Runs step() until seconds of game time have passed on the first watched
// client, or until until() holds, recording the clock of every watched client.
std::vector<Recorded> Record(const std::vector<MatchView*>& watched, double seconds,
                             const std::function<void()>& step, const std::function<bool()>& until = nullptr);
// The same for one offline client stepping itself.
Recorded RunAlone(MatchClient& client, double seconds, const std::function<bool()>& until = nullptr);
