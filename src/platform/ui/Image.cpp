/*
 * Registers the image's fields and resolves its sprite name to a texture through the context's
 * texture store.
 */
#include "platform/ui/Image.h"

#include "platform/engine/Context.h"
#include "platform/ui/GraphicFields.h"
#include "platform/ui/Texture.h"

namespace bs {

BS_COMPONENT(Image, [](TypeBuilder<Image>& t) {
    GraphicFields(t)
        .Field("sprite", &Image::sprite)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect);
});

bool Image::SetSprite(std::string_view name) {
    // Checked before the assignment, so a missing name also drops the sprite shown before.
    if (!Textures(Ctx()).Has(name)) {
        sprite.clear();
        return false;
    }
    sprite = std::string(name);
    return true;
}

std::shared_ptr<const Texture> Image::SpriteTexture() const {
    if (sprite.empty()) return nullptr;
    // Looked up by name on each call, so a direct write to sprite takes effect too.
    return Textures(Ctx()).Find(sprite);
}

}  // namespace bs
