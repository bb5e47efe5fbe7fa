#pragma once
// Shows every client where a scene object driven by the master client is: the
// owner of the object's network identity streams its position while the
// object is active, every other copy eases towards the last position heard.

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/net/NetTypes.h"

namespace bs::net {
class StreamReader;
class StreamWriter;
}  // namespace bs::net

class PositionStream : public bs::Component {
public:
    float followSpeed = 15.0f;  // fraction of the gap closed per second

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    bool Following() const { return following_; }

private:
    void Write(bs::net::StreamWriter& stream);
    void Read(bs::net::StreamReader& stream, const bs::net::CallInfo& info);

    glm::vec3 target_{0.0f};
    bool following_ = false;
};
