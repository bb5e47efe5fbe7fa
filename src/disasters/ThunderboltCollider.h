#pragma once
// The striking part of a bolt (a trigger on a child of the bolt). Its first
// contact makes the explosion, the thunder and the bolt's light here, on this
// client; a tenth of a second later the bolt is gone everywhere (its light
// lingers a little longer, so that the eye catches it).

#include <string>

#include "platform/engine/Component.h"

class ThunderboltCollider : public bs::Component {
public:
    static constexpr const char* kBoltTag = "Thunderbolt";
    static constexpr const char* kThunderSound = "LightingSfx";
    static constexpr double kRemoveDelay = 0.1;

    std::string explosion = "ThunderExplosion";

    void OnTriggerEnter(bs::Collider& other) override;

private:
    bs::Routine RemoveBolt();
    bool struck_ = false;
};
