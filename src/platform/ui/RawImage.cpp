/*
 * Makes the image loadable from data, with its texture given by name.
 */
#include "platform/ui/RawImage.h"

#include "platform/engine/Context.h"
#include "platform/ui/GraphicFields.h"
#include "platform/ui/Texture.h"

namespace bs {

BS_COMPONENT(RawImage, [](TypeBuilder<RawImage>& t) {
    GraphicFields(t).Custom("texture", [](const Value& v, RawImage& image, std::string& err) {
        if (!v.IsString()) {
            err = "texture must be a texture name";
            return false;
        }
        // The image shares ownership of the texture found now; replacing that name in the library
        // later does not change this image.
        image.texture = Textures(image.Ctx()).Find(v.AsString());
        if (!image.texture) err = "no texture named \"" + v.AsString() + "\"";
        return image.texture != nullptr;
    });
});

}  // namespace bs
