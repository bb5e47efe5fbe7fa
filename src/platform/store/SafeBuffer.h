#pragma once
// A string or byte array held masked in memory with a masked checksum, for the same reason as
// SafeValue: `SafeString resource = "prop_box1"; if (resource == name) ...`.

#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/store/SafeMask.h"

namespace bs::store {

template <class C>
class SafeBuffer {
public:
    SafeBuffer() : SafeBuffer(C{}) {}
    // Implicit, so a field can be initialised and assigned from the plain type.
    SafeBuffer(const C& value, TamperMonitor* monitor = nullptr) : monitor_(monitor) { Store(value); }
    SafeBuffer(const char* text) requires std::same_as<C, std::string> : SafeBuffer(C(text)) {}
    // A copy gets a mask of its own; it reports to the same monitor.
    SafeBuffer(const SafeBuffer& other) : monitor_(other.monitor_) { Store(other.Get()); }
    // Keeps this value's monitor: a field stays attached to its owner's monitor.
    SafeBuffer& operator=(const SafeBuffer& other) {
        Store(other.Get());
        return *this;
    }
    SafeBuffer& operator=(const C& value) {
        Store(value);
        return *this;
    }

    // Verifies the checksum; on a mismatch reports tampering and returns the unmasked bytes as they are.
    C Get() const {
        C plain = masked_;
        auto* bytes = reinterpret_cast<unsigned char*>(plain.data());
        detail::ApplyKeystream(seed_, bytes, plain.size());
        if (detail::Checksum(seed_, bytes, plain.size()) != (check_ ^ checkMask_)) {
            detail::ReportTampering(monitor_, tampered_);
        }
        return plain;
    }
    operator C() const { return Get(); }

    std::size_t size() const { return masked_.size(); }
    bool empty() const { return masked_.empty(); }

    // True once any read of this instance found its checksum broken.
    bool Tampered() const { return tampered_; }
    void SetMonitor(TamperMonitor* monitor) { monitor_ = monitor; }

    friend bool operator==(const SafeBuffer& a, const C& b) { return a.Get() == b; }

private:
    void Store(const C& value) {
        seed_ = detail::NextMask();
        checkMask_ = detail::NextMask();
        masked_ = value;
        auto* bytes = reinterpret_cast<unsigned char*>(masked_.data());
        check_ = detail::Checksum(seed_, bytes, masked_.size()) ^ checkMask_;
        detail::ApplyKeystream(seed_, bytes, masked_.size());
    }

    // The three guarded words come first; the masked bytes follow.
    uint64_t seed_ = 0;
    uint64_t check_ = 0;
    uint64_t checkMask_ = 0;
    C masked_;
    TamperMonitor* monitor_ = nullptr;
    mutable bool tampered_ = false;
};

using SafeString = SafeBuffer<std::string>;
using SafeBytes = SafeBuffer<std::vector<std::uint8_t>>;

}  // namespace bs::store
