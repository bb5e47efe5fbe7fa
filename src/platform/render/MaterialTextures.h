#pragma once
// Surface textures made by code, one per material kind, so that a block's
// kind reads at a glance without any image file: planks for wood, bricks and
// mortar, cobbles for stone, riveted plates for steel, grass, sand and
// concrete slabs. Texels are RGBA, row 0 first; their mean brightness is
// about 0.8, so a texture modulates a mesh's own colour without darkening it.
// Water's texels are no colour but its ripples, which the renderer moves over
// the waves: the slopes along u and v in red and green (0.5 is level), the
// height in blue.

#include <cstdint>
#include <vector>

#include "platform/render/MeshRenderer.h"

namespace bs::render {

constexpr int kMaterialTextureSize = 128;

// size x size RGBA texels of a material (None gives plain white).
std::vector<uint8_t> MakeMaterialTexture(Material material, int size = kMaterialTextureSize);

}  // namespace bs::render
