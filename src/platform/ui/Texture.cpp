/*
 * Stores RGBA images as bytes and finds them by name. Lookups try the library's own map first,
 * then a process-wide table of generators whose results are kept in that map.
 */
#include "platform/ui/Texture.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Context.h"

namespace bs {

namespace {

std::map<std::string, TextureLibrary::Generator, std::less<>>& BuiltIns() {
    // Built on first use, so registrars in different source files can run in any order during
    // static initialisation.
    static std::map<std::string, TextureLibrary::Generator, std::less<>> generators;
    return generators;
}

uint8_t ToByte(float v) {
    // Out-of-range channels are clamped before the cast; 0.5 gives 127.5 and rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Negative sizes become 0. The pixel count uses the clamped members, which are initialised first
// because they are declared first.
Texture::Texture(int w, int h, glm::vec4 fill)
    : width(std::max(0, w)), height(std::max(0, h)), pixels(static_cast<size_t>(width) * height * 4) {
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c) pixels[i + static_cast<size_t>(c)] = ToByte(fill[c]);
}

glm::vec4 Texture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0.0f);
    // Four bytes per pixel, row by row: with width 4, pixel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::SetPixel(int x, int y, glm::vec4 rgba) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    for (int c = 0; c < 4; ++c) p[c] = ToByte(rgba[c]);
}

std::shared_ptr<const Texture> TextureLibrary::Find(std::string_view name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    auto gen = BuiltIns().find(name);
    if (gen == BuiltIns().end()) return nullptr;
    auto texture = std::make_shared<const Texture>(gen->second());
    // Kept so that later lookups share this texture instead of generating it again.
    textures_.emplace(std::string(name), texture);
    return texture;
}

bool TextureLibrary::Has(std::string_view name) const {
    return textures_.find(name) != textures_.end() || BuiltIns().find(name) != BuiltIns().end();
}

// A null texture removes the entry; a built-in of the same name then becomes visible again.
void TextureLibrary::Add(std::string name, std::shared_ptr<const Texture> texture) {
    if (texture)
        textures_[std::move(name)] = std::move(texture);
    else
        textures_.erase(name);
}

void TextureLibrary::RegisterBuiltIn(std::string name, Generator generator) {
    BuiltIns()[std::move(name)] = std::move(generator);
}

std::vector<std::string> TextureLibrary::BuiltInNames() {
    std::vector<std::string> names;
    for (const auto& [name, _] : BuiltIns()) names.push_back(name);
    return names;
}

TextureLibrary& Textures(Context& ctx) {
    return ctx.Global<TextureLibrary>();
}

}  // namespace bs
