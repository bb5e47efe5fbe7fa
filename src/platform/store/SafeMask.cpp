#include "platform/store/SafeMask.h"

#include <random>

#include "platform/store/TamperMonitor.h"

namespace bs::store::detail {

namespace {

uint64_t Mix(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

constexpr uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

}  // namespace

uint64_t NextMask() {
    // Per thread, so clients on different threads never share or race on the state. The masks
    // decide nothing in the game, so this does not touch its determinism.
    thread_local uint64_t state = (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    state += kGolden;
    return Mix(state);
}

void ApplyKeystream(uint64_t seed, unsigned char* bytes, std::size_t size) {
    uint64_t block = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (i % 8 == 0) block = Mix(seed + kGolden * (i / 8 + 1));
        bytes[i] ^= static_cast<unsigned char>(block >> (8 * (i % 8)));
    }
}

uint64_t Checksum(uint64_t seed, const unsigned char* bytes, std::size_t size) {
    uint64_t h = Mix(seed ^ size);
    for (std::size_t i = 0; i < size; ++i) h = Mix(h ^ bytes[i]);
    return h;
}

void ReportTampering(TamperMonitor* monitor, bool& tampered) {
    tampered = true;
    if (monitor) monitor->Report();
}

}  // namespace bs::store::detail
