#pragma once
// The "pop" of a number text: it counts up by one, jumps to size 34 and
// shrinks back to its own size.

#include <functional>
#include <string>

#include "platform/engine/Component.h"

class TextScaleAnimationEffect : public bs::Component {
public:
    float offset = 2.0f;
    float speed = 10.0f;
    bool triggerOnTextChange = false;
    bool tryToIncreaseText = true;

    static constexpr int kPopSize = 34;

    void OnCreate() override;
    void OnFrame() override;
    void StartAnimation();
    int DefaultSize() const { return defaultSize; }

private:
    int defaultSize = 24;
    bool initAnimation = false;
    std::function<void()> eventOnAnimationEnd = [] {};
    std::string currentText;
};
