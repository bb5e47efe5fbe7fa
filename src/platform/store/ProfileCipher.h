#pragma once
// The device key of a profile and everything done with it: the ids under which entries are stored
// (keyed hashes of the key names, so the file shows no names) and the authenticated encryption of
// each record, bound to its id so records cannot be swapped between keys. sodium stays in the source.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bs::store {

using Bytes = std::vector<unsigned char>;
using EntryId = std::array<unsigned char, 32>;

class ProfileCipher {
public:
    static constexpr std::size_t kKeyFileBytes = 32;

    // Derives the working keys from the device key file's contents.
    explicit ProfileCipher(std::span<const unsigned char, kKeyFileBytes> deviceKey);
    ~ProfileCipher();
    ProfileCipher(const ProfileCipher&) = delete;
    ProfileCipher& operator=(const ProfileCipher&) = delete;

    EntryId NameId(std::string_view name) const;
    // Padded to a block size before encryption, so the length of a value shows only roughly.
    Bytes Seal(std::span<const unsigned char> plain, std::span<const unsigned char> associated) const;
    // nullopt when the bytes fail authentication (edited, moved from another id, or another key).
    std::optional<Bytes> Open(std::span<const unsigned char> sealed,
                              std::span<const unsigned char> associated) const;

private:
    std::array<unsigned char, 32> nameKey_{};
    std::array<unsigned char, 32> sealKey_{};
};

struct DeviceKey {
    enum class State { Loaded, Missing, Unreadable };
    State state = State::Missing;
    std::unique_ptr<ProfileCipher> cipher;  // set when Loaded
    std::string detail;                     // why it is Unreadable (never the key itself)
};

DeviceKey LoadDeviceKey(const std::filesystem::path& path);
// Writes a fresh random key with mode 0600, atomically and durably; nullptr and error on failure.
std::unique_ptr<ProfileCipher> CreateDeviceKey(const std::filesystem::path& path, std::string& error);

}  // namespace bs::store
