#pragma once
// A 64-bit fingerprint of what a frame draws (FNV-1a over its values): two frames with the same
// fingerprint look the same, so a window whose picture would not change draws nothing new.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bs::render {

class FrameHash {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
    }
    // Whole values only: no struct with padding between its fields goes through here.
    void Add(float v) { Bytes(&v, sizeof v); }
    void Add(double v) { Bytes(&v, sizeof v); }
    void Add(int64_t v) { Bytes(&v, sizeof v); }
    void Add(uint64_t v) { Bytes(&v, sizeof v); }
    void Add(int v) { Add(static_cast<int64_t>(v)); }
    void Add(unsigned v) { Add(static_cast<uint64_t>(v)); }
    void Add(bool v) { Add(static_cast<int64_t>(v)); }
    void Add(const glm::vec2& v) { Bytes(&v, sizeof v); }
    void Add(const glm::vec3& v) { Bytes(&v, sizeof v); }
    void Add(const glm::vec4& v) { Bytes(&v, sizeof v); }
    void Add(const glm::mat4& m) { Bytes(&m, sizeof m); }
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace bs::render
