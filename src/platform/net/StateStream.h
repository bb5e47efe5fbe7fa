#pragma once
// One record of a per-object state stream: the owner writes typed values, the
// others read them back in the same order and types.

#include <cstddef>
#include <variant>

#include "platform/net/NetTypes.h"

namespace bs::net {

class StreamWriter {
public:
    void Send(Arg value) { values_.push_back(std::move(value)); }
    const Args& Values() const { return values_; }
    Args Take() { return std::move(values_); }

private:
    Args values_;
};

class StreamReader {
public:
    explicit StreamReader(const Args& values) : values_(values) {}
    // The next value if it has type T; false (and every later read false) when
    // the record ends or the value has another type.
    template <class T>
    bool Receive(T& out) {
        if (bad_ || next_ >= values_.size()) return Fail();
        const T* v = std::get_if<T>(&values_[next_]);
        if (!v) return Fail();
        out = *v;
        ++next_;
        return true;
    }
    // Whether the next value is there and has type T (nothing is read).
    template <class T>
    bool Holds() const {
        return !bad_ && next_ < values_.size() && std::holds_alternative<T>(values_[next_]);
    }
    bool Bad() const { return bad_; }
    size_t Remaining() const { return bad_ ? 0 : values_.size() - next_; }

private:
    bool Fail() {
        bad_ = true;
        return false;
    }
    const Args& values_;
    size_t next_ = 0;
    bool bad_ = false;
};

}  // namespace bs::net
