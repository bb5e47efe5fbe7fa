#pragma once
// What a player may turn off or down in the drawing of their own client.

namespace bs {
class Context;
}

namespace bs::render {

struct RenderSettings {
    bool shadows = true;  // the sun's shadow map, where the scene's light asks for one
    // The share of the screen's width and height the world is drawn at (0.25-1): below 1 the
    // cameras draw into a smaller picture that is then stretched over the screen, pixel for
    // pixel, and the interface is drawn on top at the screen's own resolution.
    float renderScale = 1.0f;
};

RenderSettings& Settings(Context& ctx);

}  // namespace bs::render
