#pragma once
// The prop hunt's master-client controller: it turns part of the room into
// props, lets the others out of the hunters' room after a countdown as
// hunters, and announces who won. It acts only in a room of the prop hunt
// mode, once per scene; the disaster driver hands the match over to it.
//
// A prop is out when its player leaves the room or its body is gone (shot
// down); the hunters win when no prop is left, the props when the hunt's
// clock of modeDuration has run out. Hunters are the players who were not
// made props; a player who joins while the hunt runs is let out as a hunter
// at once. A few seconds after the result everyone is back in the waiting
// area and the next round starts from the waiting panel.

#include <vector>

#include "core/HuntCountdown.h"
#include "core/Interval.h"
#include "core/ModeHandOver.h"
#include "core/NorrinBehaviour.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetTypes.h"

namespace bs {
class GameObject;
class Text;
}  // namespace bs

namespace Norrin::GameModes {

class MPropHunter : public NorrinBehaviour, public ModeHandOver, public HuntCountdown {
public:
    static constexpr int kCountdownSeconds = 15;
    static constexpr float kCheckPeriod = 0.5f;
    static constexpr float kPanelBackDelay = 0.1f;
    // From the second player on, the hunt starts by itself this long after the hand-over.
    static constexpr float kAutoStartSeconds = 30.0f;
    // After a result: how long it stays on screen, and how soon the next hunt starts by itself.
    static constexpr float kRoundOverSeconds = 5.0f;
    static constexpr float kNextRoundSeconds = 15.0f;
    static constexpr const char* NEXT_ROUND_BANNER = "Next hunt in 15 seconds";

    bs::Ref<bs::GameObject> propsSpawn;
    bs::Ref<bs::GameObject> hunterSpawn;
    bs::Ref<bs::GameObject> hunterBlockDoor;
    float modeDuration = 180;  // seconds of the hunt
    bs::Ref<Timers::Interval> timer;
    bs::Ref<Timers::Interval> checkTimer;
    int minutes = 3;
    int seconds = 60;
    std::vector<bs::net::Player> propPlayers;
    std::vector<bs::net::Player> hunterPlayers;
    std::vector<bs::net::Player> players;
    int half = 0;
    // Scene parts of this mode only (the hunters' room, the hiding ground), shown in its rooms.
    bs::Ref<bs::GameObject> arena;
    // The waiting panel's text, which tells the master client how the hunt starts.
    bs::Ref<bs::Text> waitingMessage;

    static constexpr const char* WAITING_MESSAGE =
        "Press OK when everyone is here. With two players or more the hunt starts by itself after 30 "
        "seconds.";

    bool IsModeActive() const override;
    // The driver saw a second player: the master client starts the hunt from the waiting panel, or it
    // starts by itself kAutoStartSeconds later.
    void PrepareForNewMatch() override;
    void EndMatch() override {}

    void StartCountdown() override;
    void StartMode();
    void PropPlayersWon();
    void HunterPlayersWon();

    bool Started() const { return started_; }
    bool Finished() const { return finished_; }
    // Rounds played to their end in this scene.
    int RoundsOver() const { return roundsOver_; }

    void OnStart() override;

private:
    bs::Routine ShowWaitingPanelAgain(float autoStartSeconds);
    bs::Routine NextRound();
    // Players of the room in neither list whose character has come in: they hunt from now on.
    void ReleaseNewHunters();
    void ReleaseHunter(const bs::net::Player& hunter);
    void CountdownTick();
    void HuntTick();
    void WinCheck();
    // Drops the props whose player left or whose body is gone.
    void PrunePropPlayers();
    void Finish(const char* banner);

    bool started_ = false;
    bool finished_ = false;
    int roundsOver_ = 0;
};

}  // namespace Norrin::GameModes
