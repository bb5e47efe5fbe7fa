/*
 * Asks the scene's mode controllers in turn and returns the first that reports itself active.
 */
#include "core/ModeHandOver.h"

#include "platform/engine/Context.h"

ModeHandOver* ModeHandOver::Active(bs::Context& ctx) {
    for (ModeHandOver* mode : ctx.FindObjectsOfType<ModeHandOver>())
        if (mode->IsModeActive()) return mode;
    return nullptr;
}
