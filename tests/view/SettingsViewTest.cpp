// The player's graphics and accessibility settings on the drawn screen of a real match: the world
// drawn at a lower render scale under an interface at full resolution.

#include "ViewFixture.h"

#include <utility>

#include "economy/PlayerSettings.h"
#include "platform/ui/UIRect.h"

namespace {

// 2 x 2 squares (on the even grid) inside [lo, hi) whose four pixels are not all the same.
int UnevenSquares(const bs::Texture& t, glm::ivec2 lo, glm::ivec2 hi) {
    int n = 0;
    for (int y = lo.y & ~1; y + 1 < hi.y; y += 2)
        for (int x = lo.x & ~1; x + 1 < hi.x; x += 2) {
            const glm::vec4 c = t.Pixel(x, y);
            n += c != t.Pixel(x + 1, y) || c != t.Pixel(x, y + 1) || c != t.Pixel(x + 1, y + 1);
        }
    return n;
}

void SetRenderScale(bs::Context& ctx, int percent) {
    PlayerSettings::Of(ctx).renderScale = percent;
    PlayerSettings::Apply(ctx);
}

}  // namespace

VIEW_TEST(AtHalfRenderScaleTheWorldIsDrawnInBlocksUnderAnInterfaceAtFullResolution) {
    LookDown(10);
    const bs::Texture full = Shot("render-scale-100");
    SetRenderScale(*ctx, 50);
    const bs::Texture half = Shot("render-scale-50");
    SetRenderScale(*ctx, 100);
    EXPECT_EQ(Differing(Shot("render-scale-100-again"), full, {0, 0}, {kW, kH}), 0) << "back to full";

    // The middle of the view: the world only (the aim mark at the very centre left out).
    for (const auto& [lo, hi] : {std::pair{glm::ivec2{300, 190}, glm::ivec2{460, 250}},
                                 std::pair{glm::ivec2{100, 280}, glm::ivec2{400, 330}}}) {
        EXPECT_GT(UnevenSquares(full, lo, hi), 20) << "the world has detail there at full scale";
        EXPECT_EQ(UnevenSquares(half, lo, hi), 0) << "two by two blocks at half scale";
    }
    // The interface on top keeps every pixel of its own: its texts' edges fall between blocks.
    for (const char* element : {"PlayerHUD/HealthBar", "Canvas/MenuButton", "PlayerHUD/JumpButton"}) {
        bs::UIRect* rect = ctx->Find(element)->GetComponent<bs::UIRect>();
        const bs::Rect r = rect->ScreenRect();
        const glm::ivec2 lo{static_cast<int>(r.min.x), kH - static_cast<int>(r.Max().y)};
        const glm::ivec2 hi{static_cast<int>(r.Max().x), kH - static_cast<int>(r.min.y)};
        EXPECT_GT(UnevenSquares(half, lo, hi), 20) << element;
        EXPECT_LT(DifferingUnder(half, full, element), (hi.x - lo.x) * (hi.y - lo.y) / 4) << element;
    }
}
