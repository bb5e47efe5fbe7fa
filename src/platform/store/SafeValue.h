#pragma once
// A small plain value (int, bool, byte, float) held masked in memory with a masked check copy, so a
// memory scanner finds neither the value nor a pattern that follows it, and an edit is noticed on the
// next read. Reads and writes look like the plain type's: `SafeInt health = 100; health -= 10;`.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/store/SafeMask.h"

namespace bs::store {

template <class T>
class SafeValue {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(uint64_t));

public:
    SafeValue() : SafeValue(T{}) {}
    // Implicit, so a field can be initialised and assigned from the plain type.
    SafeValue(T value, TamperMonitor* monitor = nullptr) : monitor_(monitor) { Store(value); }
    // A copy gets masks of its own; it reports to the same monitor.
    SafeValue(const SafeValue& other) : monitor_(other.monitor_) { Store(other.Get()); }
    // Keeps this value's monitor: a field stays attached to its owner's monitor.
    SafeValue& operator=(const SafeValue& other) {
        Store(other.Get());
        return *this;
    }
    SafeValue& operator=(T value) {
        Store(value);
        return *this;
    }

    // Verifies the check copy; on a mismatch reports tampering and returns what the value word holds.
    T Get() const {
        const uint64_t bits = masked_ ^ mask_;
        if (bits != ~(check_ ^ checkMask_) || !Representable(bits))
            detail::ReportTampering(monitor_, tampered_);
        return FromBits(bits);
    }
    operator T() const { return Get(); }

    // True once any read of this instance found its check broken.
    bool Tampered() const { return tampered_; }
    void SetMonitor(TamperMonitor* monitor) { monitor_ = monitor; }

    SafeValue& operator+=(T v) requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        return *this = static_cast<T>(Get() + v);
    }
    SafeValue& operator-=(T v) requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        return *this = static_cast<T>(Get() - v);
    }
    SafeValue& operator*=(T v) requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        return *this = static_cast<T>(Get() * v);
    }
    SafeValue& operator/=(T v) requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        return *this = static_cast<T>(Get() / v);
    }
    SafeValue& operator++() requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        return *this += T{1};
    }
    SafeValue& operator--() requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        return *this -= T{1};
    }
    T operator++(int) requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        const T old = Get();
        *this = static_cast<T>(old + 1);
        return old;
    }
    T operator--(int) requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        const T old = Get();
        *this = static_cast<T>(old - 1);
        return old;
    }

private:
    static uint64_t ToBits(T value) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        return bits;
    }
    static T FromBits(uint64_t bits) {
        if constexpr (std::is_same_v<T, bool>) {
            return bits != 0;
        } else {
            T value;
            std::memcpy(&value, &bits, sizeof(T));
            return value;
        }
    }
    // Bits a write of T can never produce (a bool of 7, a byte with high bits set) are an edit too.
    static bool Representable(uint64_t bits) {
        if constexpr (std::is_same_v<T, bool>) return bits <= 1;
        if constexpr (sizeof(T) < sizeof(uint64_t)) return bits >> (8 * sizeof(T)) == 0;
        return true;
    }
    void Store(T value) {
        const uint64_t bits = ToBits(value);
        mask_ = detail::NextMask();
        checkMask_ = detail::NextMask();
        masked_ = bits ^ mask_;
        check_ = ~bits ^ checkMask_;
    }

    // The four guarded words come first; nothing else in the object is part of the value.
    uint64_t masked_ = 0;
    uint64_t mask_ = 0;
    uint64_t check_ = 0;
    uint64_t checkMask_ = 0;
    TamperMonitor* monitor_ = nullptr;
    mutable bool tampered_ = false;
};

using SafeInt = SafeValue<int>;
using SafeBool = SafeValue<bool>;
using SafeByte = SafeValue<std::uint8_t>;
using SafeFloat = SafeValue<float>;

}  // namespace bs::store
