#pragma once
// Images by resource name ("DFlood/icon"), kept as plain RGBA pixels so that
// the interface model works without a GPU. The renderer uploads them on use.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace bs {

class Context;

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, row 0 is the top row

    Texture() = default;
    Texture(int w, int h, glm::vec4 fill = glm::vec4(0.0f));
    glm::vec4 Pixel(int x, int y) const;  // 0..1 per channel
    void SetPixel(int x, int y, glm::vec4 rgba);
};

// The textures of one client: those added at run time and the built-in
// generated ones, made on first use.
class TextureLibrary {
public:
    using Generator = std::function<Texture()>;

    // nullptr when no texture of that name exists.
    std::shared_ptr<const Texture> Find(std::string_view name);
    bool Has(std::string_view name) const;
    void Add(std::string name, std::shared_ptr<const Texture> texture);

    // Built-in textures are registered during static initialisation only.
    static void RegisterBuiltIn(std::string name, Generator generator);
    static std::vector<std::string> BuiltInNames();

private:
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures_;
};

TextureLibrary& Textures(Context& ctx);

struct BuiltInTextureRegistrar {
    BuiltInTextureRegistrar(const char* name, TextureLibrary::Generator generator) {
        TextureLibrary::RegisterBuiltIn(name, std::move(generator));
    }
};

}  // namespace bs
