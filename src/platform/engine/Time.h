#pragma once
// The clocks of one client context.

namespace bs {

class Time {
public:
    static constexpr float kFixedStep = 0.02f;

    // Game time since the context started (scaled by the time scale).
    double Now() const { return now_; }
    // Game time of this frame, or the fixed step inside physics-step callbacks.
    float DeltaTime() const { return inPhysicsStep_ ? kFixedStep : delta_; }
    float FixedDeltaTime() const { return kFixedStep; }
    float TimeScale() const { return scale_; }
    void SetTimeScale(float s) { scale_ = s < 0 ? 0 : s; }
    double UnscaledNow() const { return unscaledNow_; }
    float UnscaledDeltaTime() const { return unscaledDelta_; }
    unsigned long long FrameCount() const { return frames_; }
    bool InPhysicsStep() const { return inPhysicsStep_; }

private:
    friend class Context;
    double now_ = 0;
    double unscaledNow_ = 0;
    float delta_ = 0;
    float unscaledDelta_ = 0;
    float scale_ = 1;
    double accumulator_ = 0;
    unsigned long long frames_ = 0;
    bool inPhysicsStep_ = false;
};

}  // namespace bs
