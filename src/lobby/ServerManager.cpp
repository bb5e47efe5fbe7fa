/*
 * Runs the menu's connection and room entry: it connects, joins the lobby, sends create and join
 * requests, and loads the gameplay scene once a room is entered. The outcomes of requests are
 * handled in the network callbacks, registered while the component is enabled. OnStart takes over
 * from an earlier manager, connects, and starts a watch that reconnects when the connection is
 * down. A room to be filled with bots is remembered in botsRoom_ until OnJoinedRoom uses it up.
 * Leaving an entered room, or a disconnect, destroys this object and loads kLoadingScene.
 */
#include "lobby/ServerManager.h"

#include "core/Dialog.h"
#include "core/GameResources.h"
#include "lobby/CompanionBots.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "protocol/Names.h"

BS_COMPONENT(ServerManager, [](bs::TypeBuilder<ServerManager>& t) {
    t.Field("levelRequestCode", &ServerManager::levelRequestCode)
        .Field("joinRoomDebugMode", &ServerManager::joinRoomDebugMode)
        .Field("roomNameInput", &ServerManager::roomNameInput)
        .Field("gameModes", &ServerManager::gameModes)
        .Field("loading", &ServerManager::loading)
        .Field("botsSwitch", &ServerManager::botsSwitch)
        .Field("fillWithBots", &ServerManager::fillWithBots)
        .Field("botsMode", &ServerManager::botsMode)
        .Method("SwitchBots", &ServerManager::SwitchBots)
        .Method("CreateRoom", static_cast<void (ServerManager::*)()>(&ServerManager::CreateRoom))
        .Method("RandomRoom", &ServerManager::RandomRoom)
        .Method("JoinRoomFromField", &ServerManager::JoinRoomFromField)
        .Method("JoinRandomRoom", &ServerManager::JoinRandomRoom)
        .Method("PlayWithBots", &ServerManager::PlayWithBots)
        .Method("CreateTestRoom", &ServerManager::CreateTestRoom)
        .Method("GeneratePlayer", &ServerManager::GeneratePlayer);
});

CompanionBots& CompanionBots::Of(bs::Context& ctx) {
    return ctx.Global<CompanionBots>();
}

namespace {

struct ServerManagerStatics {
    bs::Ref<ServerManager> live;
};

constexpr const char* kInvalidRoomName = "You must use a valid name for your room";
constexpr glm::vec4 kSwitchOn{0.2f, 0.62f, 0.33f, 1.0f};
constexpr glm::vec4 kSwitchOff{0.3f, 0.32f, 0.38f, 1.0f};

// Covers the space and the five control characters from tab to carriage return.
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void Inform(bs::Context& ctx, const std::string& message) {
    Dialog::ShowAlert(ctx, "Info", message, [](Dialog&) {});
}

bs::net::RoomOptions MenuRoomOptions(int mode, bool visible) {
    bs::net::RoomOptions options;
    options.maxPlayers = ServerManager::kRoomPlayers;
    options.visible = visible;
    options.properties.Set(GameResources::Keys::KEY_GAME_MODE, mode);
    // The mode is named here as well as set above, because the room list reads it from each room's
    // lobbyProperties.
    options.lobbyKeys = {GameResources::Keys::KEY_GAME_MODE};
    return options;
}

}  // namespace

ServerManager* ServerManager::staticServerManagerReference(bs::Context& ctx) {
    return ctx.Global<ServerManagerStatics>().live.Get();
}

bs::net::Network* ServerManager::Net() const {
    return bs::net::Network::Of(Ctx());
}

void ServerManager::OnEnable() {
    if (auto* net = Net()) net->AddCallbacks(this);
}

void ServerManager::OnDisable() {
    if (auto* net = Net()) net->RemoveCallbacks(this);
}

void ServerManager::OnStart() {
    // An older manager that has entered a room is not destroyed here: its own OnLeftRoom or
    // OnDisconnect does that. The shared reference moves to this one either way.
    ServerManagerStatics& statics = Ctx().Global<ServerManagerStatics>();
    // The menu shown on the way out of a match brings a manager that outlives the loading scene
    // after it. The next menu's own manager takes over from it: two would each answer every room
    // event (loading the match twice, leaving it twice), and one more would gather each round.
    if (ServerManager* older = statics.live.Get(); older && older != this && !older->enteredRoom_)
        Ctx().Destroy(&older->object());
    statics.live = bs::Ref<ServerManager>(this);
    // The drop-down lists the modes of the shared vocabulary, in its order: the index is the room's mode.
    if (bs::Dropdown* modes = gameModes.Get()) {
        modes->ClearOptions();
        modes->AddOptions(std::vector<std::string>(GameResources::Game::GAME_MODES.begin(),
                                                   GameResources::Game::GAME_MODES.end()));
        // The listener holds a Ref and tests it, so a drop-down that outlives this manager does
        // nothing.
        bs::Ref<ServerManager> self(this);
        modes->onValueChanged.AddListener([self](int) {
            if (ServerManager* m = self.Get()) m->ShowBotsChoices();
        });
    }
    ShowBotsChoices();
    bs::Application::SetFullScreen(Ctx());
    ConnectToMaster();
    StartRoutine(CheckConnection());
}

// Called at start and again by the watch, so it goes by the present state: an open connection is
// kept and at most joins the lobby, a pending one is left alone, and only without either is a new
// one begun.
void ServerManager::ConnectToMaster() {
    bs::Context& ctx = Ctx();
    const std::string version = bs::Application::Of(ctx).version;
    ctx.log().Info("Connecting to version: " + version);
    // The object has to outlast the load into the match, where it still answers OnLeftRoom and
    // OnDisconnect.
    object().SetSurvivesLoads(true);
    auto* net = Net();
    if (!net) return ctx.log().Warn("ServerManager: no room service to connect to");
    // Back from a match the connection may still be up; then only the lobby is missing.
    if (net->IsConnected()) {
        if (!net->OfflineMode() && !net->InLobby() && !net->InRoom()) net->JoinLobby();
        return;
    }
    if (net->IsConnecting()) return;
    net->ConnectUsingSettings();
}

bs::Routine ServerManager::CheckConnection() {
    while (true) {
        co_await bs::Wait(kWatchSeconds);
        auto* net = Net();
        if (!net) continue;
        if (!net->IsConnected() && !net->IsConnecting() && !net->OfflineMode()) ConnectToMaster();
        // Only the host does this, so the clients in a room do not each close the same connection.
        if (net->InRoom() && net->IsMasterClient()) KickPlayersWithoutNickname();
    }
}

// Needs a network: CheckConnection tests for one before calling. Only an unset nickname counts,
// not an empty one, and the local player is passed over so the host does not close its own
// connection.
void ServerManager::KickPlayersWithoutNickname() {
    for (const bs::net::Player& player : Net()->PlayerList()) {
        if (player.nickname || player.isLocal) continue;
        Ctx().log().Info("closing the connection of player " + std::to_string(player.actor) +
                         ": no nickname");
        Net()->CloseConnection(player.actor);
    }
}

// Called from OnCreatedRoom, when there is a room to hold the properties; when unset, nothing is
// sent.
void ServerManager::PutRequestedParameters() {
    if (!requestHashtableServerParameters) return;
    if (auto* net = Net()) net->SetRoomProperties(*requestHashtableServerParameters);
}

// joinRoomDebugMode skips both the overlay and the load, so the room is entered while the current
// scene stays.
void ServerManager::StartCreatePlayerLoading() {
    if (joinRoomDebugMode) return;
    if (bs::GameObject* overlay = loading.Get()) overlay->SetActive(true);
    if (auto* net = Net()) net->LoadLevel(kGameplayScene);
}

void ServerManager::OnDisconnect(const std::string& /*cause*/) {
    Ctx().log().Info("Disconnected");
    // The object survives scene loads, so it has to be destroyed explicitly or it would live on in
    // the loading scene.
    Ctx().Destroy(&object());
    Ctx().LoadScene(kLoadingScene);
}

// ---------------------------------------------------------------- rooms

bool ServerManager::IsValidRoomNameBro(const std::string& name) {
    // One character that is not white space is enough: "" and "  " fail, " a" passes.
    // AcceptRoomName checks the rest.
    for (char c : name)
        if (!IsWhiteSpace(c)) return true;
    return false;
}

bool ServerManager::AcceptRoomName(const std::string& name) {
    const std::optional<std::string> why = bs::proto::NameRefusal(bs::proto::NameKind::RoomName, name);
    if (!why) return true;
    Ctx().log().Info("room name refused: " + *why);
    Inform(Ctx(), *why);
    return false;
}

int ServerManager::SelectedMode() const {
    const bs::Dropdown* modes = gameModes.Get();
    return modes ? modes->value : GameResources::Game::Classic;
}

void ServerManager::CreateRoom() {
    const std::string name = roomNameInput ? roomNameInput->text : "";
    // The blank test comes first, so an empty field or a missing one gets this message and not the
    // protocol's reason.
    if (!IsValidRoomNameBro(name)) return Inform(Ctx(), kInvalidRoomName);
    if (!AcceptRoomName(name)) return;
    if (auto* net = Net()) net->JoinOrCreateRoom(name, MenuRoomOptions(SelectedMode(), true));
    levelRequestCode = 2;
}

void ServerManager::RandomRoom() {
    // Both bounds have six digits, so each drawn name has the same length.
    const std::string name = "Room" + std::to_string(Ctx().random().Range(100000, 999999));
    if (bs::InputField* field = roomNameInput.Get()) field->SetText(name);
}

// Asking does not wait for the answer: this call returns false even if the player then agrees, and
// the action has to be started again.
bool ServerManager::StorageAllowed() {
    if (bs::Application::HasUserAuthorizedPermission(Ctx(), kStoragePermission)) return true;
    bs::Application::RequestUserPermission(Ctx(), kStoragePermission);
    return false;
}

// Reports by its return value and opens no dialog. "done" does not mean the room exists;
// OnCreatedRoom tells that. No mode is set, so GetRoomGameMode reads such a room as Classic.
std::string ServerManager::CreateRoom(const std::string& name, int maxPlayers, bool hidden) {
    if (!StorageAllowed()) return "should allow storage";
    bs::net::RoomOptions options;
    options.maxPlayers = maxPlayers;
    options.visible = !hidden;
    if (auto* net = Net()) net->CreateRoom(name, options);
    levelRequestCode = 2;
    return "done";
}

void ServerManager::JoinRoom(const std::string& name) {
    if (!StorageAllowed()) return;
    if (auto* net = Net()) net->JoinRoom(name);
}

// The name check is for typed input; the overload called here tests only the storage permission.
void ServerManager::JoinRoom(const bs::InputField& inputField) {
    if (!AcceptRoomName(inputField.text)) return;
    JoinRoom(inputField.text);
}

void ServerManager::JoinRoomFromField() {
    if (const bs::InputField* field = roomNameInput.Get()) JoinRoom(*field);
}

void ServerManager::JoinRandomRoom() {
    if (!StorageAllowed()) return;
    const std::vector<bs::net::RoomInfo> rooms = GetLobbyRooms();
    if (rooms.empty()) return;
    // Relies on Range leaving out its upper bound: with 3 rooms the draw is 0, 1 or 2, and 3 would
    // lie past the end.
    const int index = Ctx().random().Range(0, static_cast<int>(rooms.size()));
    if (auto* net = Net()) net->JoinRoom(rooms[static_cast<size_t>(index)].name);
}

std::vector<bs::net::RoomInfo> ServerManager::GetLobbyRooms() const {
    auto* net = Net();
    return net ? net->RoomList() : std::vector<bs::net::RoomInfo>{};
}

void ServerManager::PlayWithBots() {
    if (!CompanionBots::Of(Ctx()).Available()) return Inform(Ctx(), "There are no bots to play with here");
    auto* net = Net();
    if (!net || !net->IsConnected()) return Ctx().log().Info("Play with bots: not connected yet");
    // Remembered before the request goes out, so the name is in place however soon OnJoinedRoom
    // comes. The room itself is created invisible.
    botsRoom_ = "Bots" + std::to_string(Ctx().random().Range(100000, 999999));
    net->CreateRoom(botsRoom_, MenuRoomOptions(SelectedMode(), false));
    levelRequestCode = 2;
}

void ServerManager::SwitchBots() {
    // Only switching on needs bots to be available; switching off is always allowed.
    if (!fillWithBots && !CompanionBots::Of(Ctx()).Available())
        return Inform(Ctx(), "There are no bots to play with here");
    fillWithBots = !fillWithBots;
    ShowBotsChoices();
}

void ServerManager::ShowBotsChoices() {
    // Set before the button is looked up, so the mode still shows on a panel without the switch.
    if (bs::Text* mode = botsMode.Get()) mode->text = GetRoomGameMode(SelectedMode());
    bs::Button* button = botsSwitch.Get();
    if (!button) return;
    if (auto* image = button->object().GetComponent<bs::Image>())
        image->color = fillWithBots ? kSwitchOn : kSwitchOff;
    if (bs::Transform* label = button->transform().ChildCount() > 0 ? button->transform().Child(0) : nullptr)
        if (auto* text = label->Object().GetComponent<bs::Text>())
            text->text = fillWithBots ? "Fill with bots: On" : "Fill with bots: Off";
}

// ---------------------------------------------------------------- test paths

void ServerManager::GeneratePlayer() {
    // Code 2 stands for kGameplayScene; another code is passed on as text, so 5 asks for the level
    // "5".
    if (auto* net = Net())
        net->LoadLevel(levelRequestCode == 2 ? kGameplayScene : std::to_string(levelRequestCode));
    StartRoutine(SpawnPlayer());
}

bs::Routine ServerManager::SpawnPlayer() {
    co_await bs::WaitUntil([this] { return Ctx().Find("@IsSandboxLoaded") != nullptr; });
}

void ServerManager::CreateTestRoom() {
    bs::net::RoomOptions options;
    options.maxPlayers = kRoomPlayers;
    if (auto* net = Net()) net->JoinOrCreateRoom("roomTest", options);
    levelRequestCode = 2;
}

// ---------------------------------------------------------------- modes

std::string ServerManager::GetRoomGameMode(int index) {
    const std::string name = GameResources::Game::ModeName(index);
    // An empty name is replaced by Classic's, so labels and room rows are not left blank.
    return name.empty() ? GameResources::Game::GAME_MODES[GameResources::Game::Classic] : name;
}

std::string ServerManager::GetRoomGameMode(const bs::net::Properties& properties) {
    const bs::proto::Value* mode = properties.Find(GameResources::Keys::KEY_GAME_MODE);
    // A room without the key and one whose value is not an int32_t both end up as Classic.
    const int32_t* index = mode ? mode->Get<int32_t>() : nullptr;
    return GetRoomGameMode(index ? *index : GameResources::Game::Classic);
}

std::string ServerManager::GetRoomGameMode(bs::Context& ctx) {
    auto* net = bs::net::Network::Of(ctx);
    // Outside a room the empty properties also give Classic.
    return GetRoomGameMode(net && net->InRoom() ? net->RoomProperties() : bs::net::Properties{});
}

// ---------------------------------------------------------------- notifications

void ServerManager::OnConnectedToMaster() {
    if (auto* net = Net(); net && !net->OfflineMode()) net->JoinLobby();
}

void ServerManager::OnJoinedLobby() {
    Ctx().log().Info("Players: " + std::to_string(Net()->PlayersOnServer()));
}

// Has to come before OnJoinedRoom, which uses the botsRoom_ set here. A name already there was put
// in by PlayWithBots and is kept.
void ServerManager::OnCreatedRoom() {
    PutRequestedParameters();
    // A room the panel created with the switch on is filled as Play with bots fills its own.
    if (auto* net = Net(); net && fillWithBots && botsRoom_.empty() && CompanionBots::Of(Ctx()).Available())
        botsRoom_ = net->RoomName();
}

void ServerManager::OnJoinedRoom() {
    Ctx().log().Info("Event: Joined Room");
    auto* net = Net();
    // The names are compared because botsRoom_ may be left from a request that failed before
    // another room was joined; it is cleared below in either case.
    if (!botsRoom_.empty() && net->RoomName() == botsRoom_) {
        const int missing = kRoomPlayers - static_cast<int>(net->PlayerList().size());
        // add is called without a test because both places that fill botsRoom_ check Available
        // first. The player list counts this client, so alone in the room it asks for kRoomPlayers
        // - 1 bots.
        if (missing > 0) CompanionBots::Of(Ctx()).add(botsRoom_, missing);
    }
    botsRoom_.clear();
    enteredRoom_ = true;
    StartCreatePlayerLoading();
}

void ServerManager::OnLeftRoom() {
    // A new menu's manager can hear of the room being left on the way out of a match; having
    // entered none itself, it must stay.
    if (!enteredRoom_) return;
    Ctx().log().Info("Left room");
    Ctx().Destroy(&object());
    Ctx().LoadScene(kLoadingScene);
}
