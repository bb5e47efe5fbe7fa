#pragma once
// The value codec: little-endian, varint lengths and zigzag varint ints, one tag byte per value.
// Readers never throw and never read past their span; the first failure sticks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Value.h"

namespace bs::proto {

enum class DecodeErrorCode : uint8_t {
    None,
    Truncated,       // the data ends inside a field
    TooLong,         // a length, count or size is over its limit
    BadTag,          // unknown value tag
    TooDeep,         // tables nested deeper than allowed
    BadMessageType,  // unknown message type
    BadValue,        // a field holds a value outside its range (enum, bool, duplicate key)
    TrailingBytes,   // a message is longer than its fields
};

// Outcome of a decode: Ok, or the first fault found.
struct DecodeStatus {
    DecodeErrorCode code = DecodeErrorCode::None;
    size_t offset = 0;      // where it was found, in bytes from the start of the message or packet
    const char* what = "";  // the field or limit concerned
    bool Ok() const { return code == DecodeErrorCode::None; }
};

const char* CodeName(DecodeErrorCode code);
// "truncated (float) at byte 7": one line for a log or an error reply.
std::string DescribeDecodeError(const DecodeStatus& status);

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    void U8(uint8_t v) { out_.push_back(v); }
    void VarU32(uint32_t v);
    void VarI32(int32_t v) { VarU32((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31)); }
    void F32(float v);
    void Bool(bool v) { out_.push_back(v ? 1 : 0); }
    // Strings and counts over their limit mark the writer failed: peers would reject them.
    void Str(std::string_view s, size_t limit);
    bool Count(size_t n, size_t limit);
    void Props(const PropertyTable& t);
    void Fail() { ok_ = false; }

    bool Ok() const { return ok_; }
    size_t Size() const { return out_.size(); }
    std::vector<uint8_t>& Buffer() { return out_; }

private:
    std::vector<uint8_t>& out_;
    bool ok_ = true;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}

    bool U8(uint8_t& v);
    bool VarU32(uint32_t& v);
    bool VarI32(int32_t& v);
    bool F32(float& v);
    bool Bool(bool& v);
    bool Str(std::string& s, size_t limit);
    // A count of items of at least minBytes each: checked against limit and against what is left,
    // so no caller ever reserves room for data that is not there.
    bool Count(uint32_t& n, size_t limit, size_t minBytes);
    bool Fail(DecodeErrorCode code, const char* what);

    bool Ok() const { return status_.Ok(); }
    const DecodeStatus& Status() const { return status_; }
    size_t Remaining() const { return data_.size() - pos_; }
    size_t Position() const { return pos_; }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    DecodeStatus status_;
};

void WriteValue(Writer& w, const Value& v, int depth = 0);
bool ReadValue(Reader& r, Value& v, int depth = 0);
void WriteTable(Writer& w, const PropertyTable& t, int depth = 0);
bool ReadTable(Reader& r, PropertyTable& t, int depth = 0);

}  // namespace bs::proto
