// The built-in sprites, painted by code: the disaster icons, the item icons
// and the round shape of the on-screen joystick.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/Texture.h"

namespace bs::render {

namespace {

// Shape coordinates further down are written for a 128 pixel square with its centre at (64, 64),
// so changing this alone would not scale the drawings.
constexpr int kSize = 128;
using glm::vec2;
using glm::vec4;
using Shape = std::function<float(vec2)>;  // signed distance in pixels, negative inside

// Paints shapes over each other with smooth edges; y runs up.
class Painter {
public:
    Painter() : image_(kSize, kSize) {}
    // Samples the shape at every pixel centre and blends the colour over what is already there, so
    // the order of Fill calls is the order of layers.
    void Fill(const Shape& shape, vec4 color) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Turns distance into an edge one pixel wide: -0.5 gives full coverage, 0 gives
                // half and 0.5 gives none. A shape whose values are not in pixels gets a sharper
                // or softer edge.
                float coverage = std::clamp(0.5f - shape(vec2(x + 0.5f, y + 0.5f)), 0.0f, 1.0f);
                if (coverage <= 0) continue;
                // Shapes count y from the bottom but image rows start at the top, so y = 0 lands
                // in row 127.
                int row = kSize - 1 - y;
                vec4 dst = image_.Pixel(x, row);
                float a = color.a * coverage;
                float outA = a + dst.a * (1 - a);
                vec4 out(0.0f);
                // Colours are stored without alpha multiplied in, hence the division by the
                // resulting alpha; the test avoids dividing by zero. White at alpha 0.5 over
                // opaque black gives outA = 1 and a grey of 0.5.
                if (outA > 0)
                    out = vec4((glm::vec3(color) * a + glm::vec3(dst) * dst.a * (1 - a)) / outA, outA);
                image_.SetPixel(x, row, out);
            }
        }
    }
    // Moves the image out, so a painter is finished after this call.
    Texture Take() { return std::move(image_); }

private:
    Texture image_;
};

Shape Circle(vec2 c, float r) {
    return [=](vec2 p) { return glm::distance(p, c) - r; };
}
Shape Ring(vec2 c, float r, float width) {
    // The width is centred on r: radius 40 with width 4 covers 38 to 42.
    return [=](vec2 p) { return std::abs(glm::distance(p, c) - r) - width * 0.5f; };
}
Shape Segment(vec2 a, vec2 b, float width) {
    return [=](vec2 p) {
        vec2 ab = b - a;
        // Clamping t to the ends gives the line round caps that reach half the width beyond a and
        // b. The two points must differ, since their squared distance is the divisor.
        float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        return glm::distance(p, a + ab * t) - width * 0.5f;
    };
}
Shape Box(vec2 c, vec2 half, float radius) {
    return [=](vec2 p) {
        // half is the full half extent including the rounding; the radius is taken off here and
        // given back at the end, so rounding a corner does not enlarge the box.
        vec2 q = glm::abs(p - c) - half + radius;
        return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}
// Any simple polygon, by winding and distance to its edges.
Shape Polygon(std::vector<vec2> pts) {
    return [pts = std::move(pts)](vec2 p) {
        float d = 1e9f;
        bool inside = false;
        // j trails i by one and starts at the last point, which closes the outline without
        // repeating the first point. Either winding direction works.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            vec2 a = pts[j], b = pts[i], ab = b - a;
            float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
            d = std::min(d, glm::distance(p, a + ab * t));
            // Counts the edges to the right of p; an odd number means inside. Comparing with > on
            // both ends counts a shared corner once and skips horizontal edges, which would
            // otherwise divide by zero.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * ab.x) inside = !inside;
        }
        return inside ? -d : d;
    };
}
Shape Union(Shape a, Shape b) {
    return [=](vec2 p) { return std::min(a(p), b(p)); };
}
Shape Intersect(Shape a, Shape b) {
    // The larger value is negative only where both shapes are. Away from the outline it may
    // understate the true distance, but its sign stays right, which is what filling depends on.
    return [=](vec2 p) { return std::max(a(p), b(p)); };
}
Shape Subtract(Shape a, Shape b) {
    // Negating b swaps its inside and outside, so this is a intersected with everything except b.
    return [=](vec2 p) { return std::max(a(p), -b(p)); };
}
Shape Star(vec2 c, float outer, float inner, int points) {
    std::vector<vec2> pts;
    // Corners alternate between the outer and inner radius, starting with an outer one straight
    // up. Five points make ten corners 36 degrees apart.
    for (int i = 0; i < points * 2; ++i) {
        float a =
            glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / static_cast<float>(points);
        float r = i % 2 ? inner : outer;
        pts.push_back(c + vec2(std::cos(a), std::sin(a)) * r);
    }
    return Polygon(pts);
}
Shape Cloud(vec2 c, float k) {
    // k scales offsets and radii alike. The two side circles and the box all end at 16 * k below
    // c, which gives the cloud a flat base.
    return Union(
        Union(Circle(c + vec2(-18, 0) * k, 16 * k), Circle(c + vec2(4, 8) * k, 22 * k)),
        Union(Circle(c + vec2(24, -2) * k, 14 * k), Box(c + vec2(3, -8) * k, vec2(27, 8) * k, 8 * k)));
}
// Water whose top is a wave around height y.
Shape Waves(float y, float amplitude, float period) {
    // This is the height above the wave, not the nearest distance, so slopes get a slightly
    // sharper edge. Everything below the wave counts as inside, so the icons clip it with InBadge.
    return [=](vec2 p) { return p.y - (y + amplitude * std::sin(p.x / period * glm::two_pi<float>())); };
}

const vec2 kCenter(64, 64);
const vec4 kWhite(1, 1, 1, 1);

// A round badge: a coloured disc with a lighter rim, the base of every disaster icon.
Painter Badge(vec4 color) {
    Painter p;
    // The larger disc stays visible only between radius 55 and 60, as a rim at 60 percent of the
    // colour.
    p.Fill(Circle(kCenter, 60), vec4(glm::vec3(color) * 0.6f, 1));
    p.Fill(Circle(kCenter, 55), color);
    return p;
}
Shape InBadge(Shape s) {
    // Clips to the inner disc so that a drawing never paints over the rim.
    return Intersect(s, Circle(kCenter, 55));
}

Texture Tsunami() {
    Painter p = Badge({0.55f, 0.8f, 0.95f, 1});
    // A tall wave curling over to the right, foam along its crest, over the sea.
    const vec4 deep(0.08f, 0.3f, 0.65f, 1);
    // Cutting a smaller circle out of the right side leaves a crescent open to the right.
    p.Fill(InBadge(Subtract(Circle({52, 58}, 34), Circle({70, 64}, 20))), deep);
    // The extra shape is negative only where y > 62 and x < 66, which keeps just the upper left
    // arc of the ring.
    p.Fill(Intersect(Ring({52, 58}, 31, 5), [](vec2 q) { return std::max(62.0f - q.y, q.x - 66.0f); }),
           kWhite);
    p.Fill(InBadge(Waves(32, 4, 32)), {0.05f, 0.22f, 0.5f, 1});
    return p.Take();
}

Texture Flood() {
    Painter p = Badge({0.25f, 0.6f, 0.7f, 1});
    p.Fill(Polygon({{36, 40}, {92, 40}, {92, 74}, {64, 98}, {36, 74}}), kWhite);
    p.Fill(Box({74, 58}, {7, 9}, 1), {0.25f, 0.6f, 0.7f, 1});
    // Painted last and slightly see-through, so the lower part of the house and door shows faintly
    // under water.
    p.Fill(InBadge(Waves(56, 4, 32)), {0.12f, 0.38f, 0.75f, 0.92f});
    return p.Take();
}

Texture AcidRain() {
    Painter p = Badge({0.2f, 0.35f, 0.2f, 1});
    p.Fill(Cloud({62, 76}, 1.0f), {0.85f, 0.88f, 0.85f, 1});
    for (vec2 d : {vec2(44, 40), vec2(66, 32), vec2(86, 42)})
        p.Fill(Union(Circle(d, 6), Polygon({d + vec2(-5.5f, 2), d + vec2(5.5f, 2), d + vec2(0, 16)})),
               {0.55f, 0.95f, 0.2f, 1});
    return p.Take();
}

Texture Blizzard() {
    Painter p = Badge({0.45f, 0.7f, 0.92f, 1});
    // Each line runs through the centre, so three of them, 60 degrees apart, make six arms.
    for (int i = 0; i < 3; ++i) {
        float a = glm::pi<float>() * static_cast<float>(i) / 3.0f + glm::half_pi<float>();
        vec2 d(std::cos(a), std::sin(a));
        p.Fill(Segment(kCenter - d * 40.0f, kCenter + d * 40.0f, 7), kWhite);
        for (float s : {-1.0f, 1.0f}) {
            vec2 tip = kCenter + d * (26.0f * s);
            vec2 side(-d.y, d.x);
            // s picks the end of the line. d * s points outward and side points across it, so the
            // two twigs leave the arm at 45 degrees on either side.
            p.Fill(Segment(tip, tip + (d * s + side) * 10.0f, 5), kWhite);
            p.Fill(Segment(tip, tip + (d * s - side) * 10.0f, 5), kWhite);
        }
    }
    return p.Take();
}

Texture Thunderbolts() {
    Painter p = Badge({0.3f, 0.22f, 0.48f, 1});
    p.Fill(Cloud({62, 86}, 0.9f), {0.72f, 0.72f, 0.8f, 1});
    p.Fill(Polygon({{66, 80}, {46, 52}, {62, 52}, {52, 20}, {84, 60}, {68, 60}, {80, 80}}),
           {1.0f, 0.86f, 0.15f, 1});
    return p.Take();
}

Texture Blackhole() {
    Painter p = Badge({0.12f, 0.05f, 0.2f, 1});
    for (int i = 0; i < 4; ++i)
        p.Fill(Ring(kCenter, 18.0f + 9.0f * static_cast<float>(i), 4), {0.7f, 0.35f, 1.0f, 0.9f - 0.18f * i});
    // Radius 16 is exactly the inner edge of the first ring, which spans 16 to 20.
    p.Fill(Circle(kCenter, 16), {0, 0, 0, 1});
    return p.Take();
}

Texture UfoAttack() {
    Painter p = Badge({0.14f, 0.16f, 0.3f, 1});
    p.Fill(InBadge(Polygon({{52, 66}, {76, 66}, {98, 14}, {30, 14}})), {1.0f, 0.95f, 0.5f, 0.45f});
    p.Fill(Circle({64, 78}, 16), {0.45f, 0.95f, 0.95f, 1});
    // An ellipse with half axes 40 and 12. The scaled length is 1 on the outline; multiplying by
    // 12 turns it back into pixels at the top and bottom, while the pointed ends get a softer
    // edge.
    p.Fill([](vec2 q) { return (glm::length((q - vec2(64, 70)) / vec2(40, 12)) - 1.0f) * 12.0f; },
           {0.75f, 0.78f, 0.82f, 1});
    for (float x : {44.0f, 64.0f, 84.0f}) p.Fill(Circle({x, 70}, 3.5f), {1.0f, 0.4f, 0.3f, 1});
    return p.Take();
}

Texture Coin() {
    Painter p;
    p.Fill(Circle(kCenter, 58), {0.78f, 0.52f, 0.08f, 1});
    p.Fill(Circle(kCenter, 50), {1.0f, 0.8f, 0.2f, 1});
    p.Fill(Ring(kCenter, 40, 4), {0.88f, 0.62f, 0.12f, 1});
    p.Fill(Star(kCenter, 24, 10, 5), {1.0f, 0.93f, 0.55f, 1});
    return p.Take();
}

Texture Gem() {
    Painter p;
    const std::vector<vec2> outline = {{22, 84}, {42, 106}, {86, 106}, {106, 84}, {64, 20}};
    p.Fill(Polygon(outline), {0.1f, 0.55f, 0.85f, 1});
    // Each facet lies within the outline and covers part of the one before, so the lighter ones
    // have to come later.
    p.Fill(Polygon({{22, 84}, {106, 84}, {64, 20}}), {0.2f, 0.75f, 1.0f, 1});
    p.Fill(Polygon({{44, 84}, {84, 84}, {64, 20}}), {0.45f, 0.88f, 1.0f, 1});
    p.Fill(Polygon({{42, 106}, {86, 106}, {74, 84}, {54, 84}}), {0.65f, 0.95f, 1.0f, 1});
    return p.Take();
}

Texture ExperienceStar() {
    Painter p;
    // A five-pointed star reaches higher above its centre than below it; moving it down by 4
    // balances it in the square.
    p.Fill(Star(kCenter + vec2(0, -4), 60, 26, 5), {0.85f, 0.45f, 0.05f, 1});
    p.Fill(Star(kCenter + vec2(0, -4), 50, 21, 5), {1.0f, 0.78f, 0.15f, 1});
    return p.Take();
}

Texture Padlock() {
    Painter p;
    // Keeps the ring above y = 70 as the shackle's arch. The segments below continue it at x = 40
    // and 88, which is 64 minus and plus the ring's radius, and the body then covers their lower
    // ends.
    p.Fill(Intersect(Ring({64, 78}, 24, 10), [](vec2 q) { return 70.0f - q.y; }), {0.62f, 0.64f, 0.68f, 1});
    p.Fill(Segment({40, 60}, {40, 80}, 10), {0.62f, 0.64f, 0.68f, 1});
    p.Fill(Segment({88, 60}, {88, 80}, 10), {0.62f, 0.64f, 0.68f, 1});
    p.Fill(Box({64, 44}, {36, 30}, 8), {0.95f, 0.72f, 0.2f, 1});
    p.Fill(Union(Circle({64, 50}, 7), Box({64, 36}, {3.5f, 10}, 2)), {0.35f, 0.22f, 0.05f, 1});
    return p.Take();
}

Texture Block() {
    Painter p;
    // Corners of a cube seen from above at an angle. The three faces share mid, and each upright
    // edge is 52 pixels long, so moving one corner means moving its partner too.
    const vec2 top(64, 112), left(16, 88), right(112, 88), mid(64, 64), bl(16, 36), br(112, 36),
        bottom(64, 12);
    p.Fill(Polygon({top, right, mid, left}), {0.95f, 0.7f, 0.4f, 1});
    p.Fill(Polygon({left, mid, bottom, bl}), {0.78f, 0.5f, 0.25f, 1});
    p.Fill(Polygon({mid, right, br, bottom}), {0.6f, 0.36f, 0.16f, 1});
    return p.Take();
}

Texture Disc() {
    Painter p;
    // Radius 63 leaves a pixel of margin, so the soft edge is not cut off at the image border.
    p.Fill(Circle(kCenter, 63), kWhite);
    return p.Take();
}

// Pairs each texture name with the function that paints it, handing over the function and not a
// finished image. The painters are local to this file, so a new sprite needs its own entry here.
const BuiltInTextureRegistrar kIcons[] = {
    {"DTsunami/icon", Tsunami},
    {"DFlood/icon", Flood},
    {"DAcidRain/icon", AcidRain},
    {"DBlizzard/icon", Blizzard},
    {"DThunderbolts/icon", Thunderbolts},
    {"DBlackhole/icon", Blackhole},
    {"DUFOAttack/icon", UfoAttack},
    {"Icons/coin", Coin},
    {"Icons/gem", Gem},
    {"Icons/xp", ExperienceStar},
    {"Icons/padlock", Padlock},
    {"Icons/block", Block},
    {"UI/circle", Disc},
};

}  // namespace

}  // namespace bs::render
