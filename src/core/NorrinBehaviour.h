#pragma once
// The base of the networked match components. The remote calls that every
// client must understand (clock text, alerts, icon cycling, spawning,
// teleporting, the hunters' door) all travel through the scene's single
// RPCs_NorrinBehaviour, so a sender only needs to find that component.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetTypes.h"
#include "platform/store/SafeValue.h"

namespace bs::net {
class Network;
class NetworkIdentity;
}  // namespace bs::net

class ModeManager;

class NorrinBehaviour : public bs::Component {
public:
    bs::Ref<bs::net::NetworkIdentity> rpcNetView;
    // Interest group of N_SpawnProp's networked creation.
    bs::store::SafeValue<uint8_t> netCreationByteGroup{0};

    // Subclasses that override it call it first.
    void OnStart() override;

    // ---- lookups ----
    // The identity of the scene's RPCs_NorrinBehaviour; nullptr (logged) when the scene has none.
    bs::net::NetworkIdentity* GetRPCs();
    ModeManager* N_GetModeManager() const;
    bool N_IsMaster() const;
    std::optional<bs::net::Player> N_GetNetPlayerFromID(int id) const;

    // ---- the shared remote calls ----
    // Only the master client sends the clock text; elsewhere this does nothing.
    void N_SetTimeText(int minutes, int seconds, bs::net::Target target);
    void N_ShowTopAlert(const std::string& str, bs::net::Target target);
    void N_ShowTopAlert(const std::string& str, const bs::net::Player& player);
    void N_ShowAlert(const std::string& title, const std::string& message, bs::net::Target target);
    void N_StartIconSorting();
    void N_SetIconSorting(const std::string& disaster);
    void N_SpawnAsPlayer(const std::vector<float>& f_vector3, bs::net::Target target);
    void N_SpawnAsPlayer(const std::vector<float>& f_vector3, const bs::net::Player& player);
    void N_SpawnAsProp(bs::net::Target target);
    void N_SpawnAsProp(const bs::net::Player& player);
    void N_SetHunterDoor(bool b, bs::net::Target target);
    void N_SetHunterDoor(bool b, const bs::net::Player& player);
    // The three teleports are master-client decisions; elsewhere they do nothing.
    void N_TeleporEveryoneTo(const std::vector<float>& f_vector3);
    void N_TeleporNetPlayerTo(int id, const std::vector<float>& f_vector3);
    void N_TeleportPlayerCollection(const std::vector<int>& ids, const std::vector<float>& f_vector3);
    void N_TeleportObjectTo(const bs::net::NetworkIdentity& identity, const glm::vec3& position,
                            bs::net::Target target);

    // ---- spawning and observing ----
    void N_SetSpawnGroup(uint8_t group) { netCreationByteGroup = group; }
    void N_SpawnProp(const std::string& resource, const glm::vec3& pos, const glm::quat& rot);
    void N_ObserverPlayer(int playerId);

    // ---- random choices (integer ranges exclude the upper bound) ----
    int N_RandomInteger(int min, int max);
    void N_RandomAndCheck(int min, int max, int expected, const std::function<void()>& action);
    bool N_TrueOrFalse();
    bs::net::NetworkIdentity* N_GetRandomProp();
    bs::net::NetworkIdentity* N_GetRandomPlayerBody();
    static glm::vec3 N_f_vector3ToVector3(const std::vector<float>& f_vector3);

    static constexpr const char* kSmokePuffTemplate = "FX_SmokePuff";

protected:
    bs::net::Network* Net() const;
    // The network identity on this component's own object, or nullptr.
    bs::net::NetworkIdentity* OwnIdentity() const;

private:
    // Send a call through the scene's RPCs_NorrinBehaviour.
    template <class... A, class... U>
    void SendShared(const bs::proto::Call<A...>& call, bs::net::Target target, U&&... args);
    template <class... A, class... U>
    void SendSharedTo(const bs::proto::Call<A...>& call, int actor, U&&... args);
    bs::net::NetworkIdentity* RandomIdentityOf(const std::vector<bs::GameObject*>& objects);
};
