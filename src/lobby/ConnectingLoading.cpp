/*
 * Works out on every frame whether the client is in the lobby and switches the cover, the image
 * and the text together. A missing network counts as not being in the lobby, so the cover stays
 * up. References that are unset are skipped.
 */
#include "lobby/ConnectingLoading.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

BS_COMPONENT(ConnectingLoading, [](bs::TypeBuilder<ConnectingLoading>& t) {
    t.Field("thisRawImage", &ConnectingLoading::thisRawImage)
        .Field("loadingImage", &ConnectingLoading::loadingImage)
        .Field("loadingText", &ConnectingLoading::loadingText);
});

void ConnectingLoading::OnFrame() {
    auto* net = bs::net::Network::Of(Ctx());
    const bool show = !net || !net->InLobby();
    if (bs::RawImage* cover = thisRawImage.Get()) {
        cover->SetEnabled(show);
        cover->raycastTarget = show;
    }
    if (bs::Image* image = loadingImage.Get()) image->SetEnabled(show);
    if (bs::Text* text = loadingText.Get()) text->SetEnabled(show);
}
