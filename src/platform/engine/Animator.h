#pragma once
// Named animation parameters (float, int, bool, trigger) of one animated
// object. Procedural animation components read them.

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/Component.h"

namespace bs {

class Animator : public Component {
public:
    void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int v) { ints_[std::string(name)] = v; }
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool v) { bools_[std::string(name)] = v; }
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name) { triggers_[std::string(name)] = true; }
    void ResetTrigger(std::string_view name) { triggers_[std::string(name)] = false; }
    // True once after SetTrigger: the reader consumes it.
    bool ConsumeTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

private:
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, int> ints_;
    std::unordered_map<std::string, bool> bools_;
    std::unordered_map<std::string, bool> triggers_;
};

}  // namespace bs
