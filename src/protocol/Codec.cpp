/*
 * Encodes and decodes primitives, values and property tables over a byte buffer. A value is a tag
 * byte followed by its payload. Tables hold values and values can hold tables, so the value and
 * table functions call each other on both sides, passing a depth that is checked against
 * kMaxNesting. Going over a limit throws nothing: the writer clears its ok flag and carries on, so
 * its buffer is usable only if Ok() still holds at the end, while the reader keeps its first fault
 * and refuses further reads.
 */
#include "protocol/Codec.h"

#include <algorithm>
#include <cstring>

#include "protocol/Limits.h"

namespace bs::proto {

namespace {

// These numbers go on the wire, so renumbering one breaks every peer that still uses the old
// number. A bool has two tags and no payload, which saves a byte.
enum class Tag : uint8_t {
    Null = 0,
    Int = 1,
    Float = 2,
    False = 3,
    True = 4,
    String = 5,
    Bytes = 6,
    IntArray = 7,
    FloatArray = 8,
    StringArray = 9,
    Table = 10,
};

// Reads a count, then that many items. minBytes is the smallest encoding of one item, so a count
// that the remaining data cannot hold is refused before resize allocates: 1000 floats at minBytes
// 4 need 4000 bytes left.
template <class T>
bool ReadArray(Reader& r, std::vector<T>& out, size_t minBytes, bool (*readOne)(Reader&, T&),
               size_t limit = kMaxArrayLength) {
    uint32_t n = 0;
    if (!r.Count(n, limit, minBytes)) return false;
    out.resize(n);
    for (auto& item : out) {
        if (!readOne(r, item)) return false;
    }
    return true;
}

bool ReadText(Reader& r, std::string& s) {
    return r.Str(s, kMaxTextBytes);
}

}  // namespace

const char* CodeName(DecodeErrorCode code) {
    switch (code) {
        case DecodeErrorCode::None:
            return "no error";
        case DecodeErrorCode::Truncated:
            return "truncated";
        case DecodeErrorCode::TooLong:
            return "over the limit";
        case DecodeErrorCode::BadTag:
            return "unknown value tag";
        case DecodeErrorCode::TooDeep:
            return "nested too deep";
        case DecodeErrorCode::BadMessageType:
            return "unknown message type";
        case DecodeErrorCode::BadValue:
            return "value out of range";
        case DecodeErrorCode::TrailingBytes:
            return "trailing bytes";
    }
    return "unknown";
}

std::string DescribeDecodeError(const DecodeStatus& status) {
    return std::string(CodeName(status.code)) + " (" + status.what + ") at byte " +
           std::to_string(status.offset);
}

void Writer::VarU32(uint32_t v) {
    // Seven bits go out per byte, lowest first, and a set high bit means more follow: 300 becomes
    // 0xAC 0x02.
    while (v >= 0x80) {
        out_.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(v));
}

void Writer::F32(float v) {
    uint32_t bits = 0;
    // memcpy takes the bit pattern without an aliasing violation, and the shifts fix the byte
    // order whatever the host uses: 1.0f goes out as 00 00 80 3F.
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void Writer::Str(std::string_view s, size_t limit) {
    if (!Count(s.size(), limit)) return;
    out_.insert(out_.end(), s.begin(), s.end());
}

// On false nothing has been written, so the caller must leave out the items as well.
bool Writer::Count(size_t n, size_t limit) {
    if (n > limit) {
        ok_ = false;
        return false;
    }
    VarU32(static_cast<uint32_t>(n));
    return true;
}

void Writer::Props(const PropertyTable& t) {
    WriteTable(*this, t);
}

bool Reader::Fail(DecodeErrorCode code, const char* what) {
    // Later faults are usually consequences of the first, so they do not replace it. The offset is
    // where the reader stands now, which for a bad bool is one past the offending byte. The
    // constant false lets callers return the call directly.
    if (Ok()) status_ = DecodeStatus{code, pos_, what};
    return false;
}

bool Reader::U8(uint8_t& v) {
    if (!Ok()) return false;
    if (pos_ >= data_.size()) return Fail(DecodeErrorCode::Truncated, "byte");
    v = data_[pos_++];
    return true;
}

bool Reader::VarU32(uint32_t& v) {
    if (!Ok()) return false;
    uint32_t result = 0;
    // Five groups of seven bits are enough for 32 bits; the last one lands at shift 28.
    for (int shift = 0; shift < 35; shift += 7) {
        if (pos_ >= data_.size()) return Fail(DecodeErrorCode::Truncated, "varint");
        uint8_t b = data_[pos_++];
        // The fifth byte may only carry the top four bits of a 32-bit value.
        if (shift == 28 && (b & 0xF0) != 0) return Fail(DecodeErrorCode::BadValue, "varint");
        result |= static_cast<uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            v = result;
            return true;
        }
    }
    return Fail(DecodeErrorCode::BadValue, "varint");
}

bool Reader::VarI32(int32_t& v) {
    uint32_t u = 0;
    if (!VarU32(u)) return false;
    // Undoes the zigzag: the low bit is the sign, and ~(u & 1) + 1 is all ones when it is set,
    // zero otherwise. So 0, 1, 2, 3 become 0, -1, 1, -2; for 3 that is 1 ^ 0xFFFFFFFF.
    v = static_cast<int32_t>((u >> 1) ^ (~(u & 1) + 1));
    return true;
}

bool Reader::F32(float& v) {
    if (!Ok()) return false;
    // All four bytes are checked up front, so a cut-off float consumes nothing.
    if (Remaining() < 4) return Fail(DecodeErrorCode::Truncated, "float");
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

bool Reader::Bool(bool& v) {
    uint8_t b = 0;
    if (!U8(b)) return false;
    if (b > 1) return Fail(DecodeErrorCode::BadValue, "bool");
    v = b == 1;
    return true;
}

bool Reader::Str(std::string& s, size_t limit) {
    uint32_t n = 0;
    // With one byte per item, Count also proves that n bytes are present, which the unchecked copy
    // below relies on.
    if (!Count(n, limit, 1)) return false;
    s.assign(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return true;
}

bool Reader::Count(uint32_t& n, size_t limit, size_t minBytes) {
    if (!VarU32(n)) return false;
    if (n > limit) return Fail(DecodeErrorCode::TooLong, "count");
    // The product is formed in 64 bits so that it cannot wrap where size_t has 32.
    if (static_cast<uint64_t>(n) * minBytes > Remaining()) return Fail(DecodeErrorCode::Truncated, "items");
    return true;
}

// Type() decides which pointer Get returns, so each case has to ask for exactly the type it names.
// When a length is over its limit the tag is already in the buffer, and only the writer's flag
// shows that the output is unusable.
void WriteValue(Writer& w, const Value& v, int depth) {
    auto tag = [&](Tag t) { w.U8(static_cast<uint8_t>(t)); };
    switch (v.Type()) {
        case ValueType::Null:
            tag(Tag::Null);
            break;
        case ValueType::Int:
            tag(Tag::Int);
            w.VarI32(*v.Get<int32_t>());
            break;
        case ValueType::Float:
            tag(Tag::Float);
            w.F32(*v.Get<float>());
            break;
        case ValueType::Bool:
            tag(*v.Get<bool>() ? Tag::True : Tag::False);
            break;
        case ValueType::String:
            tag(Tag::String);
            w.Str(*v.Get<std::string>(), kMaxTextBytes);
            break;
        case ValueType::Bytes: {
            const auto& b = *v.Get<Bytes>();
            tag(Tag::Bytes);
            if (w.Count(b.size(), kMaxBytesLength)) w.Buffer().insert(w.Buffer().end(), b.begin(), b.end());
            break;
        }
        case ValueType::IntArray: {
            const auto& a = *v.Get<std::vector<int32_t>>();
            tag(Tag::IntArray);
            if (w.Count(a.size(), kMaxArrayLength))
                for (int32_t x : a) w.VarI32(x);
            break;
        }
        case ValueType::FloatArray: {
            const auto& a = *v.Get<std::vector<float>>();
            tag(Tag::FloatArray);
            if (w.Count(a.size(), kMaxArrayLength))
                for (float x : a) w.F32(x);
            break;
        }
        case ValueType::StringArray: {
            const auto& a = *v.Get<std::vector<std::string>>();
            tag(Tag::StringArray);
            if (w.Count(a.size(), kMaxArrayLength))
                for (const auto& s : a) w.Str(s, kMaxTextBytes);
            break;
        }
        case ValueType::Table:
            tag(Tag::Table);
            WriteTable(w, *v.Get<PropertyTable>(), depth + 1);
            break;
    }
}

// v is assigned only after the payload has been read in full, so a failed read leaves it as it
// was.
bool ReadValue(Reader& r, Value& v, int depth) {
    uint8_t tag = 0;
    if (!r.U8(tag)) return false;
    // Tag has a fixed underlying type, so casting any byte is well defined; one without a case
    // leaves the switch and ends as BadTag.
    switch (static_cast<Tag>(tag)) {
        case Tag::Null:
            v = Value();
            return true;
        case Tag::Int: {
            int32_t x = 0;
            if (!r.VarI32(x)) return false;
            v = Value(x);
            return true;
        }
        case Tag::Float: {
            float x = 0;
            if (!r.F32(x)) return false;
            v = Value(x);
            return true;
        }
        case Tag::False:
            v = Value(false);
            return true;
        case Tag::True:
            v = Value(true);
            return true;
        case Tag::String: {
            std::string s;
            if (!r.Str(s, kMaxTextBytes)) return false;
            v = Value(std::move(s));
            return true;
        }
        case Tag::Bytes: {
            Bytes b;
            // The writer's limit, not the arrays': byte arrays are longer.
            if (!ReadArray<uint8_t>(
                    r, b, 1, [](Reader& rr, uint8_t& x) { return rr.U8(x); }, kMaxBytesLength))
                return false;
            v = Value(std::move(b));
            return true;
        }
        case Tag::IntArray: {
            std::vector<int32_t> a;
            if (!ReadArray<int32_t>(r, a, 1, [](Reader& rr, int32_t& x) { return rr.VarI32(x); }))
                return false;
            v = Value(std::move(a));
            return true;
        }
        case Tag::FloatArray: {
            std::vector<float> a;
            // A float always takes four bytes, while the varints and strings of the other arrays
            // can be as short as one.
            if (!ReadArray<float>(r, a, 4, [](Reader& rr, float& x) { return rr.F32(x); })) return false;
            v = Value(std::move(a));
            return true;
        }
        case Tag::StringArray: {
            std::vector<std::string> a;
            if (!ReadArray<std::string>(r, a, 1, ReadText)) return false;
            v = Value(std::move(a));
            return true;
        }
        case Tag::Table: {
            PropertyTable t;
            if (!ReadTable(r, t, depth + 1)) return false;
            v = Value(std::move(t));
            return true;
        }
    }
    return r.Fail(DecodeErrorCode::BadTag, "value");
}

void WriteTable(Writer& w, const PropertyTable& t, int depth) {
    // A table written through Props starts at depth 0 and may have four levels of tables below it.
    // One written as a bare value starts at depth 1, so it gets four levels including itself.
    if (depth > kMaxNesting) {
        w.Fail();
        return;
    }
    if (!w.Count(t.Size(), kMaxTableEntries)) return;
    for (const Property& p : t.Entries()) {
        w.Str(p.key, kMaxNameBytes);
        // The depth is passed on unchanged because WriteValue adds one when it meets a table;
        // ReadTable must count the same way.
        WriteValue(w, p.value, depth);
    }
}

bool ReadTable(Reader& r, PropertyTable& t, int depth) {
    if (depth > kMaxNesting) return r.Fail(DecodeErrorCode::TooDeep, "table");
    uint32_t n = 0;
    // The smallest entry is two bytes: a zero key length and a tag without payload.
    if (!r.Count(n, kMaxTableEntries, 2)) return false;
    // Drops what the caller's table held. A failure further on leaves the entries read so far in
    // it.
    t = PropertyTable();
    for (uint32_t i = 0; i < n; ++i) {
        std::string key;
        Value value;
        if (!r.Str(key, kMaxNameBytes) || !ReadValue(r, value, depth)) return false;
        // Tested before the key is moved away. A repeated key fails the decode instead of letting
        // one of its values win.
        if (t.Find(key) != nullptr) return r.Fail(DecodeErrorCode::BadValue, "duplicate key");
        t.Set(std::move(key), std::move(value));
    }
    return true;
}

}  // namespace bs::proto
