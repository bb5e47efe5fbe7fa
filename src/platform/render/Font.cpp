/*
 * Turns TrueType glyphs into signed-distance images packed into one atlas, and lays out text as
 * quads that point into it. Layout gets its lines from Lines, measures each one for alignment and
 * then walks the pen along it. Measuring and drawing both go through Glyph, which rasterizes a
 * character on first use and caches it by code point and weight, so even measuring can change the
 * atlas. Load has to come before the first Glyph call, because a glyph asked for without a face is
 * cached as empty.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "platform/ui/Utf8.h"

namespace bs::render {

namespace {
constexpr int kPadding = 6;
constexpr unsigned char kOnEdge = 128;
// The stored value drops by 128 / 6, about 21.3, per pixel outside the outline, so it reaches 0
// exactly where the padding ends.
constexpr float kDistanceScale = 128.0f / kPadding;
constexpr int kSolidSize = 4;  // the white patch in the corner of the atlas
}  // namespace

struct FontAtlas::Face {
    // stbtt_fontinfo keeps a pointer into these bytes, so they must stay alive and unchanged as
    // long as info is in use.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1;
};

FontAtlas::FontAtlas() : pixels_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {
    for (int y = 0; y < kSolidSize; ++y)
        for (int x = 0; x < kSolidSize; ++x) pixels_[static_cast<size_t>(y) * kAtlasSize + x] = 255;
    // Starts at column 5, leaving an empty column between the white patch and the first glyph.
    shelfX_ = kSolidSize + 1;
}

// Defined here because unique_ptr can destroy a Face only where the type is complete.
FontAtlas::~FontAtlas() = default;

// Face 0 is the regular one and face 1 the bold one, the same index Rasterize and Kerning use. If
// the second file fails, the first face stays loaded but the line metrics keep their defaults.
bool FontAtlas::Load(const std::string& regularPath, const std::string& boldPath, std::string& error) {
    const std::string paths[2] = {regularPath, boldPath};
    for (int i = 0; i < 2; ++i) {
        auto face = std::make_unique<Face>();
        std::ifstream in(paths[i], std::ios::binary);
        face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty, so this first test also covers a missing
        // file.
        if (face->data.empty() || !stbtt_InitFont(&face->info, face->data.data(),
                                                  stbtt_GetFontOffsetForIndex(face->data.data(), 0))) {
            error = paths[i] + ": not a readable TrueType font";
            return false;
        }
        face->scale = stbtt_ScaleForPixelHeight(&face->info, kBaseSize);
        faces_[i] = std::move(face);
    }
    // Both weights share the regular face's metrics, so switching to bold moves no baseline. A
    // font's descent is negative, so subtracting it adds to the height.
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&faces_[0]->info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * faces_[0]->scale;
    lineHeight_ = static_cast<float>(ascent - descent + gap) * faces_[0]->scale;
    return true;
}

glm::vec2 FontAtlas::SolidUv() const {
    // The middle of the 4 by 4 patch, two texels from its edges, so filtering blends in no glyph.
    return glm::vec2(kSolidSize * 0.5f / kAtlasSize);
}

float FontAtlas::OutlineEdge(float width, float size) {
    if (width <= 0 || size <= 0) return 0.5f;
    // Converts the width to base-size pixels: 2 units at size 20 are 4 pixels, giving (128 - 85.3)
    // / 255, about 0.17. The cap of 5 pixels keeps the result above 0, the value that the far edge
    // of the padding holds.
    const float basePixels = std::min(width * kBaseSize / size, kPadding - 1.0f);
    return (kOnEdge - basePixels * kDistanceScale) / 255.0f;
}

// Fills shelves from left to right with one pixel between glyphs; a new shelf starts below the
// tallest glyph of the last one. After the white patch, a glyph 30 wide lands at x = 5 and the
// next at 36.
bool FontAtlas::Place(int w, int h, int& x, int& y) {
    if (shelfX_ + w > kAtlasSize) {
        shelfX_ = 0;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

GlyphInfo FontAtlas::Rasterize(char32_t cp, bool bold) {
    GlyphInfo g;
    Face* face = faces_[bold ? 1 : 0].get();
    if (!face) return g;
    int index = stbtt_FindGlyphIndex(&face->info, static_cast<int>(cp));
    // Glyph stores the copy under the missing character's own key, so both share one atlas spot.
    // The test against '?' stops endless recursion in a font that lacks it too.
    if (index == 0 && cp != U'?') return Glyph(U'?', bold);  // a character the font lacks
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->info, index, &advance, &lsb);
    g.advance = static_cast<float>(advance) * face->scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&face->info, face->scale, index, kPadding, kOnEdge, kDistanceScale,
                                           &w, &h, &xoff, &yoff);
    if (!sdf) return g;  // a space
    int ax = 0, ay = 0;
    if (!full_ && Place(w, h, ax, ay)) {
        // The bitmap's rows are w bytes long and the atlas's kAtlasSize, so they are copied one at
        // a time.
        for (int row = 0; row < h; ++row)
            std::copy_n(sdf + static_cast<size_t>(row) * w, w,
                        &pixels_[static_cast<size_t>(ay + row) * kAtlasSize + ax]);
        dirty_ = true;
        ++glyphsAdded_;
        g.visible = true;
        // stb_truetype measures down from the baseline, the quad up: with yoff = -30 and h = 36 it
        // spans y from -6 to 30.
        g.min = glm::vec2(xoff, -(yoff + h));
        g.max = glm::vec2(xoff + w, -yoff);
        const float s = kAtlasSize;
        // Atlas rows run downwards, so the lower-left corner has the larger v.
        g.uvMin = glm::vec2(ax / s, (ay + h) / s);
        g.uvMax = glm::vec2((ax + w) / s, ay / s);
    } else {
        // Stays set, so a smaller glyph that might still fit is not tried either. The glyph keeps
        // its advance, and the text its spacing.
        full_ = true;  // further new glyphs show as gaps rather than corrupting others
    }
    stbtt_FreeSDF(sdf, nullptr);
    return g;
}

const GlyphInfo& FontAtlas::Glyph(char32_t cp, bool bold) {
    auto key = std::make_pair(cp, bold);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    // May re-enter Glyph for '?', which is why the entry is added only afterwards. References into
    // a std::map survive later insertions.
    GlyphInfo g = Rasterize(cp, bold);
    return glyphs_.emplace(key, g).first->second;
}

float FontAtlas::Kerning(char32_t a, char32_t b, bool bold) const {
    const Face* face = faces_[bold ? 1 : 0].get();
    if (!face) return 0;
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&face->info, static_cast<int>(a), static_cast<int>(b))) *
           face->scale;
}

float FontAtlas::Measure(std::string_view text, float size, bool bold) {
    const std::vector<char32_t> codepoints = DecodeUtf8(text);
    return LineWidth({codepoints.data(), codepoints.size()}, size / kBaseSize, bold);
}

namespace {

// Splits text into lines no wider than maxWidth (when wrapping), breaking at spaces where it can.
std::vector<std::u32string> BreakLines(FontAtlas& font, const std::vector<char32_t>& text, float k, bool bold,
                                       float maxWidth, bool wrap) {
    // Starting with one line means empty text still yields a line.
    std::vector<std::u32string> lines(1);
    float width = 0;
    size_t lastSpace = std::u32string::npos;
    for (char32_t cp : text) {
        if (cp == U'\n') {
            lines.emplace_back();
            width = 0;
            lastSpace = std::u32string::npos;
            continue;
        }
        float adv = font.Glyph(cp, bold).advance * k;
        std::u32string& line = lines.back();
        // A space never starts a new line; it hangs past the edge until Lines trims it. The empty
        // test puts at least one character on a line, however narrow the box.
        if (wrap && !line.empty() && width + adv > maxWidth && cp != U' ') {
            std::u32string rest;
            // With "hello wor" on the line and no room for "l", "hello" stays and "wor" moves
            // down. Without a space the word is split right here.
            if (lastSpace != std::u32string::npos) {
                rest = line.substr(lastSpace + 1);
                line.erase(lastSpace);
            }
            lines.push_back(rest);
            width = 0;
            for (char32_t r : rest) width += font.Glyph(r, bold).advance * k;
            lastSpace = std::u32string::npos;
        }
        // Uses lines.back(), since the push_back above may have moved the strings and left line
        // dangling.
        if (cp == U' ') lastSpace = lines.back().size();
        lines.back() += cp;
        width += adv;
    }
    return lines;
}

}  // namespace

// Adds up the same advances and kerning as the pen in Layout, so centred and right-aligned lines
// end where they should.
float FontAtlas::LineWidth(std::u32string_view line, float k, bool bold) {
    float width = 0;
    for (size_t c = 0; c < line.size(); ++c)
        width += Glyph(line[c], bold).advance * k + (c ? Kerning(line[c - 1], line[c], bold) * k : 0);
    return width;
}

void FontAtlas::Ellipsize(std::u32string& line, float k, bool bold, float maxWidth) {
    const std::u32string dots = U"\u2026";
    const float dotsWidth = LineWidth(dots, k, bold);
    // Trailing spaces go too, so the dots follow a letter. If the box is narrower than the dots,
    // they alone remain.
    while (!line.empty() && (line.back() == U' ' || LineWidth(line, k, bold) + dotsWidth > maxWidth))
        line.pop_back();
    line += dots;
}

std::vector<std::u32string> FontAtlas::Lines(std::string_view text, const TextStyle& style, const Rect& box) {
    const float k = style.size / kBaseSize;
    auto lines = BreakLines(*this, DecodeUtf8(text), k, style.bold, box.size.x, style.wrap);
    for (std::u32string& line : lines)
        while (!line.empty() && line.back() == U' ') line.pop_back();
    if (!style.ellipsis) return lines;
    // A box a little short of its lines still holds them (a line's height has room above the
    // capitals); at least one line always shows.
    const float lineH = lineHeight_ * k * style.lineSpacing;
    const size_t fit = std::max<size_t>(1, static_cast<size_t>((box.size.y + lineH * 0.25f) / lineH));
    const bool dropped = lines.size() > fit;
    if (dropped) lines.resize(fit);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The last kept line gets dots even when it fits, to show that text is missing below it.
        const bool cutHere = dropped && i + 1 == lines.size();
        // Half a unit of slack: a line measured exactly at the box's width fits.
        if (cutHere || LineWidth(lines[i], k, style.bold) > box.size.x + 0.5f)
            Ellipsize(lines[i], k, style.bold, box.size.x);
    }
    return lines;
}

std::vector<GlyphQuad> FontAtlas::Layout(std::string_view text, const TextStyle& style, const Rect& box) {
    std::vector<GlyphQuad> quads;
    // Also keeps Lines from dividing by a line height of zero.
    if (style.size <= 0) return quads;
    const float k = style.size / kBaseSize;
    const std::vector<std::u32string> lines = Lines(text, style, box);
    const float lineH = lineHeight_ * k * style.lineSpacing;
    const float blockH = lineH * static_cast<float>(lines.size());
    const int align = static_cast<int>(style.alignment);
    // Anchor value 5, for example, gives row 1 and col 2: centred vertically, aligned right.
    const int row = align / 3, col = align % 3;  // row 0 upper, col 0 left
    float top = box.Max().y;
    if (row == 1) top = box.Center().y + blockH * 0.5f;
    if (row == 2) top = box.min.y + blockH;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u32string& line = lines[i];
        const float width = LineWidth(line, k, style.bold);
        float x = box.min.x;
        if (col == 1) x = box.Center().x - width * 0.5f;
        if (col == 2) x = box.Max().x - width;
        // Extra line spacing is split evenly above and below: a 24-unit line at spacing 1.5 takes
        // 36 units and sits 6 lower.
        float baseline = top - lineH * static_cast<float>(i) - ascent_ * k - (lineH - lineHeight_ * k) * 0.5f;
        for (size_t c = 0; c < line.size(); ++c) {
            if (c) x += Kerning(line[c - 1], line[c], style.bold) * k;
            const GlyphInfo& g = Glyph(line[c], style.bold);
            if (g.visible) {
                glm::vec2 pen(x, baseline);
                quads.push_back({pen + g.min * k, pen + g.max * k, g.uvMin, g.uvMax});
            }
            x += g.advance * k;
        }
    }
    return quads;
}

}  // namespace bs::render
