#pragma once
// A heads-up counter: every frame, the text component of its own object shows one profile value.
// Counters poll the profile rather than listen for changes, so a value changed anywhere shows at
// once on every screen that carries a counter.

#include <string>

#include "core/NorrinBehaviour.h"
#include "platform/engine/Handle.h"

namespace bs {
class Context;
class Text;
}  // namespace bs

class ProfileCounterText : public NorrinBehaviour {
public:
    void OnFrame() override;

    // "experience/target", as the experience counters show it (for example "5/8").
    static std::string ExperienceText(bs::Context& ctx);

protected:
    // The text to show now.
    virtual std::string Shown() = 0;

private:
    bs::Ref<bs::Text> text_;
};
