/*
 * Checks that the guarded value and buffer wrappers work like plain types, keep their content out
 * of their own bytes, and notice edits to those bytes. The later tests reach under the types by
 * treating an object as raw unsigned chars, to search it or to flip bits. After such an edit a
 * Get() is what brings the change to light: Tampered() then holds, and the monitor attached to the
 * object counts a detection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/store/SafeBuffer.h"
#include "platform/store/SafeValue.h"
#include "platform/store/TamperMonitor.h"

namespace bs::store {
namespace {

// Copies just the object's own bytes, padding included. Anything the value keeps on the heap is
// outside this view.
template <class V>
std::vector<unsigned char> Representation(const V& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    return {bytes, bytes + sizeof(V)};
}

bool Contains(const std::vector<unsigned char>& haystack, std::string_view needle) {
    // The cast matters where char is signed: a needle byte of 0x80 or more would be negative and
    // never equal the unsigned haystack byte.
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                       [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) !=
           haystack.end();
}

TEST(SafeValue, BehavesLikeThePlainType) {
    SafeInt health = 100;
    health -= 30;
    health += 5;
    // 100 - 30 + 5 is 75. The postfix step yields 75 and leaves 76, and the prefix step then
    // brings it back to 75.
    EXPECT_EQ(health++, 75);
    EXPECT_EQ(--health, 75);
    health *= 2;
    health /= 3;
    EXPECT_EQ(health, 50);
    EXPECT_TRUE(health > 10 && health < 60);

    SafeInt copy = health;
    // Changing the source after the copy shows that the two share no storage.
    health = -7;
    EXPECT_EQ(copy, 50);
    copy = health;
    EXPECT_EQ(copy + 1, -6);

    SafeBool locked = true;
    EXPECT_TRUE(locked);
    locked = !locked;
    EXPECT_FALSE(locked);

    // A byte wraps as unsigned arithmetic does: 255 + 1 gives 0.
    SafeByte group = 255;
    ++group;
    EXPECT_EQ(group, 0);

    SafeFloat speed = 1.5f;
    speed *= 2.0f;
    EXPECT_FLOAT_EQ(speed, 3.0f);

    EXPECT_FALSE(health.Tampered() || copy.Tampered() || locked.Tampered() || group.Tampered() ||
                 speed.Tampered());
}

TEST(SafeBuffer, BehavesLikeThePlainType) {
    SafeString resource = "prop_box1";
    EXPECT_EQ(resource, "prop_box1");
    EXPECT_EQ(resource, std::string("prop_box1"));
    SafeString copy = resource;
    resource = std::string("prop_box2");
    EXPECT_EQ(copy, "prop_box1");
    EXPECT_FALSE(copy == resource);
    EXPECT_EQ(std::string(resource).size(), 9u);

    const std::vector<std::uint8_t> bytes{0, 1, 2, 255, 0};
    SafeBytes blob = bytes;
    EXPECT_EQ(blob, bytes);
    EXPECT_EQ(SafeBytes().Get(), std::vector<std::uint8_t>());
    EXPECT_FALSE(resource.Tampered() || copy.Tampered() || blob.Tampered());
}

// What a memory scanner sees: neither the value nor bytes that stay the same for the same value.
TEST(SafeValue, HoldsNoPlainOrRepeatingBytes) {
    const int coins = 123456789;
    const SafeInt a = coins;
    const SafeInt b = coins;
    EXPECT_FALSE(
        Contains(Representation(a), std::string_view(reinterpret_cast<const char*>(&coins), sizeof coins)));
    // Equal values differ in memory, so wrappers must be compared by value and not with memcmp.
    EXPECT_NE(Representation(a), Representation(b));

    const SafeString name = "SecretNick";  // short enough to sit inside the object itself
    EXPECT_FALSE(Contains(Representation(name), "SecretNick"));
}

// Every byte of the guarded words, edited alone, is noticed on the next read.
template <class V>
void ExpectEveryEditDetected(const V& original, std::size_t guardedBytes) {
    int handled = 0;
    TamperMonitor monitor([&handled] { ++handled; });
    for (std::size_t offset = 0; offset < guardedBytes; ++offset) {
        // A fresh copy for each offset keeps an earlier edit from being the one that is noticed.
        V value = original;
        value.SetMonitor(&monitor);
        ASSERT_FALSE(value.Tampered());
        // XOR with a nonzero mask is sure to change the byte, whereas storing a fixed value could
        // match what was there.
        reinterpret_cast<unsigned char*>(&value)[offset] ^= 0x10;
        (void)value.Get();
        EXPECT_TRUE(value.Tampered()) << "edit at byte " << offset << " went unnoticed";
    }
    // One detection per copy, and one handler call per detection.
    EXPECT_EQ(monitor.Detections(), static_cast<int>(guardedBytes));
    EXPECT_EQ(handled, monitor.Detections());
}

TEST(SafeValue, DetectsAnEditedByte) {
    // The second argument limits the edits to the leading guarded words: 32 bytes for the int and
    // the bool, 24 for the string.
    ExpectEveryEditDetected(SafeInt(100), 4 * sizeof(uint64_t));
    ExpectEveryEditDetected(SafeBool(false), 4 * sizeof(uint64_t));
    ExpectEveryEditDetected(SafeString("SA_Wep_RevolverA"), 3 * sizeof(uint64_t));
}

TEST(SafeValue, CopiesReportToTheSameMonitorAndAssignmentKeepsItsOwn) {
    TamperMonitor mine;
    TamperMonitor theirs;
    SafeInt field(5, &mine);
    // Construction takes over the source's monitor, so this copy reports to mine. The assignment
    // to other below brings the value 5 but leaves theirs in place.
    SafeInt copy = field;
    SafeInt other(9, &theirs);
    other = field;

    reinterpret_cast<unsigned char*>(&copy)[0] ^= 1;
    reinterpret_cast<unsigned char*>(&other)[0] ^= 1;
    (void)copy.Get();
    (void)other.Get();
    EXPECT_EQ(mine.Detections(), 1);
    EXPECT_EQ(theirs.Detections(), 1);
    EXPECT_FALSE(field.Tampered());
}

}  // namespace
}  // namespace bs::store
