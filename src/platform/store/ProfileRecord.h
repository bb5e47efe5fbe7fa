#pragma once
// The plain bytes sealed for one profile entry: the key name travels inside, so opening a profile
// recovers the names from their hashed ids, and the value keeps its type.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/store/ProfileCipher.h"

namespace bs::store {

using ProfileValue = std::variant<int, bool, float, std::string>;

struct ProfileRecord {
    std::string name;
    ProfileValue value;
};

// Longest key name a record can carry.
inline constexpr std::size_t kMaxKeyNameBytes = 0xffff;

// name must be at most kMaxKeyNameBytes long.
Bytes EncodeRecord(std::string_view name, const ProfileValue& value);
// nullopt for bytes no EncodeRecord of this format produced.
std::optional<ProfileRecord> DecodeRecord(std::span<const unsigned char> bytes);

// Equal type and bits (so -0.0 differs from 0.0 and a NaN equals itself): a write that changes
// nothing in the file can be skipped.
bool SameValue(const ProfileValue& a, const ProfileValue& b);

}  // namespace bs::store
