#pragma once
// An image: a sprite by resource name tinted by its colour, or a plain
// coloured rectangle when it has no sprite. fillAmount shows the left part.

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"

namespace bs {

struct Texture;

class Image : public Graphic {
public:
    std::string sprite;  // resource name, e.g. "DFlood/icon"; empty: no sprite
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    // Shows the named texture; a missing one leaves the image without a sprite (false).
    bool SetSprite(std::string_view name);
    // The sprite's texture, or nullptr.
    std::shared_ptr<const Texture> SpriteTexture() const;
};

}  // namespace bs
