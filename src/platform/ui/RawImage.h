#pragma once
// An image showing a texture made at run time (a model preview).

#include <memory>

#include "platform/ui/Graphic.h"

namespace bs {

struct Texture;

class RawImage : public Graphic {
public:
    std::shared_ptr<const Texture> texture;  // nullptr: a plain coloured rectangle
};

}  // namespace bs
