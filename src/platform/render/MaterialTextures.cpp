/*
 * Computes surface textures on the CPU, one square RGBA image per material kind.
 * MakeMaterialTexture samples Texel at the centre of each pixel, and Texel picks a pattern by
 * material and works out its value from u and v alone. The patterns take per-cell variation from
 * Hash, smooth detail from Noise and three octaves of it from Fractal. Nothing is kept between
 * calls and the seeds are constants, so the same material and size give the same texels again.
 */
#include "platform/render/MaterialTextures.h"

#include <algorithm>
#include <cmath>

namespace bs::render {

namespace {

// A repeatable pseudo-random value in [0, 1) for an integer lattice point.
float Hash(int x, int y, int seed) {
    // Unsigned arithmetic lets negative coordinates and overflowing products wrap, where signed
    // overflow would be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Only 24 bits are kept because a float holds them exactly: the largest result is 16777215 /
    // 16777216, so rounding cannot reach 1.
    return static_cast<float>((h ^ (h >> 16)) & 0xffffffu) / 16777216.0f;
}

// Smooth value noise that wraps every `period` lattice cells, so textures tile.
float Noise(float x, float y, int period, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Wraps lattice indices into 0 to period - 1, negative ones too: with period 4, -1 becomes 3
    // and 4 becomes 0. A single % would leave -1 negative.
    auto at = [&](int i, int j) {
        return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    // These weights have zero slope at 0 and 1, so no creases show along the lattice lines.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// A few octaves of noise over the unit square (u, v in [0, 1)), tiling.
float Fractal(float u, float v, int cells, int seed) {
    float sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < 3; ++o) {
        // Each octave passes its own cell count as the period, so it repeats exactly over the unit
        // square: 8 cells give 8, 16 and 32, weighted 1, 0.5 and 0.25.
        const int c = cells << o;
        sum += amp * Noise(u * static_cast<float>(c), v * static_cast<float>(c), c, seed + o);
        weight += amp;
        amp *= 0.5f;
    }
    // Dividing by the summed weights (1.75) keeps the result in the range of a single Noise call.
    return sum / weight;
}

struct Rgb {
    float r, g, b;
};

Rgb Scale(Rgb c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

Rgb Texel(Material m, float u, float v) {
    switch (m) {
        case Material::Wood: {
            // Four planks across, each with its own shade, grain along the plank and dark seams.
            const int plank = static_cast<int>(v * 4);
            const float inPlank = v * 4 - static_cast<float>(plank);
            // Few cells along u against 40 along v stretch the noise into streaks, and a seed per
            // plank stops the grain from running on across a seam.
            const float grain = Noise(u * 3, v * 40, 40, 11 + plank);
            const float shade = 0.82f + 0.18f * Hash(plank, 0, 5) + 0.18f * (grain - 0.5f);
            // The seam takes 0.06 of a plank at one edge and 0.04 at the other, so neighbours
            // share one dark line a tenth of a plank wide.
            const float seam = inPlank < 0.06f || inPlank > 0.96f ? 0.55f : 1.0f;
            return Scale({1.0f, 0.93f, 0.85f}, shade * seam);
        }
        case Material::Brick: {
            // Running bond: rows of bricks, every other row shifted by half a brick, light mortar.
            const float rows = 8, perRow = 4;
            const int row = static_cast<int>(v * rows);
            // The number of rows is even, so the half-brick shift still alternates where the
            // texture repeats in v.
            const float shift = (row % 2) * 0.5f;
            const float bu = u * perRow + shift;
            const float fu = bu - std::floor(bu), fv = v * rows - static_cast<float>(row);
            // Mortar is cut from the low edges only, as the next brick brings its own. At u 0.3, v
            // 0.2: row 1, bu 1.7, fu 0.7, fv 0.6, so this is inside brick 1.
            if (fu < 0.06f || fv < 0.12f) return {0.95f, 0.93f, 0.88f};
            const int brick = static_cast<int>(std::floor(bu));
            const float shade = 0.7f + 0.22f * Hash(brick, row, 3) + 0.12f * (Fractal(u, v, 8, 9) - 0.5f);
            return Scale({1.0f, 0.88f, 0.82f}, shade);
        }
        case Material::Stone: {
            // Irregular cobbles: cells of a jittered grid with dark gaps between them.
            const int cells = 4;
            const float x = u * cells, y = v * cells;
            float best = 9, second = 9;
            int id = 0;
            // Points stay 0.2 to 0.8 into their cell, so the own cell's point is at most 1.13 away
            // and those two cells off at least 1.2: the 3 x 3 search cannot miss the nearest.
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const int cx = static_cast<int>(std::floor(x)) + i,
                              cy = static_cast<int>(std::floor(y)) + j;
                    // The wrapped cell picks the jitter and id, while the position below uses the
                    // unwrapped one: cell -1 looks like cell 3 but lies left of 0, so cobbles
                    // continue across the border.
                    const int wx = ((cx % cells) + cells) % cells, wy = ((cy % cells) + cells) % cells;
                    const float px = static_cast<float>(cx) + 0.2f + 0.6f * Hash(wx, wy, 21);
                    const float py = static_cast<float>(cy) + 0.2f + 0.6f * Hash(wx, wy, 22);
                    const float d = std::hypot(x - px, y - py);
                    if (d < best) {
                        second = best;
                        best = d;
                        id = wx + wy * cells;
                    } else if (d < second) {
                        second = d;
                    }
                }
            // Where the two nearest points are almost equally far, the texel lies in a gap. Full
            // brightness returns once the distances differ by a sixth of a cell.
            const float edge = std::clamp((second - best) * 6.0f, 0.0f, 1.0f);
            const float shade = (0.72f + 0.2f * Hash(id, 1, 7) + 0.16f * (Fractal(u, v, 8, 4) - 0.5f)) *
                                (0.45f + 0.55f * edge);
            return Scale({1.0f, 1.0f, 1.02f}, shade);
        }
        case Material::Steel: {
            // Brushed plates, two by two, with a dark seam and a rivet near each corner.
            const float pu = u * 2 - std::floor(u * 2), pv = v * 2 - std::floor(v * 2);
            const float brushed = 0.86f + 0.1f * (Noise(u * 2, v * 64, 64, 31) - 0.5f);
            if (pu < 0.03f || pv < 0.03f) return Scale({1, 1, 1}, 0.45f);
            // The rivets' 1.15 is above 1 on purpose of contrast with the plate; Byte clamps it to
            // full white.
            for (float cx : {0.12f, 0.88f})
                for (float cy : {0.12f, 0.88f})
                    if (std::hypot(pu - cx, pv - cy) < 0.045f) return Scale({1, 1, 1}, 1.15f);
            // Brightest on the plate's diagonal where pu + pv is 1, fading to nothing at the two
            // corners away from it.
            const float sheen = 0.06f * (1.0f - std::abs(pu + pv - 1.0f));
            return Scale({1.0f, 1.0f, 1.0f}, brushed + sheen);
        }
        case Material::Grass: {
            const float n = Fractal(u, v, 8, 41), blades = Noise(u * 64, v * 64, 64, 42);
            return Scale({0.92f, 1.0f, 0.85f}, 0.68f + 0.3f * n + 0.16f * (blades - 0.5f));
        }
        case Material::Sand: {
            const float n = Fractal(u, v, 4, 51),
                        grains = Hash(static_cast<int>(u * 128), static_cast<int>(v * 128), 52);
            // Six whole waves fit along v, so the ripples meet at the repeat; the noise shifts
            // them by up to 0.08 in v to bend the lines.
            const float ripple = 0.02f * std::sin((v + 0.08f * n) * 6.2831853f * 6);
            return Scale({1.0f, 0.97f, 0.9f}, 0.76f + 0.14f * n + 0.08f * (grains - 0.5f) + ripple);
        }
        case Material::Concrete: {
            // Large slabs with thin joints and speckles.
            const float pu = u * 2 - std::floor(u * 2), pv = v * 2 - std::floor(v * 2);
            if (pu < 0.015f || pv < 0.015f) return Scale({1, 1, 1}, 0.55f);
            const float n = Fractal(u, v, 8, 61),
                        speck = Hash(static_cast<int>(u * 128), static_cast<int>(v * 128), 62);
            return Scale({1, 1, 1}, 0.74f + 0.14f * n + (speck > 0.93f ? -0.12f : 0.0f));
        }
        case Material::Water: {
            // Not a colour: the ripples' slopes along u and v (0.5 is level) and their height.
            const float e = 1.0f / 256.0f;
            auto h = [](float x, float y) { return Fractal(x, y, 6, 71); };
            // Central differences across 2e, one texel at the default size. Noise wraps, so
            // samples beyond 0 or 1 are valid.
            const float du = (h(u + e, v) - h(u - e, v)) / (2 * e),
                        dv = (h(u, v + e) - h(u, v - e)) / (2 * e);
            // Slopes from -12 to 12 fill the range 0 to 1, and Byte clips steeper ones. A slope of
            // 6 is stored as 0.75; (value - 0.5) * 24 turns it back.
            return {0.5f + du / 24.0f, 0.5f + dv / 24.0f, h(u, v)};
        }
        case Material::Stripes: {
            // Eight diagonal bands, light and dark by turns, with soft edges so they do not shimmer.
            const float t = (u + v) * 4.0f, f = t - std::floor(t);
            // At f 0 the clamp gives 1 (brightness 0.9), at f 0.5 it gives 0 (0.3); each edge
            // blends over a twelfth of a light and dark pair.
            const float light = std::clamp((std::abs(f - 0.5f) - 0.22f) * 12.0f + 0.5f, 0.0f, 1.0f);
            return Scale({1, 1, 1}, 0.3f + 0.6f * light);
        }
        case Material::None:
            break;
    }
    return {1, 1, 1};
}

uint8_t Byte(float v) {
    // Clamping comes before the cast, since converting an out-of-range float is undefined; the
    // added 0.5 rounds to the nearest step.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

std::vector<uint8_t> MakeMaterialTexture(Material material, int size) {
    std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel centres keep u and v strictly between 0 and 1, so cell indices such as the
            // plank number stay in range.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const Rgb c = Texel(material, u, v);
            uint8_t* p =
                &out[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = 255;
        }
    return out;
}

}  // namespace bs::render
