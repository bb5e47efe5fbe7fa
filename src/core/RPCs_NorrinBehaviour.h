#pragma once
// The one scene component that receives the shared remote calls of
// NorrinBehaviour; it carries a network identity of its own.

#include <string>
#include <vector>

#include "core/NorrinBehaviour.h"
#include "platform/engine/GameObject.h"

class RPCs_NorrinBehaviour : public NorrinBehaviour {
public:
    // Keeps the hunters of the prop hunt shut in.
    bs::Ref<bs::GameObject> hunterDoor;

    void OnCreate() override;

private:
    void SetTimeText(const bs::net::CallInfo& info, int minutes, int seconds);
    void ShowTopAlert(const std::string& str);
    void ShowAlert(const std::string& title, const std::string& message);
    void StartIconSortingRPC();
    void SetIconSortingRPC(const std::string& disaster);
    void SpawnAsPlayer(const std::vector<float>& f_vector3);
    void SpawnAsProp();
    void SetHunterDoor(bool b);
    void TeleportTo(const bs::net::CallInfo& info, const std::vector<float>& f_vector3);
    void TeleportObjectRPC(int viewId, const std::vector<float>& f_vector3);
};
