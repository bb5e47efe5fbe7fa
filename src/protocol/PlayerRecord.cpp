/*
 * Packs a player's state into small binary records and unpacks them again. The writer quantises a
 * state, then sends either all of it or just the fields that differ from the last full record; the
 * reader checks the bytes, rebuilds the quantised state and turns it back into floats. A delta
 * refers to a full record, not to the delta before it, so losing one delta does not spoil the
 * next. Both sides keep that full record in quantised form, so integer differences add up exactly.
 */
#include "protocol/PlayerRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bs::proto {

namespace {

constexpr float kPositionUnits = 1024;  // per metre
// 8388607 units, just under 8192 metres along an axis; beyond it a position travels as floats.
constexpr int32_t kInt24Max = (1 << 23) - 1;
constexpr float kRotationRange = 0.70710678f;  // the three smaller components lie within it
constexpr float kRotationSteps = 4095;
constexpr float kLookSteps = 127;
constexpr float kSpeedUnits = 16;

enum Flag : uint8_t {
    kFull = 1 << 0,
    kDeath = 1 << 1,
    kWide = 1 << 2,
    kHasPosition = 1 << 3,
    kHasRotation = 1 << 4,
    kHasLook = 1 << 5,
    kHasAnimation = 1 << 6,
    kHasSpeed = 1 << 7,
};
constexpr uint8_t kDeltaFields = kHasPosition | kHasRotation | kHasLook | kHasAnimation | kHasSpeed;

// Drops the component of largest magnitude, which the unit length gives back, and stores its index
// in bits 0-1, its sign in bit 2 and the others as 12 bits each from bit 3: 39 bits in all. A
// component of 0 gives unit 0.5, hence 2047.5 steps, and rounds to 2048.
uint64_t QuantiseRotation(const std::array<float, 4>& raw) {
    std::array<float, 4> q = raw;
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as a negation so that NaN, too, falls back to the identity rotation; a near-zero
    // length would spoil the division below.
    if (!(length > 1e-6f) || !std::isfinite(length))
        q = {0, 0, 0, 1};
    else
        for (float& c : q) c /= length;
    size_t largest = 0;
    for (size_t i = 1; i < 4; ++i) {
        if (std::abs(q[i]) > std::abs(q[largest])) largest = i;
    }
    uint64_t bits = largest | (uint64_t{q[largest] < 0} << 2);
    int shift = 3;
    for (size_t i = 0; i < 4; ++i) {
        if (i == largest) continue;
        const float unit =
            (std::clamp(q[i], -kRotationRange, kRotationRange) + kRotationRange) / (2 * kRotationRange);
        bits |= static_cast<uint64_t>(std::lround(unit * kRotationSteps)) << shift;
        shift += 12;
    }
    return bits;
}

std::array<float, 4> DequantiseRotation(uint64_t bits) {
    const size_t largest = bits & 3;
    std::array<float, 4> q{};
    float sum = 0;
    int shift = 3;
    for (size_t i = 0; i < 4; ++i) {
        if (i == largest) continue;
        const float unit = static_cast<float>((bits >> shift) & 0xFFF) / kRotationSteps;
        q[i] = unit * 2 * kRotationRange - kRotationRange;
        sum += q[i] * q[i];
        shift += 12;
    }
    // Three large components can sum to more than 1, and the root of a negative number would be
    // NaN; the normalising below then restores unit length.
    q[largest] = std::sqrt(std::max(0.0f, 1 - sum)) * ((bits >> 2) & 1 ? -1.0f : 1.0f);
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& c : q) c /= length;
    return q;
}

class Out {
public:
    explicit Out(std::vector<uint8_t>& bytes) : b_(bytes) {}
    void U8(uint8_t v) { b_.push_back(v); }
    void Le(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        Le(u, 4);
    }
    void VarI32(int32_t v) {
        // Zigzag keeps small negatives short: 0, -1, 1, -2 become 0, 1, 2, 3. Then come seven bits
        // per byte, low group first, the top bit meaning that more follows: 100 becomes 200, sent
        // as C8 01.
        uint32_t z = (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
        for (; z >= 0x80; z >>= 7) U8(static_cast<uint8_t>(z | 0x80));
        U8(static_cast<uint8_t>(z));
    }

private:
    std::vector<uint8_t>& b_;
};

// Reads fields; the first read past the end (or a bad varint) marks it failed.
class In {
public:
    explicit In(std::span<const uint8_t> bytes) : b_(bytes) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return pos_ == b_.size(); }
    uint64_t Le(int bytes) {
        // Failure sticks: later reads return 0 without moving, so a caller may read a whole record
        // and check Ok() once. The subtraction can't wrap, as pos_ never passes the size.
        if (!ok_ || b_.size() - pos_ < static_cast<size_t>(bytes)) return Fail();
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t{b_[pos_++]} << (8 * i);
        return v;
    }
    int32_t Signed(int bytes) {
        const uint64_t v = Le(bytes);
        const int bits = 8 * bytes;
        return static_cast<int32_t>(static_cast<int64_t>(v << (64 - bits)) >> (64 - bits));
    }
    float F32() {
        const auto u = static_cast<uint32_t>(Le(4));
        float f = 0;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    int32_t VarI32() {
        uint32_t z = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const auto byte = static_cast<uint32_t>(Le(1));
            // The fifth byte holds just the last four of 32 bits, so anything above 0x0F would
            // overflow or ask for a sixth.
            if (!ok_ || (shift == 28 && byte > 0x0F)) return static_cast<int32_t>(Fail());
            z |= (byte & 0x7F) << shift;
            if (!(byte & 0x80)) return static_cast<int32_t>((z >> 1) ^ (~(z & 1) + 1));
        }
        return static_cast<int32_t>(Fail());
    }
    uint64_t Fail() {
        ok_ = false;
        return 0;
    }

private:
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
    bool ok_ = true;
};

constexpr int kRotationBytes = 5;

// Sequence numbers wrap; "newer" is within half their range ahead.
bool Newer(uint16_t a, uint16_t b) {
    // 2 against 65535 differs by 3 and is newer; equal numbers give 0 and are not, so a duplicate
    // counts as stale.
    return static_cast<int16_t>(static_cast<uint16_t>(a - b)) > 0;
}

}  // namespace

QuantisedPlayerState Quantise(const PlayerState& s) {
    QuantisedPlayerState q;
    for (size_t i = 0; i < 3; ++i) {
        const float units = s.position[i] * kPositionUnits;
        if (!(std::abs(units) <= kInt24Max)) q.wide = true;  // NaN included: it travels as it is
        // One axis out of range makes the whole position wide, and lround is skipped from there
        // on, since NaN has no integer to round to.
        q.position[i] = q.wide ? 0 : static_cast<int32_t>(std::lround(units));
    }
    if (q.wide) {
        q.position = {};
        q.widePosition = s.position;
    }
    q.rotation = QuantiseRotation(s.rotation);
    // Clamping alone would let NaN through to lround. The result stays within -127 to 127, and
    // Read rejects -128.
    const float look = std::isfinite(s.look) ? std::clamp(s.look, -1.0f, 1.0f) : 0.0f;
    q.look = static_cast<int8_t>(std::lround(look * kLookSteps));
    q.animation = s.animation;
    q.death = s.death;
    const float speed = std::isfinite(s.speed) ? std::clamp(s.speed, 0.0f, 255 / kSpeedUnits) : 0.0f;
    q.speed = static_cast<uint8_t>(std::lround(speed * kSpeedUnits));
    return q;
}

PlayerState Dequantise(const QuantisedPlayerState& q) {
    PlayerState s;
    for (size_t i = 0; i < 3; ++i)
        s.position[i] = q.wide ? q.widePosition[i] : static_cast<float>(q.position[i]) / kPositionUnits;
    s.rotation = DequantiseRotation(q.rotation);
    s.look = static_cast<float>(q.look) / kLookSteps;
    s.animation = q.animation;
    s.death = q.death;
    s.speed = static_cast<float>(q.speed) / kSpeedUnits;
    return s;
}

std::vector<uint8_t> PlayerRecordWriter::Write(const PlayerState& state) {
    const QuantisedPlayerState q = Quantise(state);
    const uint16_t sequence = sequence_++;
    std::array<int32_t, 3> moved{};
    // A full record starts the stream, recurs after at most kFullEvery numbers so that a reader
    // that lost one can recover, and is needed next to wide positions, which have no integers to
    // subtract. The unsigned difference survives the sequence wrapping.
    bool full =
        !full_ || q.wide || full_->wide || static_cast<uint16_t>(sequence - fullSequence_) >= kFullEvery;
    for (size_t i = 0; i < 3 && !full; ++i) {
        moved[i] = q.position[i] - full_->position[i];
        // Offsets travel as 16 bits, about 32 metres either way; a longer jump from the base
        // forces a full record.
        full = moved[i] < INT16_MIN || moved[i] > INT16_MAX;
    }
    std::vector<uint8_t> bytes;
    Out out(bytes);
    if (full) {
        out.U8(static_cast<uint8_t>(kFull | (q.death ? kDeath : 0) | (q.wide ? kWide : 0)));
        out.Le(sequence, 2);
        for (size_t i = 0; i < 3; ++i) {
            if (q.wide)
                out.F32(q.widePosition[i]);
            else
                out.Le(static_cast<uint32_t>(q.position[i]), 3);
        }
        out.Le(q.rotation, kRotationBytes);
        out.U8(static_cast<uint8_t>(q.look));
        out.VarI32(q.animation);
        out.U8(q.speed);
        full_ = q;
        fullSequence_ = sequence;
        return bytes;
    }
    const QuantisedPlayerState& base = *full_;
    // Death goes into every record as its actual value, not as a change, so a delta never inherits
    // it from the base.
    uint8_t flags = q.death ? kDeath : 0;
    if (q.position != base.position) flags |= kHasPosition;
    if (q.rotation != base.rotation) flags |= kHasRotation;
    if (q.look != base.look) flags |= kHasLook;
    if (q.animation != base.animation) flags |= kHasAnimation;
    if (q.speed != base.speed) flags |= kHasSpeed;
    out.U8(flags);
    out.Le(sequence, 2);
    // Tells the reader which full record is the base; it fits one byte only while kFullEvery is at
    // most 256. With no field changed, the record ends here at four bytes.
    out.U8(static_cast<uint8_t>(sequence - fullSequence_));
    if (flags & kHasPosition)
        for (int32_t d : moved) out.Le(static_cast<uint16_t>(d), 2);
    if (flags & kHasRotation) out.Le(q.rotation, kRotationBytes);
    if (flags & kHasLook) out.U8(static_cast<uint8_t>(q.look));
    if (flags & kHasAnimation) out.VarI32(q.animation);
    if (flags & kHasSpeed) out.U8(q.speed);
    return bytes;
}

// First parses and checks the whole record, then matches it against the stream. Any result but
// Applied leaves out, the base and the newest sequence as they were.
PlayerRecordReader::Result PlayerRecordReader::Read(std::span<const uint8_t> record, PlayerState& out) {
    In in(record);
    const auto flags = static_cast<uint8_t>(in.Le(1));
    const auto sequence = static_cast<uint16_t>(in.Le(2));
    const bool full = flags & kFull;
    if (!in.Ok() || (full && (flags & kDeltaFields)) || (!full && (flags & kWide))) return Result::Malformed;

    QuantisedPlayerState q;
    uint16_t base = sequence;
    std::array<int32_t, 3> moved{};
    if (full) {
        q.wide = flags & kWide;
        for (size_t i = 0; i < 3; ++i) {
            if (q.wide)
                q.widePosition[i] = in.F32();
            else
                q.position[i] = in.Signed(3);
        }
        q.rotation = in.Le(kRotationBytes);
        q.look = static_cast<int8_t>(in.Le(1));
        q.animation = in.VarI32();
        q.speed = static_cast<uint8_t>(in.Le(1));
    } else {
        const auto back = static_cast<uint8_t>(in.Le(1));
        if (back == 0) return Result::Malformed;
        base = static_cast<uint16_t>(sequence - back);
        if (flags & kHasPosition)
            for (int32_t& d : moved) d = in.Signed(2);
        if (flags & kHasRotation) q.rotation = in.Le(kRotationBytes);
        if (flags & kHasLook) q.look = static_cast<int8_t>(in.Le(1));
        if (flags & kHasAnimation) q.animation = in.VarI32();
        if (flags & kHasSpeed) q.speed = static_cast<uint8_t>(in.Le(1));
    }
    // A record is exactly as long as its flags say, and every value is one a writer makes.
    const bool rotationOk = (q.rotation >> 39) == 0;
    const bool positionOk = !q.wide || std::all_of(q.widePosition.begin(), q.widePosition.end(),
                                                   [](float f) { return std::isfinite(f); });
    if (!in.Ok() || !in.AtEnd() || !rotationOk || !positionOk || q.look < -kLookSteps)
        return Result::Malformed;

    if (newest_ && !Newer(sequence, *newest_)) return Result::Stale;
    if (full) {
        full_ = q;
        fullSequence_ = sequence;
    } else {
        // newest_ has not moved yet, so when a delta overtakes its full record, that full record
        // can still be applied after it.
        if (!full_ || fullSequence_ != base || full_->wide) return Result::NoBase;
        const QuantisedPlayerState& b = *full_;
        QuantisedPlayerState merged = b;
        // moved is zero when the position flag is off, so the base position carries over. From
        // 8192 an offset of 2048 gives 10240, which is 10 metres.
        for (size_t i = 0; i < 3; ++i) merged.position[i] = b.position[i] + moved[i];
        if (flags & kHasRotation) merged.rotation = q.rotation;
        if (flags & kHasLook) merged.look = q.look;
        if (flags & kHasAnimation) merged.animation = q.animation;
        if (flags & kHasSpeed) merged.speed = q.speed;
        q = merged;
    }
    q.death = flags & kDeath;
    newest_ = sequence;
    out = Dequantise(q);
    return Result::Applied;
}

}  // namespace bs::proto
