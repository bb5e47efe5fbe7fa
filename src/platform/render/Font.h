#pragma once
// The interface font: DejaVu Sans (regular and bold) from the system font
// folder, as signed-distance glyphs in one atlas, sharp at every size.
// Also lays text out in a box.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace bs::render {

struct GlyphInfo {
    float advance = 0;                   // at the base size
    glm::vec2 min{0.0f}, max{0.0f};      // quad relative to the pen, y up, at the base size
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // uvMin is the lower-left corner
    bool visible = false;
};

struct GlyphQuad {
    glm::vec2 min, max;  // local units, y up
    glm::vec2 uvMin, uvMax;
};

struct TextStyle {
    float size = 24;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Text that does not fit the box is cut with an ellipsis: the lines past its height go and
    // the last line kept ends in "…", as does a line wider than the box. Off: nothing is cut
    // (a text field scrolls its text instead).
    bool ellipsis = true;
};

class FontAtlas {
public:
    static constexpr int kAtlasSize = 1024;
    static constexpr float kBaseSize = 40.0f;

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Loads both faces; false with error set when a font file is missing or broken.
    bool Load(const std::string& regularPath, const std::string& boldPath, std::string& error);
    const GlyphInfo& Glyph(char32_t codepoint, bool bold);
    float Kerning(char32_t a, char32_t b, bool bold) const;  // at the base size
    float LineHeight() const { return lineHeight_; }         // at the base size
    float Ascent() const { return ascent_; }
    // A fully inside patch of the atlas, for plain rectangles.
    glm::vec2 SolidUv() const;
    // The atlas distance at which an outline width units wide ends around text of size units;
    // as wide as the glyphs' padding allows at most.
    static float OutlineEdge(float width, float size);

    const std::vector<uint8_t>& Pixels() const { return pixels_; }  // one channel, row 0 on top
    bool Dirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }
    // Grows with every glyph added to the atlas: the same quads may show other letters after it.
    uint64_t GlyphsAdded() const { return glyphsAdded_; }

    // The lines of text as laid out in box (local units), cut to fit it.
    std::vector<std::u32string> Lines(std::string_view text, const TextStyle& style, const Rect& box);
    // Glyph quads of text laid out in box (local units).
    std::vector<GlyphQuad> Layout(std::string_view text, const TextStyle& style, const Rect& box);
    // Width of one line of text at a size.
    float Measure(std::string_view text, float size, bool bold);

private:
    struct Face;
    GlyphInfo Rasterize(char32_t cp, bool bold);
    // Width of one line at k times the base size, its kerning included.
    float LineWidth(std::u32string_view line, float k, bool bold);
    // Shortens the line until it and an ellipsis fit maxWidth, and appends the ellipsis.
    void Ellipsize(std::u32string& line, float k, bool bold, float maxWidth);
    bool Place(int w, int h, int& x, int& y);

    std::unique_ptr<Face> faces_[2];
    std::map<std::pair<char32_t, bool>, GlyphInfo> glyphs_;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    bool dirty_ = true;
    uint64_t glyphsAdded_ = 0;
    bool full_ = false;
    float lineHeight_ = kBaseSize * 1.2f;
    float ascent_ = kBaseSize;
};

}  // namespace bs::render
