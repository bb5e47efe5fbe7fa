/*
 * Encrypts profile entries and hides their names with keys derived from one device key. The
 * constructor derives a key for NameId and another for Seal and Open, so the device key itself is
 * not kept. LoadDeviceKey and CreateDeviceKey read or write the key file, return a ready cipher
 * and wipe their own copy of the key. libsodium has to be initialised before any of this runs.
 */
#include "platform/store/ProfileCipher.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bs::store {

namespace {

// The context and the two ids go into the derivation. Changing one yields different keys, and
// existing entries can no longer be found or opened.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "bsprofil";
constexpr uint64_t kNameKeyId = 1;
constexpr uint64_t kSealKeyId = 2;
constexpr std::size_t kPadBlock = 32;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// The key file is the bare master key, with no header or encoding.
static_assert(ProfileCipher::kKeyFileBytes == crypto_kdf_KEYBYTES);

// Closes on every path out; the descriptor never leaks into a child.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A rename is only durable once its directory is synced.
bool SyncDirectory(const std::filesystem::path& dir) {
    Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    return d.fd >= 0 && ::fsync(d.fd) == 0;
}

}  // namespace

ProfileCipher::ProfileCipher(std::span<const unsigned char, kKeyFileBytes> deviceKey) {
    crypto_kdf_derive_from_key(nameKey_.data(), nameKey_.size(), kNameKeyId, kKdfContext, deviceKey.data());
    crypto_kdf_derive_from_key(sealKey_.data(), sealKey_.size(), kSealKeyId, kKdfContext, deviceKey.data());
}

ProfileCipher::~ProfileCipher() {
    sodium_memzero(nameKey_.data(), nameKey_.size());
    sodium_memzero(sealKey_.data(), sealKey_.size());
}

// A keyed hash: the same name gives the same id under the same device key, so entries can be
// looked up without storing the name.
EntryId ProfileCipher::NameId(std::string_view name) const {
    EntryId id{};
    crypto_generichash(id.data(), id.size(), reinterpret_cast<const unsigned char*>(name.data()), name.size(),
                       nameKey_.data(), nameKey_.size());
    return id;
}

// The result is nonce, ciphertext and tag in one buffer. Padding hides the exact length and adds
// at least one byte: 40 bytes become 64 and seal to 24 + 64 + 16 = 104, and 32 bytes also become
// 64. The associated data is authenticated but not stored, so Open needs the same bytes again.
Bytes ProfileCipher::Seal(std::span<const unsigned char> plain,
                          std::span<const unsigned char> associated) const {
    Bytes padded(plain.begin(), plain.end());
    padded.resize(plain.size() + kPadBlock);
    std::size_t paddedSize = 0;
    sodium_pad(&paddedSize, padded.data(), plain.size(), kPadBlock, padded.size());
    padded.resize(paddedSize);

    Bytes sealed(kNonceBytes + paddedSize + kTagBytes);
    // A fresh nonce for each call makes equal contents seal differently; at 24 bytes it can be
    // drawn at random without a counter.
    randombytes_buf(sealed.data(), kNonceBytes);
    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kNonceBytes, &sealedSize, padded.data(),
                                               padded.size(), associated.data(), associated.size(), nullptr,
                                               sealed.data(), sealKey_.data());
    return sealed;
}

std::optional<Bytes> ProfileCipher::Open(std::span<const unsigned char> sealed,
                                         std::span<const unsigned char> associated) const {
    // Even empty contents seal to one padded block, 72 bytes in all. The check also keeps the
    // subtraction below from wrapping.
    if (sealed.size() < kNonceBytes + kTagBytes + kPadBlock) return std::nullopt;
    Bytes plain(sealed.size() - kNonceBytes - kTagBytes);
    unsigned long long plainSize = 0;
    // Fails on a wrong key, a changed byte or different associated data, without telling which.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.data(), &plainSize, nullptr, sealed.data() + kNonceBytes, sealed.size() - kNonceBytes,
            associated.data(), associated.size(), sealed.data(), sealKey_.data()) != 0) {
        return std::nullopt;
    }
    std::size_t unpadded = 0;
    if (sodium_unpad(&unpadded, plain.data(), plainSize, kPadBlock) != 0) return std::nullopt;
    plain.resize(unpadded);
    return plain;
}

DeviceKey LoadDeviceKey(const std::filesystem::path& path) {
    DeviceKey result;
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (file.fd < 0) {
        // Only an absent file counts as Missing. A symbolic link is refused by O_NOFOLLOW and ends
        // as Unreadable.
        result.state = errno == ENOENT ? DeviceKey::State::Missing : DeviceKey::State::Unreadable;
        result.detail = Errno("cannot open the key file");
        return result;
    }
    struct stat info {};
    std::array<unsigned char, ProfileCipher::kKeyFileBytes> key{};
    // The size must match exactly, so a longer file is refused too.
    if (::fstat(file.fd, &info) != 0 || info.st_size != static_cast<off_t>(key.size()) ||
        ::read(file.fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) {
        result.state = DeviceKey::State::Unreadable;
        result.detail = "the key file does not hold a key";
        return result;
    }
    result.state = DeviceKey::State::Loaded;
    result.cipher = std::make_unique<ProfileCipher>(key);
    sodium_memzero(key.data(), key.size());
    return result;
}

std::unique_ptr<ProfileCipher> CreateDeviceKey(const std::filesystem::path& path, std::string& error) {
    // Written under a temporary name and renamed, so a crash never leaves a half-written key behind.
    std::filesystem::path temporary = path;
    temporary += ".new";
    std::array<unsigned char, ProfileCipher::kKeyFileBytes> key{};
    crypto_kdf_keygen(key.data());
    bool written = false;
    {
        Fd file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600)};
        // fchmod as well: the mode given to open is narrowed by the umask, and a leftover file keeps its own.
        written = file.fd >= 0 && ::fchmod(file.fd, 0600) == 0 &&
                  ::write(file.fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                  ::fsync(file.fd) == 0;
        // The message is built while the file is still open, because closing it could change
        // errno.
        if (!written) error = Errno("cannot write the key file");
    }
    // The rename replaces a key already at this path, and entries sealed under that one can then
    // no longer be opened.
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = Errno("cannot put the key file in place");
        written = false;
    }
    if (written && !SyncDirectory(path.parent_path())) {
        error = Errno("cannot sync the profile folder");
        written = false;
    }
    // The cipher is handed out only once the key is durably stored, so nothing gets sealed with a
    // key that a crash could lose.
    std::unique_ptr<ProfileCipher> cipher = written ? std::make_unique<ProfileCipher>(key) : nullptr;
    sodium_memzero(key.data(), key.size());
    return cipher;
}

}  // namespace bs::store
