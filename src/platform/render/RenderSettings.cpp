/*
 * Fetches a client's RenderSettings from its Context, by reference rather than as a copy.
 */
#include "platform/render/RenderSettings.h"

#include "platform/engine/Context.h"

namespace bs::render {

RenderSettings& Settings(Context& ctx) {
    return ctx.Global<RenderSettings>();
}

}  // namespace bs::render
