/*
 * Turns the client's interface into one list of textured triangles in screen pixels and draws it
 * over what the target holds. Build walks the interface objects in order and appends quads,
 * grouped into batches by texture; Flush uploads the font atlas if it changed, then the vertices,
 * and makes one draw call per batch. Letters and flat colours both sample the atlas, so neighbours
 * of either kind share a batch. AddFingerprint condenses what Build made and has to come after it.
 * Textures are released after Flush, because the batches refer to them by GL id.
 */
#include "platform/render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/Context.h"
#include "platform/render/FrameHash.h"
#include "platform/render/GlUtil.h"
#include "platform/render/RenderStats.h"
#include "platform/ui/Bar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UITree.h"

namespace bs::render {

namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// In the object's own units; DrawList, which works in screen pixels, scales it first.
constexpr float kFieldPadding = 10.0f;

// Maps pixels to clip space with y pointing up: on a screen 1280 wide, x = 320 becomes 320 / 1280
// * 2 - 1 = -0.5. The other attributes pass through unchanged.
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSdf;
layout(location = 4) in vec4 aOutline;
layout(location = 5) in float aEdge;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vSdf;
out vec4 vOutline;
out float vEdge;
void main() {
    vUv = aUv;
    vColor = aColor;
    vSdf = aSdf;
    vOutline = aOutline;
    vEdge = aEdge;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vSdf;
in vec4 vOutline;
in float vEdge;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    if (vSdf > 0.5) {
        float d = t.r;
        float w = max(fwidth(d) * 0.75, 0.01);
        float fill = smoothstep(0.5 - w, 0.5 + w, d);
        if (vOutline.a > 0.0) {
            float rim = vOutline.a * smoothstep(vEdge - w, vEdge + w, d);
            fragColor = vec4(mix(vOutline.rgb, vColor.rgb, fill), mix(rim, vColor.a, fill));
        } else {
            fragColor = vec4(vColor.rgb, vColor.a * fill);
        }
    } else {
        fragColor = t * vColor;
    }
}
)";

glm::vec4 Multiply(glm::vec4 a, glm::vec4 b) {
    return a * b;
}

// The tint of the button (or touch button) on the object, white without one.
glm::vec4 TintOf(const GameObject& o) {
    // An active Button decides alone; a TouchButton on the same object is then not asked.
    if (auto* b = o.GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b->TintColor();
    if (auto* t = o.GetComponent<TouchButton>(); t && t->IsPressed())
        return glm::vec4(0.78f, 0.78f, 0.78f, 1.0f);
    return glm::vec4(1.0f);
}

}  // namespace

// The GL context has to be current here.
UiRenderer::~UiRenderer() {
    for (auto& [_, c] : textures_) glDeleteTextures(1, &c.id);
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

// Fails only when the shader program does. A font that cannot be loaded leaves a warning and
// fontLoaded_ false: Label then draws nothing, while boxes and pictures still appear.
bool UiRenderer::Init(std::string& error, std::string& fontWarning) {
    program_ = CompileProgram(kUiVs, kUiFs, error);
    if (!program_) return false;
    fontLoaded_ = font_.Load(kRegularFont, kBoldFont, fontWarning);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records the buffer bound at each glVertexAttribPointer call, so vbo_ is
    // bound before them. Locations 0 to 5 and their sizes must match kUiVs and Vertex.
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, sdf)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, outline)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, edge)));
    glBindVertexArray(0);
    // The atlas has no storage yet; Flush fills it when the font reports new pixels.
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete. Linear filtering also gives the distance field its in-between values.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Gives the GL texture for a picture, which must not be null. Pixels are uploaded once per Texture
// object, so a changed picture needs a new object to show.
GLuint UiRenderer::TextureId(const std::shared_ptr<const Texture>& tex) {
    auto it = textures_.find(tex.get());
    // A freed texture's address may come back for a new one: only a live owner counts.
    if (it != textures_.end() && it->second.owner.lock() == tex) return it->second.id;
    if (it != textures_.end()) {
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
    }
    GLuint id = UploadTexture(*tex);
    // The entry holds its owner weakly, so the cache keeps no picture alive.
    textures_[tex.get()] = Cached{tex, id};
    return id;
}

// Appends one rectangle, its corners carried one by one by m, so a rotated object stays rotated.
// Fully transparent ones are dropped before they cost vertices or start a batch.
void UiRenderer::Quad(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
                      glm::vec4 color, GLuint texture, bool sdf, const Outline& outline) {
    if (color.a <= 0.0f) return;
    auto at = [&](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    const float s = sdf ? 1.0f : 0.0f;
    const glm::vec4 rim = outline.color;
    const float e = outline.edge;
    Vertex a{at(lo.x, lo.y), {uvLo.x, uvLo.y}, color, s, rim, e};
    Vertex b{at(hi.x, lo.y), {uvHi.x, uvLo.y}, color, s, rim, e};
    Vertex c{at(hi.x, hi.y), {uvHi.x, uvHi.y}, color, s, rim, e};
    Vertex d{at(lo.x, hi.y), {uvLo.x, uvHi.y}, color, s, rim, e};
    // Only the last batch may grow, since later quads must cover earlier ones: textures A, B, A
    // make three batches, not two.
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, vertices_.size(), 0});
    // Two triangles sharing the diagonal from a to c, written out as six vertices because no index
    // buffer is used.
    for (const Vertex& v : {a, b, c, a, c, d}) vertices_.push_back(v);
    batches_.back().count += 6;
}

// All four corners take the same atlas point, so the rectangle has one even colour and can join a
// batch of letters.
void UiRenderer::Solid(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi, glm::vec4 color) {
    glm::vec2 uv = font_.SolidUv();
    Quad(m, lo, hi, uv, uv, color, atlas_, true);
}

// Shows the left part of a picture, cutting the rectangle and its texture coordinates alike: a
// fill of 0.25 on a width of 200 draws 50 units with the picture's left quarter, unstretched. A
// missing or empty texture becomes a plain rectangle of the same colour.
void UiRenderer::Sprite(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi,
                        const std::shared_ptr<const Texture>& tex, glm::vec4 color, float fill) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    glm::vec2 right(lo.x + (hi.x - lo.x) * fill, hi.y);
    if (!tex || tex->width <= 0 || tex->height <= 0) return Solid(m, lo, right, color);
    Quad(m, lo, right, glm::vec2(0.0f), glm::vec2(fill, 1.0f), color, TextureId(tex), false);
}

// Lays the text out in the box from lo to hi and adds a quad per glyph. clipX, when given, holds
// the left and right limits in the same units as the box.
void UiRenderer::Label(const glm::mat4& m, const std::string& text, const TextStyle& style, glm::vec2 lo,
                       glm::vec2 hi, glm::vec4 color, const Outline& outline,
                       std::optional<glm::vec2> clipX) {
    if (!fontLoaded_ || text.empty()) return;
    for (GlyphQuad q : font_.Layout(text, style, Rect{lo, hi - lo})) {
        if (clipX) {
            // A glyph across an edge shows its inside part, its atlas patch cut in proportion.
            const float from = std::max(q.min.x, clipX->x), to = std::min(q.max.x, clipX->y);
            // Past this test the glyph's width is above zero, so the divisions below are sound.
            if (to <= from) continue;
            const float w = q.max.x - q.min.x;
            const float u0 = q.uvMin.x, du = q.uvMax.x - q.uvMin.x;
            // A glyph from x = 90 to 110 cut at 100 starts halfway into its patch.
            q.uvMin.x = u0 + du * (from - q.min.x) / w;
            q.uvMax.x = u0 + du * (to - q.min.x) / w;
            q.min.x = from;
            q.max.x = to;
        }
        Quad(m, q.min, q.max, q.uvMin, q.uvMax, color, atlas_, true, outline);
    }
}

// Draws the components of one object in a fixed order, later ones over earlier ones, so a Text
// lies over an Image on the same object. Without an active UIRect nothing is drawn.
void UiRenderer::DrawObject(GameObject& o) {
    UIRect* rect = o.GetComponent<UIRect>();
    if (!rect || !rect->IsActiveAndEnabled()) return;
    Rect r = rect->LocalRect();
    glm::vec2 lo = r.min, hi = r.Max();
    const glm::mat4 m = o.transform().LocalToWorld();
    const glm::vec4 tint = TintOf(o);
    // The identity matrix and screen_ make the backdrop cover the whole screen, whatever the
    // canvas's own rectangle or scale.
    if (auto* canvas = o.GetComponent<Canvas>();
        canvas && canvas->IsActiveAndEnabled() && canvas->OwnsTurn() && canvas->backdrop.a > 0.0f)
        Solid(glm::mat4(1.0f), glm::vec2(0.0f), screen_, canvas->backdrop);

    if (auto* img = o.GetComponent<Image>(); img && img->IsActiveAndEnabled()) {
        auto tex = img->SpriteTexture();
        glm::vec2 a = lo, b = hi;
        if (img->preserveAspect && tex && tex->height > 0) {
            // The largest rectangle of the picture's shape that fits, centred: a square picture in
            // a 200 x 100 box gives 2 > 1, so the height rules and it is drawn 100 x 100.
            float aspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
            glm::vec2 size = r.size;
            glm::vec2 fit = size.x / size.y > aspect ? glm::vec2(size.y * aspect, size.y)
                                                     : glm::vec2(size.x, size.x / aspect);
            a = r.Center() - fit * 0.5f;
            b = r.Center() + fit * 0.5f;
        }
        Sprite(m, a, b, tex, Multiply(img->DrawColor(), tint), img->fillAmount);
    }
    if (auto* raw = o.GetComponent<RawImage>(); raw && raw->IsActiveAndEnabled())
        Sprite(m, lo, hi, raw->texture, Multiply(raw->DrawColor(), tint));
    if (auto* bar = o.GetComponent<Bar>(); bar && bar->IsActiveAndEnabled()) {
        Solid(m, lo, hi, bar->backgroundColor);
        // Laid over the background, which stays visible to the right of the filled share.
        Solid(m, lo, glm::vec2(lo.x + r.size.x * bar->Fraction(), hi.y), bar->fillColor);
        if (bar->showText) {
            // Rounds to the nearest whole number, so 99.6 reads as 100.
            auto whole = [](float v) { return std::to_string(static_cast<long long>(std::lround(v))); };
            TextStyle s{static_cast<float>(bar->fontSize), true, TextAnchor::MiddleCenter, false, 1.0f};
            Label(m, whole(bar->value) + " / " + whole(bar->maxValue), s, lo, hi, bar->textColor);
        }
    }
    if (auto* stick = o.GetComponent<Joystick>(); stick && stick->IsActiveAndEnabled() && stick->Visible()) {
        // The stick's centres and radius are already in screen pixels, so the object's matrix must
        // not be applied again. If circle_ was not found, Sprite draws squares instead.
        const glm::mat4 screen(1.0f);
        float radius = stick->ScreenRadius();
        glm::vec2 c = stick->BackgroundCenter(), h = stick->HandleCenter();
        Sprite(screen, c - radius, c + radius, circle_, stick->backgroundColor);
        Sprite(screen, h - radius * 0.45f, h + radius * 0.45f, circle_, stick->handleColor);
    }
    if (auto* field = o.GetComponent<InputField>(); field && field->IsActiveAndEnabled()) {
        glm::vec2 a = lo + glm::vec2(kFieldPadding, 0), b = hi - glm::vec2(kFieldPadding, 0);
        const float size = static_cast<float>(field->fontSize);
        bool empty = field->text.empty();
        TextStyle s{size, false, TextAnchor::MiddleLeft, false, 1.0f, empty};
        // A long text scrolls inside the box to show its end, where the typing happens.
        float width = empty ? 0.0f : font_.Measure(field->text, size, false);
        // A text 300 wide in an inner box of 200 moves left by 100, and the clip limits passed to
        // Label hide what sticks out. A text that fits is not moved.
        float shift = std::max(0.0f, width - (b.x - a.x));
        Label(m, empty ? field->placeholder : field->text, s, a - glm::vec2(shift, 0), b,
              empty ? field->placeholderColor : field->textColor, {}, glm::vec2(a.x, b.x));
        // The caret shows for the first half of each second of the unscaled clock.
        if (field->IsFocused() && std::fmod(now_, 1.0) < 0.5) {
            // Follows the last letter. In a scrolled field that is one unit beyond the inner box,
            // within the padding; with an empty text it stands at the left, before the
            // placeholder.
            float x = a.x + width - shift + 1.0f;
            float mid = (lo.y + hi.y) * 0.5f;
            Solid(m, glm::vec2(x, mid - size * 0.55f), glm::vec2(x + 2.0f, mid + size * 0.55f),
                  field->textColor);
        }
    }
    if (auto* d = o.GetComponent<Dropdown>(); d && d->IsActiveAndEnabled()) {
        TextStyle s{static_cast<float>(d->fontSize), false, TextAnchor::MiddleLeft, false, 1.0f};
        // The arrow has a square as wide as the row is high at the right end, and the caption
        // stops short of it: in a 160 x 30 box the caption runs from 10 to 120 and the arrow from
        // 130 to 160.
        Label(m, d->CaptionText(), s, lo + glm::vec2(kFieldPadding, 0),
              hi - glm::vec2(kFieldPadding + r.size.y, 0), d->textColor);
        s.alignment = TextAnchor::MiddleCenter;
        Label(m, "\u25BE", s, glm::vec2(hi.x - r.size.y, lo.y), hi, d->textColor);
    }
    if (auto* text = o.GetComponent<Text>(); text && text->IsActiveAndEnabled()) {
        TextStyle s{static_cast<float>(text->fontSize), text->bold, text->alignment, text->wrap,
                    text->lineSpacing};
        const glm::vec4 color = Multiply(text->DrawColor(), tint);
        Outline rim;
        if (text->outlineColor.a > 0.0f) {
            rim.color = text->outlineColor;
            rim.color.a *= color.a;  // fades with the letters
            // The edge depends on the letter size as well as the width asked for. A text whose own
            // alpha is 0 loses its outline too, as Quad tests the letters' colour.
            rim.edge = FontAtlas::OutlineEdge(text->outlineWidth, s.size);
        }
        Label(m, text->text, s, lo, hi, color, rim);
    }
}

// Draws the open list's rows in screen pixels. The option rectangles come in that space already,
// while font size and padding are scaled here: at a scale of 2, a size of 20 becomes 40 and the
// padding 20. The horizontal scale serves for both directions.
void UiRenderer::DrawList(Dropdown& d) {
    const glm::mat4 screen(1.0f);
    TextStyle s{static_cast<float>(d.fontSize), false, TextAnchor::MiddleLeft, false, 1.0f};
    float k = d.transform().LossyScale().x;
    s.size *= k;
    for (int i = 0; i < static_cast<int>(d.options.size()); ++i) {
        Rect row = d.OptionScreenRect(i);
        Solid(screen, row.min, row.Max(), i == d.value ? d.selectedColor : d.listColor);
        glm::vec2 pad(kFieldPadding * k, 0);
        Label(screen, d.options[static_cast<size_t>(i)], s, row.min + pad, row.Max() - pad, d.textColor);
    }
}

void UiRenderer::Draw(Context& ctx, int width, int height, RenderStats& stats) {
    Build(ctx, width, height);
    Flush(width, height, stats);
    ReleaseUnused();
}

// Starts the lists afresh and issues no draw calls, yet needs the GL context, because a picture
// met for the first time is uploaded on the way.
void UiRenderer::Build(Context& ctx, int width, int height) {
    vertices_.clear();
    batches_.clear();
    now_ = ctx.time().UnscaledNow();
    screen_ = glm::vec2(width, height);
    // Looked up again in each build until it is found, then kept.
    if (!circle_) circle_ = Textures(ctx).Find("UI/circle");
    std::vector<Dropdown*> open;
    for (GameObject* o : CollectInterface(ctx)) {
        DrawObject(*o);
        if (auto* d = o->GetComponent<Dropdown>(); d && d->IsExpanded()) open.push_back(d);
    }
    for (Dropdown* d : open) DrawList(*d);  // open lists cover everything
}

// Frees GL textures whose pictures are gone. Between Build and Flush it could delete an id that a
// batch still names.
void UiRenderer::ReleaseUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void UiRenderer::AddFingerprint(FrameHash& hash) const {
    // Vertex holds floats only, so its bytes carry no padding.
    static_assert(sizeof(Vertex) == sizeof(float) * 14);
    hash.Bytes(vertices_.data(), vertices_.size() * sizeof(Vertex));
    // A batch's first vertex is the sum of the counts before it, so texture and count describe it
    // fully.
    for (const Batch& b : batches_) {
        hash.Add(static_cast<unsigned>(b.texture));
        hash.Add(static_cast<uint64_t>(b.count));
    }
    // New letters in the atlas change what the same vertices show.
    hash.Add(font_.GlyphsAdded());
}

void UiRenderer::Flush(int width, int height, RenderStats& stats) {
    // With nothing to draw, the GL state is left as it was.
    if (vertices_.empty()) return;
    if (font_.Dirty()) {
        glBindTexture(GL_TEXTURE_2D, atlas_);
        // Atlas rows are single bytes without padding, while GL's default of 4 assumes rows padded
        // to a multiple of four.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, font_.Pixels().data());
        font_.ClearDirty();
    }
    // List order alone decides what covers what, and a mirrored object, whose triangles wind the
    // other way, must still show.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: half-transparent over 1
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(glGetUniformLocation(program_, "uScreen"), static_cast<float>(width),
                static_cast<float>(height));
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        stats.drawCalls++;
    }
    glBindVertexArray(0);
    // Depth test and culling stay off, so a 3D pass that follows has to set its own.
    glDisable(GL_BLEND);
}

}  // namespace bs::render
