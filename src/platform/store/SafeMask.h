#pragma once
// The masking shared by SafeValue and SafeBuffer. This is obfuscation against memory scanners and
// editors, not cryptography: the masks sit right next to the values they hide.

#include <cstddef>
#include <cstdint>

namespace bs::store {

class TamperMonitor;

namespace detail {

// A fresh random mask. Drawn on every write, so a value's bytes change unpredictably even when the
// value itself does not; cheap enough for that (no system call after the first use on a thread).
uint64_t NextMask();

// XORs the bytes with a stream derived from seed (applying it twice restores them).
void ApplyKeystream(uint64_t seed, unsigned char* bytes, std::size_t size);

// A 64-bit checksum of the bytes, keyed by seed so equal values never share a check pattern.
uint64_t Checksum(uint64_t seed, const unsigned char* bytes, std::size_t size);

// Marks the value as tampered with and tells its monitor, if any.
void ReportTampering(TamperMonitor* monitor, bool& tampered);

}  // namespace detail
}  // namespace bs::store
