/*
 * Drives the rounds of the prop hunt from the master client. The waiting panel, or its timeout,
 * leads to StartCountdown, which turns about half the players into props; when the countdown ends,
 * StartMode opens the door and releases the others as hunters. HuntTick then runs the clock
 * towards a win for the props while WinCheck drops caught props until the hunters win. The first
 * of the two to get there calls Finish, and NextRound clears the state and brings the panel back.
 * started_ bars a second start, finished_ a second result.
 */
#include "modes/MPropHunter.h"

#include <algorithm>
#include <cmath>

#include "core/DisasterManager.h"
#include "core/GameResources.h"
#include "core/ModeManager.h"
#include "core/MultiTag.h"
#include "core/OwnedInterval.h"
#include "core/RPCs_NorrinBehaviour.h"
#include "modes/MPropController.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

namespace Norrin::GameModes {

BS_COMPONENT_NAMED(MPropHunter, "MPropHunter", [](bs::TypeBuilder<MPropHunter>& t) {
    t.Field("propsSpawn", &MPropHunter::propsSpawn)
        .Field("hunterSpawn", &MPropHunter::hunterSpawn)
        .Field("hunterBlockDoor", &MPropHunter::hunterBlockDoor)
        .Field("modeDuration", &MPropHunter::modeDuration)
        .Field("arena", &MPropHunter::arena)
        .Field("waitingMessage", &MPropHunter::waitingMessage)
        .Method("StartCountdown", &MPropHunter::StartCountdown);
});

using bs::net::Player;
using bs::net::Target;

namespace {
bool InRoom(const std::vector<Player>& room, int actor) {
    return std::any_of(room.begin(), room.end(), [&](const Player& p) { return p.actor == actor; });
}

// A character of that player is in this scene: its client has loaded the match, so a spawn
// sent to it now is not undone by its own first spawn in the waiting area.
bool HasCharacter(bs::Context& ctx, int actor) {
    for (PlayerStatus* status : ctx.FindObjectsOfType<PlayerStatus>()) {
        const auto* id = status->object().GetComponent<bs::net::NetworkIdentity>();
        const auto* tags = status->object().GetComponent<MultiTag>();
        // Prop bodies can carry a PlayerStatus as well, so those with the prop tag are left out;
        // what counts is an ordinary character.
        if (id && id->OwnerActorNr() == actor && !(tags && tags->Contains(MPropController::TAG_PROP_PLAYER)))
            return true;
    }
    return false;
}
}  // namespace

bool MPropHunter::IsModeActive() const {
    auto* net = Net();
    if (!net || !net->InRoom()) return false;
    const bs::proto::Value* mode = net->RoomProperties().Find(GameResources::Keys::KEY_GAME_MODE);
    // A mode stored as anything but an int32 reads as no mode, so the hunt stays off.
    const int32_t* index = mode ? mode->Get<int32_t>() : nullptr;
    return index && *index == GameResources::Game::PropHunt;
}

void MPropHunter::OnStart() {
    NorrinBehaviour::OnStart();
    // The shared door call opens the door of this scene's hunters' room.
    auto* rpcs = Ctx().FindObjectOfType<RPCs_NorrinBehaviour>();
    // A door already assigned is kept.
    if (rpcs && !rpcs->hunterDoor) rpcs->hunterDoor = hunterBlockDoor;
    if (!IsModeActive()) return;
    if (bs::GameObject* parts = arena.Get()) parts->SetActive(true);
    if (bs::Text* text = waitingMessage.Get()) text->text = WAITING_MESSAGE;
}

void MPropHunter::PrepareForNewMatch() {
    if (!N_IsMaster() || started_) return;
    StartRoutine(ShowWaitingPanelAgain(kAutoStartSeconds));
}

bs::Routine MPropHunter::ShowWaitingPanelAgain(float autoStartSeconds) {
    // The driver puts its waiting panel away around the hand-over; in this mode the
    // master keeps it, to start the hunt once everyone is in, or lets it start by itself.
    const int round = roundsOver_;
    co_await bs::Wait(kPanelBackDelay);
    if (started_) co_return;
    DisasterManager* driver = DisasterManager::GetDisasterManager(Ctx());
    bs::GameObject* dialog = driver ? driver->waitingDialog.Get() : nullptr;
    bs::GameObject* background = driver ? driver->waitingDialogBackground.Get() : nullptr;
    if (dialog) dialog->SetActive(true);
    if (background) background->SetActive(true);
    // After a round the panel itself was put away by its button: bring it back too.
    ModeManager* hud = N_GetModeManager();
    if (bs::GameObject* panel = hud ? hud->waitingPlayersPanel.Get() : nullptr) panel->SetActive(true);
    // The panel delay has already passed and is taken off, so the whole wait comes to
    // autoStartSeconds.
    co_await bs::Wait(autoStartSeconds - kPanelBackDelay);
    auto* net = Net();
    // The round number catches a routine left over from an earlier round: once that round is over
    // started_ is false again, and without the comparison the old timer would cut the new wait
    // short. With fewer than two players the hunt does not start by itself.
    if (started_ || round != roundsOver_ || !net || net->PlayerList().size() < 2) co_return;
    Ctx().log().Info("prop hunt: nobody pressed OK; the hunt starts by itself");
    if (dialog) dialog->SetActive(false);
    if (background) background->SetActive(false);
    if (hud)
        hud->HideWaitingPanel();
    else
        StartCountdown();
}

void MPropHunter::StartCountdown() {
    if (!N_IsMaster() || !IsModeActive() || started_) return;
    started_ = true;
    seconds = kCountdownSeconds;
    auto* net = Net();
    players = net ? net->PlayerList() : std::vector<Player>{};
    const int n = static_cast<int>(players.size());
    // Five players give 2 props and 3 hunters, four give 2 and 2. A lone player becomes a prop,
    // because 1 / 2 is 0 and a hunt without props would be won by the hunters at the first check.
    half = n == 1 ? 1 : n / 2;
    for (int i = 0; i < half && !players.empty(); ++i) {
        const auto drawn = static_cast<size_t>(N_RandomInteger(0, static_cast<int>(players.size())));
        const Player player = players[drawn];
        N_SpawnAsProp(player);
        N_ShowTopAlert("You are a Prop", player);
        propPlayers.push_back(player);
        // Taking the drawn player out keeps a second draw from picking the same one; those left
        // over are not the hunters' list, which StartMode builds from the room as it is then.
        players.erase(players.begin() + static_cast<long>(drawn));
    }
    timer = StartOwnedInterval(*this, &MPropHunter::CountdownTick, 1.0f);
}

void MPropHunter::CountdownTick() {
    seconds--;
    N_SetTimeText(0, seconds, Target::All);
    if (seconds > 0) return;
    // StartMode puts the hunt's interval into timer, so the countdown's handle is saved first.
    // Stopping timer afterwards would end the hunt's clock and leave the countdown ticking, which
    // would call StartMode again.
    const bs::Ref<Timers::Interval> countdown = timer;
    StartMode();
    if (Timers::Interval* i = countdown.Get()) {
        i->StopTick();
        Ctx().Destroy(&i->object());
    }
}

void MPropHunter::StartMode() {
    // False opens the door and true closes it, as NextRound does.
    N_SetHunterDoor(false, Target::All);
    // Every player who is no prop hunts, each drawn once, in a random order.
    auto* net = Net();
    const std::vector<Player> room = net ? net->PlayerList() : std::vector<Player>{};
    // Who joined during the countdown hunts too; one still loading is let out once it is in.
    std::vector<Player> draw;
    for (const Player& p : room)
        if (!InRoom(propPlayers, p.actor) && HasCharacter(Ctx(), p.actor)) draw.push_back(p);
    if (!hunterSpawn) Ctx().log().Warn("MPropHunter: no hunter spawn; hunters start where they are");
    while (!draw.empty()) {
        const auto drawn = static_cast<size_t>(N_RandomInteger(0, static_cast<int>(draw.size())));
        const Player hunter = draw[drawn];
        draw.erase(draw.begin() + static_cast<long>(drawn));
        ReleaseHunter(hunter);
    }
    // The hunt's clock runs from modeDuration down to 00:00, never below.
    const int total = std::max(1, static_cast<int>(std::lround(modeDuration)));
    // Seconds run from 60 down to 1 here instead of 59 to 0, because HuntTick subtracts before it
    // shows. For 90 s this gives 1 and 30: the first tick shows 01:29, the 30th 01:00, and the
    // 90th 00:00. For 120 s it gives 1 and 60, not 2 and 0.
    minutes = (total - 1) / 60;
    seconds = (total - 1) % 60 + 1;
    timer = StartOwnedInterval(*this, &MPropHunter::HuntTick, 1.0f);
    // The check has its own interval, so its period can change without touching the clock.
    checkTimer = StartOwnedInterval(*this, &MPropHunter::WinCheck, kCheckPeriod);
}

void MPropHunter::ReleaseHunter(const Player& hunter) {
    N_ShowTopAlert("You are a Hunter", hunter);
    if (bs::GameObject* spawn = hunterSpawn.Get()) {
        const glm::vec3 p = spawn->transform().Position();
        N_SpawnAsPlayer({p.x, p.y, p.z}, hunter);
    }
    // Recorded even without a spawn point; otherwise ReleaseNewHunters would find the player in
    // neither list and release it again at each check.
    hunterPlayers.push_back(hunter);
}

// Whoever is in neither list and has an ordinary character becomes a hunter; one without is passed
// over and looked at again at the next check. This covers late joiners and also a caught prop,
// which PrunePropPlayers has taken off the list, once it has such a character.
void MPropHunter::ReleaseNewHunters() {
    auto* net = Net();
    if (!net) return;
    for (const Player& p : net->PlayerList()) {
        if (InRoom(propPlayers, p.actor) || InRoom(hunterPlayers, p.actor)) continue;
        if (!HasCharacter(Ctx(), p.actor)) continue;
        Ctx().log().Info("prop hunt: " + p.nickname.value_or("a player") + " joins the hunt");
        // The door opened before this player came in: it is open for it too.
        N_SetHunterDoor(false, p);
        ReleaseHunter(p);
    }
}

void MPropHunter::HuntTick() {
    if (finished_) return;
    seconds--;
    N_SetTimeText(minutes, seconds, Target::All);
    if (seconds > 0) return;
    // Reached with seconds at 0, so minute 0 means 00:00 has just been shown and the props have
    // lasted the whole hunt.
    if (minutes <= 0) return PropPlayersWon();
    minutes--;
    // The tick after 01:00 shows 00:59, so no second is skipped or shown twice.
    seconds = 60;
}

// A prop is out when its player has left the room or no longer owns a tagged body. MPropController
// removes a dead body after 2 s, so a catch counts from then, not from the shot. Without a network
// the list stays as it is.
void MPropHunter::PrunePropPlayers() {
    auto* net = Net();
    if (!net) return;
    const std::vector<Player> room = net->PlayerList();
    std::vector<int> withBody;
    for (MultiTag* tags : MultiTag::FindMultiTagsContainingTag(Ctx(), MPropController::TAG_PROP_PLAYER))
        if (auto* id = tags->object().GetComponent<bs::net::NetworkIdentity>())
            withBody.push_back(id->OwnerActorNr());
    std::erase_if(propPlayers, [&](const Player& p) {
        const bool out = !InRoom(room, p.actor) ||
                         std::find(withBody.begin(), withBody.end(), p.actor) == withBody.end();
        if (out) Ctx().log().Info("prop hunt: " + p.nickname.value_or("a player") + " is no prop any more");
        return out;
    });
}

void MPropHunter::WinCheck() {
    if (finished_) return;
    // Pruning comes first so that the last catch ends the round in this same check, before
    // newcomers are released into a hunt that is over.
    PrunePropPlayers();
    if (propPlayers.empty()) return HunterPlayersWon();
    ReleaseNewHunters();
}

void MPropHunter::Finish(const char* banner) {
    if (finished_) return;
    // Set before the banner and the routine, so a clock and a check that finish together give one
    // result and one NextRound.
    finished_ = true;
    if (Timers::Interval* t = timer.Get()) t->timeRun = false;
    if (Timers::Interval* c = checkTimer.Get()) c->timeRun = false;
    N_ShowTopAlert(banner, Target::All);
    StartRoutine(NextRound());
}

bs::Routine MPropHunter::NextRound() {
    // started_ stays true during this wait, so StartCountdown refuses to begin a new hunt while
    // the result is showing.
    co_await bs::Wait(kRoundOverSeconds);
    Timers::Interval::Stop(timer);
    Timers::Interval::Stop(checkTimer);
    // Everyone back to the waiting area as a person, the hunters' room closed again.
    N_SetHunterDoor(true, Target::All);
    const PlayerController* controller = PlayerController::GetPlayerController(Ctx());
    if (const bs::GameObject* area = controller ? controller->waitArea.Get() : nullptr) {
        const glm::vec3 p = area->transform().Position();
        N_SpawnAsPlayer({p.x, p.y, p.z}, Target::All);
    } else {
        Ctx().log().Warn("MPropHunter: no waiting area to bring the players back to");
    }
    // StartCountdown and ReleaseHunter append to these lists, so names left in them would count as
    // props or hunters of the next round.
    propPlayers.clear();
    hunterPlayers.clear();
    players.clear();
    half = 0;
    started_ = false;
    finished_ = false;
    // Raised before the panel routine starts, because that routine copies the number to recognise
    // its own round.
    ++roundsOver_;
    N_ShowTopAlert(NEXT_ROUND_BANNER, Target::All);
    StartRoutine(ShowWaitingPanelAgain(kNextRoundSeconds));
}

void MPropHunter::PropPlayersWon() {
    Finish("Props Won");
}

void MPropHunter::HunterPlayersWon() {
    Finish("Hunters Won");
}

}  // namespace Norrin::GameModes
