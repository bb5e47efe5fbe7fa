/*
 * Copies the room's name into the object's text at start, provided there is a network and a text
 * component.
 */
#include "lobby/RoomnameText.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/ui/Text.h"

BS_COMPONENT(RoomnameText);

void RoomnameText::OnStart() {
    auto* net = bs::net::Network::Of(Ctx());
    if (auto* text = object().GetComponent<bs::Text>(); text && net) text->text = net->RoomName();
}
