#pragma once
// What a player may turn off in the drawing of their own client.

namespace bs {
class Context;
}

namespace bs::render {

struct RenderSettings {
    bool shadows = true;  // the sun's shadow map, where the scene's light asks for one
};

RenderSettings& Settings(Context& ctx);

}  // namespace bs::render
