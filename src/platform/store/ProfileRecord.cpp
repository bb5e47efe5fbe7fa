/*
 * Turns a named, typed value into a flat run of bytes and back. Encoding writes a fixed header,
 * the name and then the value, whose length is not stored because it is whatever remains. Decoding
 * checks each length before it reads and gives nullopt on a mismatch, so callers need no checks of
 * their own. Numbers are built by shifts, which makes the bytes the same on hosts of either byte
 * order.
 */
#include "platform/store/ProfileRecord.h"

#include <bit>
#include <cstdint>

namespace bs::store {

namespace {

// Layout: format, type, name length (2 bytes, little endian), name, value.
// Values: int and float as 4 bytes little endian, bool as one byte 0 or 1, string as its bytes.
constexpr unsigned char kFormat = 1;
// The type byte on disk is the value's alternative index, so the order of ProfileValue is fixed.
static_assert(std::is_same_v<std::variant_alternative_t<0, ProfileValue>, int> &&
              std::is_same_v<std::variant_alternative_t<1, ProfileValue>, bool> &&
              std::is_same_v<std::variant_alternative_t<2, ProfileValue>, float> &&
              std::is_same_v<std::variant_alternative_t<3, ProfileValue>, std::string>);
constexpr std::size_t kHeaderBytes = 4;

void PutU32(Bytes& out, uint32_t v) {
    // The lowest byte goes first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Reads four bytes unchecked; DecodeValue tests the size before calling.
uint32_t GetU32(std::span<const unsigned char> in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{in[i]} << (8 * i);
    return v;
}

std::optional<ProfileValue> DecodeValue(std::size_t type, std::span<const unsigned char> in) {
    switch (type) {
        case 0:
            // The size must match exactly, so stray bytes after a number are rejected rather than
            // ignored.
            if (in.size() != 4) return std::nullopt;
            return ProfileValue(std::in_place_index<0>, static_cast<int>(GetU32(in)));
        case 1:
            // Only 0 and 1 are accepted, the two bytes the encoder writes for a bool.
            if (in.size() != 1 || in[0] > 1) return std::nullopt;
            return ProfileValue(std::in_place_index<1>, in[0] == 1);
        case 2:
            if (in.size() != 4) return std::nullopt;
            return ProfileValue(std::in_place_index<2>, std::bit_cast<float>(GetU32(in)));
        case 3:
            // A string takes all the remaining bytes, zeros included; none left gives an empty
            // string.
            return ProfileValue(std::in_place_index<3>, std::string(in.begin(), in.end()));
        default:
            return std::nullopt;
    }
}

}  // namespace

Bytes EncodeRecord(std::string_view name, const ProfileValue& value) {
    Bytes out;
    out.reserve(kHeaderBytes + name.size() + 8);
    out.push_back(kFormat);
    out.push_back(static_cast<unsigned char>(value.index()));
    // Only the low 16 bits of the length survive, which is why the name limit is a precondition. A
    // name of 300 bytes is written as 0x2c, 0x01.
    out.push_back(static_cast<unsigned char>(name.size()));
    out.push_back(static_cast<unsigned char>(name.size() >> 8));
    out.insert(out.end(), name.begin(), name.end());
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The exact type is tested, since a bool would also convert to uint32_t and take four
            // bytes instead of one.
            if constexpr (std::is_same_v<T, int>) PutU32(out, static_cast<uint32_t>(v));
            if constexpr (std::is_same_v<T, bool>) out.push_back(v ? 1 : 0);
            if constexpr (std::is_same_v<T, float>) PutU32(out, std::bit_cast<uint32_t>(v));
            if constexpr (std::is_same_v<T, std::string>) out.insert(out.end(), v.begin(), v.end());
        },
        value);
    return out;
}

std::optional<ProfileRecord> DecodeRecord(std::span<const unsigned char> bytes) {
    if (bytes.size() < kHeaderBytes || bytes[0] != kFormat) return std::nullopt;
    const std::size_t nameBytes = bytes[2] | (std::size_t{bytes[3]} << 8);
    // This must come before the subspan below, whose offset may not lie past the end.
    if (bytes.size() < kHeaderBytes + nameBytes) return std::nullopt;
    auto value = DecodeValue(bytes[1], bytes.subspan(kHeaderBytes + nameBytes));
    if (!value) return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(bytes.data() + kHeaderBytes);
    return ProfileRecord{std::string(name, nameBytes), std::move(*value)};
}

bool SameValue(const ProfileValue& a, const ProfileValue& b) {
    if (a.index() != b.index()) return false;
    // The indexes are equal by now, so std::get on b cannot throw.
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    }
    return a == b;
}

}  // namespace bs::store
