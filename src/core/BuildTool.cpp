/*
 * Looks for an enabled implementer on every call and caches nothing here.
 */
#include "core/BuildTool.h"

#include "core/Implementers.h"

BuildTool* BuildTool::Of(bs::Context& ctx) {
    return FindEnabled<BuildTool>(ctx);
}
