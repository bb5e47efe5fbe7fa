// The compact player state record: precision, loss and reordering, and records that lie.

#include "protocol/PlayerRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace bs::proto {
namespace {

using Result = PlayerRecordReader::Result;

// The precision the format promises (see PlayerRecord.h).
constexpr float kPosition = 0.5f / 1024 + 1e-6f;
constexpr float kRotationComponent = 0.0006f;
// Look is kept in steps of 1/127, so rounding is off by at most half a step. The small extra
// allows for float error.
constexpr float kLook = 0.5f / 127 + 1e-6f;
// Steps of 1/16 give an error of at most 0.03125.
constexpr float kSpeed = 0.5f / 16 + 1e-6f;

// The length must not be zero, or the division gives NaN. For {1, 2, 3, 4} it is the root of 30,
// about 5.477, and the result is about {0.183, 0.365, 0.548, 0.730}.
std::array<float, 4> Normalised(std::array<float, 4> q) {
    const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& c : q) c /= l;
    return q;
}

// Compares with what the format can carry rather than with the raw input: the rotation is
// normalised, and look and speed are clamped first. A speed of 99 is thus expected back as 255 /
// 16 = 15.9375.
void ExpectWithinPrecision(const PlayerState& sent, const PlayerState& got) {
    for (size_t i = 0; i < 3; ++i) {
        // Beyond the signed 24-bit range in steps of 1/1024, just under 8192 units, the position
        // has to come back exactly. 8191.9 is still rounded to a step, while 9000 gives 9216000
        // steps and counts as wide.
        const bool wide = std::abs(sent.position[i]) * 1024 > (1 << 23) - 1;
        EXPECT_NEAR(got.position[i], sent.position[i], wide ? 0.0f : kPosition) << "position " << i;
    }
    const std::array<float, 4> q = Normalised(sent.rotation);
    // A quaternion and its negative are the same rotation, but comparing by component demands the
    // sign that was sent.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got.rotation[i], q[i], kRotationComponent) << "rotation " << i;
    EXPECT_NEAR(got.look, std::clamp(sent.look, -1.0f, 1.0f), kLook);
    EXPECT_EQ(got.animation, sent.animation);
    EXPECT_EQ(got.death, sent.death);
    EXPECT_NEAR(got.speed, std::clamp(sent.speed, 0.0f, 255.0f / 16), kSpeed);
}

// A player walking a circle while looking around; every value changes over time.
PlayerState Walking(int t) {
    // Depends on nothing but t, so a test can work out again what any record was meant to hold.
    // The fields change at different paces: the animation every 20 steps, death once at step 51,
    // and the speed between 20 fast and 10 slow steps. Successive records therefore differ in
    // varying sets of fields.
    const float a = static_cast<float>(t) * 0.05f;
    PlayerState s;
    s.position = {100 * std::cos(a), 2 + std::sin(3 * a), -40 + 100 * std::sin(a)};
    s.rotation = {0.1f * std::sin(a), std::sin(a / 2), 0, std::cos(a / 2)};
    s.look = std::sin(a * 1.7f);
    s.animation = t / 20;
    s.death = t > 50;
    s.speed = t % 30 < 20 ? 6.0f : 3.3f;
    return s;
}

TEST(PlayerRecordTest, EveryValueComesBackWithinItsPrecision) {
    const PlayerState cases[] = {
        {},
        {{12.5f, 3.25f, -40.75f}, {0, 0.3826834f, 0, 0.9238795f}, -0.25f, 3, false, 6},
        {{-8191.9f, 8191.9f, 0.0004f}, {-0.5f, -0.5f, -0.5f, -0.5f}, 1, -1, true, 15.9375f},
        {{9000, -20000.125f, 1e9f}, {0.7071068f, 0, 0, -0.7071068f}, -1, INT32_MAX, false, 0},  // wide
        {{0, 0, 0}, {1, 2, 3, 4}, 7, INT32_MIN, true, 99},  // out of range: normalised, clamped
        {{0, 0, 0}, {0, 0, 0, -1}, -0.001f, 255, false, -2},
    };
    for (const PlayerState& sent : cases) {
        // A new writer and reader for each case, so that each state travels in a first record,
        // which is a full one.
        PlayerRecordWriter w;
        PlayerRecordReader r;
        PlayerState got;
        ASSERT_EQ(r.Read(w.Write(sent), got), Result::Applied);
        ExpectWithinPrecision(sent, got);
    }
    // A moving player, through full records and deltas.
    PlayerRecordWriter w;
    // This pair is kept for the whole walk, because a delta can only be read by a reader that
    // knows the earlier records.
    PlayerRecordReader r;
    size_t bytes = 0;
    for (int t = 0; t < 120; ++t) {
        const std::vector<uint8_t> record = w.Write(Walking(t));
        bytes += record.size();
        PlayerState got;
        ASSERT_EQ(r.Read(record, got), Result::Applied) << t;
        SCOPED_TRACE(t);
        ExpectWithinPrecision(Walking(t), got);
    }
    EXPECT_LT(bytes / 120.0, 20.0) << "the record is meant to be small";
}

// The reader's results never go back to the writer, so recovery has to come from the stream of
// records alone.
TEST(PlayerRecordTest, APeerThatMissesDatagramsOrGetsThemOutOfOrderIsRightWithinASecond) {
    constexpr int kPerSecond = 15;
    // Each 4 s: 2 s of heavy loss with records out of order, then 2 s of a clean line.
    auto lossy = [](int t) { return t % 60 < 30; };
    // The fixed seed gives the same losses and swaps on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int trial = 0; trial < 20; ++trial) {
        PlayerRecordWriter w;
        PlayerRecordReader r;
        std::vector<std::vector<uint8_t>> sent;
        std::vector<int> order;
        for (int t = 0; t < 240; ++t) {
            sent.push_back(w.Write(Walking(t)));
            // Four in ten records are dropped on the bad line, none on the clean one.
            if (!lossy(t) || random() % 10 >= 4) order.push_back(t);
        }
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            // Both neighbours must belong to a lossy stretch, which keeps the clean line in order.
            // A record moved back by one place can be swapped again in the next round and so
            // arrive several places late.
            if (lossy(order[i]) && lossy(order[i + 1]) && random() % 3 == 0)
                std::swap(order[i], order[i + 1]);
        }
        PlayerState shown;
        int newest = -1;
        for (int t : order) {
            const Result result = r.Read(sent[static_cast<size_t>(t)], shown);
            ASSERT_NE(result, Result::Malformed);
            // A record that is late or whose base was lost may go unapplied, but must not count as
            // malformed.
            if (result == Result::Applied) {
                EXPECT_GT(t, newest) << "an older record moved the copy back";
                newest = t;
            }
            // The clean line begins at 30 of each 60 steps. From 45 on, one second later, each
            // record has to be applied as it arrives.
            if (t % 60 >= 30 + kPerSecond) {
                EXPECT_EQ(newest, t) << "still wrong a second after the loss";
            }
        }
        // Step 239 falls in a clean stretch, so it was neither dropped nor moved and must be the
        // state shown at the end.
        ASSERT_EQ(newest, 239);
        ExpectWithinPrecision(Walking(newest), shown);
    }
}

TEST(PlayerRecordTest, ARecordThatLiesAboutItsLengthOrFlagsIsRejectedAndChangesNothing) {
    PlayerRecordWriter w;
    // The first record of a writer is full and the second a delta on it. The size check below
    // makes sure that the cases really start from two different kinds.
    const std::vector<uint8_t> full = w.Write(Walking(0));
    const std::vector<uint8_t> delta = w.Write(Walking(1));
    ASSERT_LT(delta.size(), full.size());
    auto cut = [](std::vector<uint8_t> v, size_t n) {
        return std::vector<uint8_t>(v.begin(), v.begin() + n);
    };
    auto plus = [](std::vector<uint8_t> v, std::vector<uint8_t> more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    auto flags = [](std::vector<uint8_t> v, uint8_t f) {
        v[0] = f;
        return v;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Most cases are one step away from a good record, so that a single lie is tested at a time.
    // The last one replaces the two closing bytes of the full record, the animation and the speed,
    // with a six-byte varint and a speed of 0. A 32-bit number needs five bytes at most.
    const Case cases[] = {
        {"empty", {}},
        {"only the flags", {1}},
        {"a full record one byte short", cut(full, full.size() - 1)},
        {"a full record with a byte more", plus(full, {0})},
        {"a full record with delta fields", flags(full, full[0] | 0x08)},
        {"a delta one byte short", cut(delta, delta.size() - 1)},
        {"a delta with a byte more", plus(delta, {0})},
        {"a delta that promises a speed it lacks", flags(delta, delta[0] | 0x80)},
        {"a delta on itself",
         [&] {
             // With this byte at zero the delta names itself as its base, a record the reader
             // cannot have yet.
             std::vector<uint8_t> d = delta;
             d[3] = 0;
             return d;
         }()},
        {"a wide delta", flags(delta, delta[0] | 0x04)},
        {"an endless animation number",
         plus(cut(full, full.size() - 2), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0})},
    };
    for (const Case& c : cases) {
        PlayerRecordReader r;
        // The full record gives the reader the base that the deltas need. Its decoded state is of
        // no interest and goes into a temporary.
        ASSERT_EQ(r.Read(full, *std::make_unique<PlayerState>()), Result::Applied);
        PlayerState untouched;
        // No record here carries animation 99, so any write to the state would show.
        untouched.animation = 99;
        EXPECT_EQ(r.Read(c.bytes, untouched), Result::Malformed) << c.name;
        EXPECT_EQ(untouched.animation, 99) << c.name;
        PlayerState next;
        // The genuine delta must still apply, which it might not if the reader had remembered
        // anything from the rejected bytes.
        EXPECT_EQ(r.Read(delta, next), Result::Applied) << c.name << ": the next record reads normally";
    }
}

}  // namespace
}  // namespace bs::proto
