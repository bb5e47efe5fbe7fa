#pragma once
// The compact record of a player's state stream: pose and animation values, quantised, as one
// byte array value. A peer receives at 15 records a second from each of three others, so every
// byte here is 45 bytes a second per player.
//
// Layout (little-endian):
//   [flags][sequence: u16] then
//   full record:  position, rotation, look, animation, speed      (every value)
//   delta record: [back: u8] then only the values whose quantised form differs from the full
//                 record `back` sequence numbers earlier; the position as a difference from it
// flags: bit 0 full, bit 1 death, bit 2 wide position (full only), bits 3-7 (delta only):
//        position, rotation, look, animation, speed present.
//
// Values and their precision after decoding:
//   position  3 x int24, 1/1024 m: within 0.5 mm, for |x|, |y|, |z| < 8192 m. Farther out a full
//             record carries the 3 floats exactly ("wide"). A delta: 3 x int16, up to 32 m away.
//   rotation  5 bytes: the largest component's index and sign, the other three in 12 bits each
//             over [-1/sqrt 2, 1/sqrt 2]: each of those within 0.00018, the largest (rebuilt from
//             them) and so every component within 0.0006, the rotation within 0.07 degrees; the
//             sign of every component kept. Comes back normalised.
//   look      int8, [-1, 1] in 1/127 steps: within 0.004 (outside [-1, 1]: clamped).
//   animation zigzag varint: exact.
//   death     one flag bit: exact.
//   speed     u8, [0, 15.94] in 1/16 steps: within 0.032, 0 and whole or half speeds exact
//             (negative: 0, above: 15.94).
//
// Deltas need the full record they name; the writer sends a full record every kFullEvery
// records (about every half second at 15 a second), so a peer that lost datagrams, even a full
// record, is right again within a second. Records older than the newest applied one are
// ignored, so reordering never moves a copy back.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bs::proto {

struct PlayerState {
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};  // x, y, z, w
    float look = 0;
    int32_t animation = 0;
    bool death = false;
    float speed = 0;
};

inline constexpr int kFullEvery = 8;

// Every value as it travels.
struct QuantisedPlayerState {
    std::array<int32_t, 3> position{};
    bool wide = false;
    std::array<float, 3> widePosition{};
    uint64_t rotation = 0;  // 39 bits
    int8_t look = 0;
    int32_t animation = 0;
    bool death = false;
    uint8_t speed = 0;
    bool operator==(const QuantisedPlayerState&) const = default;
};

QuantisedPlayerState Quantise(const PlayerState& s);
PlayerState Dequantise(const QuantisedPlayerState& q);

class PlayerRecordWriter {
public:
    // The record of this state: full at the first, every kFullEvery, and when a delta cannot say it.
    std::vector<uint8_t> Write(const PlayerState& state);

private:
    uint16_t sequence_ = 0;
    std::optional<QuantisedPlayerState> full_;
    uint16_t fullSequence_ = 0;
};

class PlayerRecordReader {
public:
    enum class Result : uint8_t {
        Applied,    // the state is the record's
        Stale,      // older than the newest applied record: ignored
        NoBase,     // a delta on a full record this reader never got: ignored until the next full one
        Malformed,  // the bytes are not a record (bad flags, short, or longer than its fields)
    };
    // On Applied, out holds the decoded state; otherwise out is untouched.
    Result Read(std::span<const uint8_t> record, PlayerState& out);

private:
    std::optional<QuantisedPlayerState> full_;
    uint16_t fullSequence_ = 0;
    std::optional<uint16_t> newest_;
};

}  // namespace bs::proto
