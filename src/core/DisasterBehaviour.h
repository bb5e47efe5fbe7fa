#pragma once
// The base of every disaster and of the Protector controller. The match driver
// knows a disaster only by its class name: it reads the class's title and
// reward values and starts it through StartDisaster(); the disaster runs its
// own build and hazard phases on the master client and hands control back
// through End().

#include <cstdint>
#include <string>

#include <glm/ext/vector_uint4_sized.hpp>

#include "core/Disaster.h"
#include "core/NorrinBehaviour.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/RawImage.h"

class DisasterBehaviour : public NorrinBehaviour {
public:
    static constexpr uint8_t kDefaultTintAlpha = 45;

    // The match's stage, shared by every disaster of this client; written by the driver's SetStage.
    static int& stage(bs::Context& ctx);

    int coinReward = 1;                   // coins per stage for a survivor
    int xpReward = 1;                     // experience per stage for a survivor
    bs::Ref<bs::RawImage> colorRawImage;  // this disaster's own tint on the master client's screen

    virtual void StartDisaster() = 0;
    // Stops the disaster's timers and hazards (a change of host reloads the scene instead).
    virtual void OnHostLeft() = 0;

    // The title descriptor of this class; an empty one for a class without a title.
    const Disaster& Descriptor() const;

    // Hands control back to the driver, or to the Protector controller in that mode.
    void End();
    // Building and props on every client (buffered); always true in the Protector mode.
    void SetCanBuild(bool b);
    // Every client's overlay, buffered, with alpha 45 or the given one.
    void SetScreenColor(const glm::u8vec4& color);
    void SetScreenColor(const glm::u8vec4& color, uint8_t alpha);
    void DisableScreenColor();
    void SetStage(int stage);
    // The room's game mode name; "Classic" for a room without a readable mode.
    std::string GetGameMode() const;
    bool IsUltra() const;

    // The fields every disaster's data may set; call from the class's BS_COMPONENT.
    template <class T>
    static void DescribeFields(bs::TypeBuilder<T>& t) {
        t.Field("coinReward", static_cast<int T::*>(&DisasterBehaviour::coinReward))
            .Field("xpReward", static_cast<int T::*>(&DisasterBehaviour::xpReward))
            .Field("colorRawImage",
                   static_cast<bs::Ref<bs::RawImage> T::*>(&DisasterBehaviour::colorRawImage));
    }

private:
    struct Shared {
        int stage = 0;
    };
};
