#pragma once
// Covers the menu while the client is not inside the lobby: a full-screen image that catches
// every touch, a loading image and a text.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace bs {
class Image;
class RawImage;
class Text;
}  // namespace bs

class ConnectingLoading : public bs::Component {
public:
    bs::Ref<bs::RawImage> thisRawImage;
    bs::Ref<bs::Image> loadingImage;
    bs::Ref<bs::Text> loadingText;

    void OnFrame() override;
};
