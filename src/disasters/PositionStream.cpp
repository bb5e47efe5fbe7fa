/*
 * Streams an object's position out and eases copies towards what was heard. OnCreate hooks Write
 * and Read to the network identity; Read stores target_ and sets following_, and OnFrame moves the
 * transform only while that flag is set. A copy that has accepted no record since it was last
 * enabled is left where it is.
 */
#include "disasters/PositionStream.h"

#include <algorithm>
#include <vector>

#include "core/FloatVector.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkIdentity.h"

BS_COMPONENT(PositionStream, [](bs::TypeBuilder<PositionStream>& t) {
    t.Field("followSpeed", &PositionStream::followSpeed);
});

void PositionStream::OnCreate() {
    auto* id = object().GetComponent<bs::net::NetworkIdentity>();
    if (!id) {
        Ctx().log().Warn("\"" + object().Name() + "\" has no network identity; its position stays local");
        return;
    }
    id->onStreamWrite = [this](bs::net::StreamWriter& w) { Write(w); };
    id->onStreamRead = [this](bs::net::StreamReader& r, const bs::net::CallInfo& info) { Read(r, info); };
}

// A record heard before the object was last hidden must not drag it away when it shows again.
void PositionStream::OnEnable() {
    following_ = false;
}

void PositionStream::Write(bs::net::StreamWriter& stream) {
    if (object().ActiveInHierarchy()) stream.Send(FloatVector::ToFloatArray(transform().Position()));
}

// A failed receive and a failed parse both end as nullopt, so one warning covers both and the old
// target stays.
void PositionStream::Read(bs::net::StreamReader& stream, const bs::net::CallInfo& info) {
    std::vector<float> position;
    const auto p = stream.Receive(position) ? FloatVector::Parse(position) : std::nullopt;
    if (!p) {
        bs::net::NetworkIdentity::WarnAboutSender(*this, info,
                                                  "position of \"" + object().Name() + "\" from actor " +
                                                      std::to_string(info.senderActor) + " is malformed; ignored");
        return;
    }
    if (!object().ActiveInHierarchy()) return;
    target_ = *p;
    following_ = true;
}

void PositionStream::OnFrame() {
    if (!following_) return;
    // At speed 15 a 0.02 s frame gives k = 0.3; the clamp stops a frame longer than 1/15 s from
    // overshooting the target.
    const float k = std::clamp(Ctx().time().DeltaTime() * followSpeed, 0.0f, 1.0f);
    transform().SetPosition(transform().Position() + (target_ - transform().Position()) * k);
}
