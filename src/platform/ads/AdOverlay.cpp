/*
 * Builds the widget trees of the full-screen advertisement and of the banner strip from ordinary
 * canvases, images, texts and a button. BuildOverlay and BuildBanner each start a root canvas of
 * their own and hang the pieces made by Element, Fill and Label under it. Nothing here keeps state
 * or runs a clock: BuildOverlay hands back pointers to the parts that change, and its caller
 * drives the countdown, the progress bar and the close button. The caller also destroys the
 * returned root.
 */
#include "platform/ads/AdOverlay.h"

#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace bs::ads {

namespace {

// Above every canvas of the game: the banner above the game, advertisements above the banner.
constexpr int kOverlayOrder = 1000;
constexpr int kBannerOrder = 900;

// Anchors are fractions of the parent and the pivot a fraction of the element itself, with y = 1
// at the top. With all three at {0, 1}, a position of {24, -20} puts the element's top-left corner
// 24 right of and 20 below the parent's.
struct Box {
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f}, size{100.0f};
};

GameObject* Element(Context& ctx, GameObject* parent, const char* name, const Box& b) {
    GameObject* o = ctx.CreateObject(name, parent);
    auto* r = o->AddComponent<UIRect>();
    r->anchorMin = b.anchorMin;
    r->anchorMax = b.anchorMax;
    r->pivot = b.pivot;
    r->anchoredPosition = b.position;
    r->sizeDelta = b.size;
    return o;
}

// Touches pass through unless asked otherwise, so decoration such as the blocks or the progress
// bar never takes one meant for a button.
Image* Fill(GameObject* o, glm::vec4 color, bool blocksTouches = false) {
    auto* image = o->AddComponent<Image>();
    image->color = color;
    image->raycastTarget = blocksTouches;
    return image;
}

Text* Label(GameObject* o, const std::string& text, int size, TextAnchor alignment, bool bold = false) {
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = alignment;
    t->bold = bold;
    return t;
}

GameObject* RootCanvas(Context& ctx, const char* name, int order) {
    GameObject* root = ctx.CreateObject(name);
    root->SetSurvivesLoads(true);  // an advertisement outlives the scene it was shown in
    root->AddComponent<Canvas>()->sortingOrder = order;
    return root;
}

// Anchors in opposite corners with no extra size: the element covers its parent exactly, whatever
// size that has.
const Box kStretch{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

// The house advertisement: a little tower of blocks and the game's name.
void Artwork(Context& ctx, GameObject* root) {
    const glm::vec4 colors[] = {{0.76f, 0.56f, 0.33f, 1}, {0.7f, 0.3f, 0.25f, 1}, {0.55f, 0.57f, 0.6f, 1}};
    // The x positions are -70, 0 and 70, so 64 wide blocks stand 6 apart; the middle one is raised
    // from 110 to 180, which makes the tower's top.
    for (int i = 0; i < 3; ++i)
        Fill(Element(ctx, root, "Block",
                     {{0.5f, 0.5f},
                      {0.5f, 0.5f},
                      {0.5f, 0.5f},
                      {-70.0f + 70.0f * i, 110.0f + (i == 1 ? 70.0f : 0.0f)},
                      {64, 64}}),
             colors[i]);
    Label(Element(ctx, root, "Title", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {900, 90}}),
          "BRICKSTORM", 72, TextAnchor::MiddleCenter, true)
        ->color = {1.0f, 0.85f, 0.3f, 1.0f};
    Label(Element(ctx, root, "Slogan", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {900, 40}}),
          "Build to escape. Survive the storm.", 30, TextAnchor::MiddleCenter);
}

}  // namespace

OverlayParts BuildOverlay(Context& ctx, const std::string& label, bool rewarded) {
    OverlayParts parts;
    parts.root = RootCanvas(ctx, "AdOverlay", kOverlayOrder);
    // The backdrop takes every touch: nothing below reacts while an advertisement is up.
    GameObject* backdrop = Element(ctx, parts.root, "Backdrop", kStretch);
    backdrop->GetComponent<UIRect>()->ignoreSafeArea = true;  // the whole screen, notch included
    Fill(backdrop, {0.05f, 0.06f, 0.11f, 0.97f}, true);
    Label(Element(ctx, parts.root, "Label", {{0, 1}, {0, 1}, {0, 1}, {24, -20}, {600, 36}}), label, 24,
          TextAnchor::MiddleLeft)
        ->color = {0.7f, 0.72f, 0.8f, 1.0f};
    Artwork(ctx, parts.root);
    parts.countdown =
        Label(Element(ctx, parts.root, "Countdown", {{1, 1}, {1, 1}, {1, 1}, {-110, -26}, {320, 40}}), "", 26,
              TextAnchor::MiddleRight);
    // The button covers 20 to 84 units from the right edge; the countdown ends at 110, so the two
    // never overlap.
    GameObject* close = Element(ctx, parts.root, "Close", {{1, 1}, {1, 1}, {1, 1}, {-20, -14}, {64, 64}});
    Fill(close, {0.25f, 0.27f, 0.33f, 1.0f}, true);
    parts.close = close->AddComponent<Button>();
    Label(Element(ctx, close, "Text", kStretch), "X", 34, TextAnchor::MiddleCenter, true);
    if (rewarded) {
        GameObject* track =
            Element(ctx, parts.root, "Track", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {800, 14}});
        Fill(track, {0.2f, 0.22f, 0.28f, 1.0f});
        // The bar spans the whole track and grows through fillAmount, from 0 to 1, instead of
        // being resized.
        parts.progress = Fill(Element(ctx, track, "Progress", kStretch), {0.35f, 0.8f, 0.4f, 1.0f});
        parts.progress->fillAmount = 0.0f;
    }
    return parts;
}

GameObject* BuildBanner(Context& ctx, bool top, bool testing) {
    GameObject* root = RootCanvas(ctx, "AdBanner", kBannerOrder);
    // One number serves as anchor and pivot: 1 hangs the strip from the top edge, 0 stands it on
    // the bottom one. Either way it is as wide as the screen and 56 high.
    const float edge = top ? 1.0f : 0.0f;
    GameObject* strip = Element(ctx, root, "Strip", {{0, edge}, {1, edge}, {0.5f, edge}, {0, 0}, {0, 56}});
    Fill(strip, {0.1f, 0.12f, 0.2f, 0.95f}, true);
    Label(Element(ctx, strip, "Text", kStretch),
          std::string(testing ? "Test ad  " : "Ad  ") + "BRICKSTORM: new blocks and characters in the shop",
          24, TextAnchor::MiddleCenter);
    return root;
}

}  // namespace bs::ads
