#pragma once
// What the last drawn frame cost.

namespace bs::render {

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int particles = 0;
    float shadowMapRedrawn = 0;  // the share of the sun's shadow map drawn again (0 to 1)
    double cpuMilliseconds = 0;  // time spent in the renderer on the CPU, waiting for the GPU excluded
};

}  // namespace bs::render
