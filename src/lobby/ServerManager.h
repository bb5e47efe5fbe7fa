#pragma once
// The one component that talks to the room service outside a match: it connects, joins the
// default lobby, creates and joins rooms for the menu, loads the gameplay scene once inside a
// room and stays alive through it until the room is left. A watch every 4 s reconnects a dropped
// client and, on the master client, closes the connection of players without a nickname.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetTypes.h"
#include "platform/net/NetworkCallbacks.h"

namespace bs {
class Button;
class Dropdown;
class InputField;
class Text;
namespace net {
class Network;
}
}  // namespace bs

class ServerManager : public bs::Component, public bs::net::NetworkCallbacks {
public:
    static constexpr float kWatchSeconds = 4.0f;
    static constexpr int kRoomPlayers = 4;
    static constexpr const char* kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* kGameplayScene = "Gameplay";
    static constexpr const char* kLoadingScene = "LoadingTest";

    int levelRequestCode = 2;
    std::optional<bs::net::Properties> requestHashtableServerParameters;
    bool joinRoomDebugMode = false;
    bs::Ref<bs::InputField> roomNameInput;
    bs::Ref<bs::Dropdown> gameModes;
    bs::Ref<bs::GameObject> loading;  // the main menu's loading overlay
    // The room panel's switch: a room created there is filled with companion bots up to four.
    bs::Ref<bs::Button> botsSwitch;
    bool fillWithBots = false;
    // The line under "Play with bots" that names the mode it starts (the room panel's choice).
    bs::Ref<bs::Text> botsMode;

    // The live manager (set when it first becomes active), or nullptr.
    static ServerManager* staticServerManagerReference(bs::Context& ctx);

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void ConnectToMaster();
    bs::Routine CheckConnection();
    void PutRequestedParameters();
    void StartCreatePlayerLoading();
    void OnDisconnect(const std::string& cause);

    // The menu's create button: the room named in the field, with the drop-down's mode.
    void CreateRoom();
    static bool IsValidRoomNameBro(const std::string& name);
    void RandomRoom();
    // Behind the storage permission gate; "done", or "should allow storage" when the gate stops it.
    std::string CreateRoom(const std::string& name, int maxPlayers, bool hidden);
    void JoinRoom(const std::string& name);
    void JoinRoom(const bs::InputField& inputField);
    // The join button beside the room-name field.
    void JoinRoomFromField();
    void JoinRandomRoom();
    std::vector<bs::net::RoomInfo> GetLobbyRooms() const;
    // A private room with the drop-down's mode, filled with companion bots up to four players.
    void PlayWithBots();
    // Turns fillWithBots over (and says so when this program has no bots to give).
    void SwitchBots();

    void GeneratePlayer();
    bs::Routine SpawnPlayer();
    void CreateTestRoom();

    // The mode name of a room's "KEY_GAME_MODE" value; rooms without one, or with a value
    // outside the list, play and read as "Classic".
    static std::string GetRoomGameMode(int index);
    static std::string GetRoomGameMode(const bs::net::Properties& properties);
    // The current room's mode.
    static std::string GetRoomGameMode(bs::Context& ctx);

    // ---- the room service's notifications ----
    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnCreatedRoom() override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;

private:
    bs::net::Network* Net() const;
    // The storage permission gate: true when granted; otherwise asks for it and says no.
    bool StorageAllowed();
    // A room name the room service would refuse: shows the reason and says false.
    bool AcceptRoomName(const std::string& name);
    int SelectedMode() const;
    void KickPlayersWithoutNickname();
    void ShowBotsChoices();

    std::string botsRoom_;  // the private room Play with bots asked for
    // This manager took the client into the room. The menu shown on leaving brings a fresh manager
    // while the one from the room still lives; only the latter answers the room being left.
    bool enteredRoom_ = false;
};
