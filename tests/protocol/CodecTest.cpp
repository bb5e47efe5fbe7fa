/*
 * Encodes messages to bytes and decodes them again, and feeds the decoder and the packet walker
 * input that is damaged, cut short or too large. Valid messages have to come back byte for byte,
 * and bad ones have to yield a particular error code. Small helpers build the input: one encodes a
 * typed message, one writes raw bytes, and one wraps hand-written values in a state stream header.
 * The same limits are tested from both sides, since the encoder must refuse what the decoder would
 * not accept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "protocol/MessageCodec.h"

namespace bs::proto {
namespace {

using Code = DecodeErrorCode;

// Takes ints so that enum casts, characters and hex values can be mixed in one list; each is
// narrowed to a byte.
std::vector<uint8_t> Raw(std::initializer_list<int> b) {
    return std::vector<uint8_t>(b.begin(), b.end());
}

// A refused message is recorded as a failure, but the bytes are still returned, so the caller
// keeps running.
template <class M>
std::vector<uint8_t> Encoded(const M& m) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(Encode(m, out));
    return out;
}

// Decodes as any message and encodes again: a faithful round trip gives the same bytes.
std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& bytes) {
    Message m;
    DecodeStatus status = Decode(bytes, m);
    EXPECT_TRUE(status.Ok()) << DescribeDecodeError(status);
    std::vector<uint8_t> again;
    std::visit(
        [&](const auto& alt) {
            // The empty alternative has no encoding. If decoding left the message empty, the
            // result stays empty and differs from the input.
            if constexpr (!std::is_same_v<std::decay_t<decltype(alt)>, std::monostate>) Encode(alt, again);
        },
        m);
    return again;
}

// Covers null, both int extremes, empty strings, arrays and tables nested three deep. The order
// matters to callers: the round-trip test reads index 3 as the negative zero.
ValueList EveryValueType() {
    PropertyTable inner{{"deep", Value(PropertyTable{{"deeper", Value(1.5f)}})}};
    return {Value(),
            Value(std::numeric_limits<int32_t>::min()),
            Value(std::numeric_limits<int32_t>::max()),
            Value(-0.0f),
            Value(1.5f),
            Value(true),
            Value(false),
            Value(""),
            Value("Build to escape"),
            Value(Bytes{0, 255, 7}),
            Value(std::vector<int32_t>{-1, 0, 300000}),
            Value(std::vector<float>{1.5f, 2, -3}),
            Value(std::vector<std::string>{"a", "", "c"}),
            Value(PropertyTable{{"KEY_GAME_MODE", Value(2)}, {"t", Value(inner)}})};
}

TEST(Codec, EveryMessageShapeSurvivesARoundTrip) {
    RoomOptions options{4, false, true, {{"KEY_GAME_MODE", Value(1)}}, {"KEY_GAME_MODE"}};
    ObjectSpawn spawn{2001, "Block", {1, 2, 3}, {0, 0.7f, 0, 0.7f}, 3, true, EveryValueType()};
    RoomList list;
    list.reset = true;
    list.playersOnServer = 9;
    list.rooms = {RoomInfo{"r", 2, 4, true, true, {{"KEY_GAME_MODE", Value(0)}}}};
    list.removed = {"gone"};
    RoomJoined joined{"r", true, 2, 1, options, {{1, std::nullopt}, {2, "", false, true}}, "0123abcd", 20};

    // Entries 0, 1 and 3 are decoded again by index further down, so new messages belong at the
    // end.
    const std::vector<std::vector<uint8_t>> messages = {
        Encoded(Hello{kProtocolVersion, "1.0.3", std::nullopt}),
        Encoded(Hello{kProtocolVersion, "1.0.3", ""}),
        Encoded(CreateRoom{"Room123456", options}),
        Encoded(RemoteCall{7, "ShowAlert", Target::Player, 3, EveryValueType()}),
        Encoded(CreateObject{spawn}),
        Encoded(ObjectCreated{2, spawn}),
        Encoded(StateStreamEvent{2, 2001, EveryValueType()}),
        Encoded(joined),
        Encoded(list),
        Encoded(RoomPropertiesChanged{1, {{"k", Value()}}}),
        Encoded(ErrorReply{MsgType::DestroyObject, ErrorCode::NotOwner, "no"}),
        Encoded(RequestFailed{MsgType::JoinRoom, FailReason::Full, "full"}),
        Encoded(JoinRandomRoom{}),
        Encoded(Rejoin{"r", 2, "0123abcd", 300}),
        Encoded(Rejoined{"4567ef", 12}),
        Encoded(PlayerAway{2}),
        Encoded(Welcome{kProtocolVersion, 12, true}),
        Encoded(LocateRoom{"r", true}),
        Encoded(RoomLocation{"r", true, "", 5057}),
    };
    for (const auto& bytes : messages) {
        SCOPED_TRACE(MessageName(*PeekType(bytes)));
        // Comparing bytes instead of fields covers every message type without needing an equality
        // operator for each.
        EXPECT_EQ(RoundTrip(bytes), bytes);
    }

    RemoteCall call;
    ASSERT_TRUE(Decode(messages[3], call).Ok());
    EXPECT_EQ(call.args, EveryValueType());
    // Negative zero compares equal to zero, so the comparison above would miss a lost sign; only
    // the sign bit shows it.
    EXPECT_TRUE(std::signbit(*call.args[3].Get<float>()));
    Hello absent, empty;
    ASSERT_TRUE(Decode(messages[0], absent).Ok());
    ASSERT_TRUE(Decode(messages[1], empty).Ok());
    // A nickname that was not given and one that is empty must stay distinct on the wire.
    EXPECT_FALSE(absent.nickname.has_value());
    EXPECT_EQ(empty.nickname, std::optional<std::string>(""));
}

// StateStream{viewId 5, values [...]}: type byte, zigzag 5, count, then the values.
std::vector<uint8_t> Stream(std::initializer_list<int> values, int count) {
    // Zigzag doubles a non-negative number, so view 5 is written as 10. The count is a separate
    // parameter so that a case can claim more values than it supplies.
    std::vector<uint8_t> b = Raw({static_cast<int>(MsgType::StateStream), 10, count});
    for (int v : values) b.push_back(static_cast<uint8_t>(v));
    return b;
}

TEST(Codec, BadMessagesAreReportedNeverTrusted) {
    struct Case {
        const char* what;
        // Lengths are varints with seven bits per byte, low bits first. The bytes 0x81, 0x40 give
        // 1 + 64 * 128 = 8193, and 0xC0, 0x84, 0x3D give 64 + 512 + 61 * 16384 = 1000000.
        std::vector<uint8_t> bytes;
        // Tells a broken limit from missing data. A count of 33 with no values must be TooLong, so
        // the limit is tested before the data, while a count of 30 is allowed and fails as
        // Truncated.
        Code code;
    } cases[] = {
        {"empty", {}, Code::Truncated},
        {"unknown type", Raw({200}), Code::BadMessageType},
        {"type zero", Raw({0}), Code::BadMessageType},
        {"float cut short", Stream({2, 0, 0}, 1), Code::Truncated},
        {"unknown value tag", Stream({99}, 1), Code::BadTag},
        {"count beyond the data", Stream({1, 2}, 30), Code::Truncated},
        {"too many values", Stream({}, 33), Code::TooLong},
        {"string longer than its limit", Stream({5, 0x81, 0x40}, 1), Code::TooLong},
        {"array of a million floats", Stream({8, 0xC0, 0x84, 0x3D}, 1), Code::TooLong},
        {"varint of six bytes", Stream({1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 1), Code::BadValue},
        {"trailing bytes", Stream({3, 3}, 1), Code::TrailingBytes},
        {"bad bool", Raw({static_cast<int>(MsgType::Hello), 1, 0, 2}), Code::BadValue},
        {"target out of range", Raw({static_cast<int>(MsgType::RemoteCall), 2, 1, 'x', 9, 0, 0}),
         Code::BadValue},
        {"duplicate key", Stream({10, 2, 1, 'k', 0, 1, 'k', 0}, 1), Code::BadValue},
        {"tables nested too deep", Stream({10, 1, 0, 10, 1, 0, 10, 1, 0, 10, 1, 0, 10, 1, 0, 0}, 1),
         Code::TooDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Message m;
        DecodeStatus status = Decode(c.bytes, m);
        // The exact code is compared, because a message rejected for the wrong reason would
        // otherwise pass.
        EXPECT_EQ(status.code, c.code) << DescribeDecodeError(status);
    }
}

TEST(Codec, EveryTruncationOfAValidMessageFails) {
    const std::vector<uint8_t> whole =
        Encoded(RemoteCall{7, "SetStage", Target::AllBuffered, 0, EveryValueType()});
    // Cuts at every length from 0 to one byte short of the whole. Since the arguments hold every
    // value type, the cut falls inside each of them in turn.
    for (size_t n = 0; n < whole.size(); ++n) {
        Message m;
        EXPECT_FALSE(Decode(std::span(whole).first(n), m).Ok()) << "cut at " << n;
    }
}

TEST(Codec, EncoderRefusesWhatAPeerWouldReject) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(Encode(JoinRoom{std::string(kMaxNameBytes + 1, 'n')}, out));
    // A refused message must leave no partial bytes in the buffer, or a caller could send them.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Encode(RemoteCall{7, "m", Target::All, 0, ValueList(kMaxValues + 1, Value(1))}, out));
    Value deep(1);
    // Runs kMaxNesting + 1 times and adds one table per turn, so the result is nested deeper than
    // the limit.
    for (int i = 0; i <= kMaxNesting; ++i) deep = Value(PropertyTable{{"t", deep}});
    EXPECT_FALSE(Encode(SetRoomProperties{{{"t", deep}}}, out));
    // Each text is exactly at its own limit and therefore acceptable alone; only the total size
    // can cause the refusal.
    EXPECT_FALSE(
        Encode(StateStream{5,
                           {Value(std::string(kMaxTextBytes, 'x')), Value(std::string(kMaxTextBytes, 'x')),
                            Value(std::string(kMaxTextBytes, 'x')), Value(std::string(kMaxTextBytes, 'x'))}},
               out));  // over kMaxMessageBytes as a whole
}

TEST(Codec, PacketsAreWalkedFrameByFrameAndCutAtFrameBoundaries) {
    std::vector<uint8_t> frames, scratch;
    for (int i = 0; i < 40; ++i) {
        // Every float in a message equals its index, so the reader can recognise a lost, repeated
        // or reordered frame.
        ASSERT_TRUE(AppendMessage(frames, StateStreamEvent{2, 2001, {Value(std::vector<float>(9, 1.0f * i))}},
                                  scratch));
    }
    size_t packets = 0, seen = 0;
    // No packet may exceed the datagram limit, and each has to decode by itself, which fails if a
    // frame is split between two packets.
    ForEachPacket(frames, kMaxDatagramBytes, [&](std::span<const uint8_t> packet) {
        ++packets;
        EXPECT_LE(packet.size(), kMaxDatagramBytes);
        EXPECT_TRUE(ForEachFrame(packet, [&](std::span<const uint8_t> m) {
                        StateStreamEvent e;
                        EXPECT_TRUE(Decode(m, e).Ok());
                        EXPECT_EQ(*e.values[0].Get<std::vector<float>>(),
                                  std::vector<float>(9, 1.0f * seen++));
                    }).Ok());
    });
    EXPECT_EQ(seen, 40u);
    // Division rounded up gives the fewest packets that could hold the bytes; 2500 bytes at a
    // limit of 1000 would need 3. Frames are not split, so the space left at the end of packets
    // must not add another one. Changing the frame size or the number of frames can upset this
    // equality.
    EXPECT_EQ(packets, (frames.size() + kMaxDatagramBytes - 1) / kMaxDatagramBytes);

    // A bad length ends the walk after the good frames before it.
    std::vector<uint8_t> packet;
    AppendMessage(packet, JoinLobby{}, scratch);
    // The length decodes as 127 + 127 * 128 + 3 * 16384 = 65535.
    for (int b : {0xFF, 0xFF, 0x03}) packet.push_back(static_cast<uint8_t>(b));  // 65535 > kMaxMessageBytes
    int delivered = 0;
    DecodeStatus status = ForEachFrame(packet, [&](std::span<const uint8_t>) { ++delivered; });
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(status.code, Code::TooLong);
    // An oversized packet is refused as a whole, before the callback sees any frame.
    EXPECT_EQ(ForEachFrame(std::vector<uint8_t>(kMaxPacketBytes + 1, 1), [](auto) { FAIL(); }).code,
              Code::TooLong);
    // The frame announces five bytes but only one follows, so it is not delivered.
    EXPECT_EQ(ForEachFrame(Raw({5, 1}), [](auto) { FAIL(); }).code, Code::Truncated);
}

TEST(PropertyTable, MergeSetsReplacesAndRemovesWithNull) {
    PropertyTable t{{"a", Value(1)}, {"b", Value(2)}};
    // A null value acts as a deletion: a disappears, b changes from a number to text, and c is
    // added.
    t.Merge({{"b", Value("two")}, {"a", Value()}, {"c", Value(true)}});
    EXPECT_EQ(t, (PropertyTable{{"b", Value("two")}, {"c", Value(true)}}));
    EXPECT_EQ(t.Find("a"), nullptr);
    EXPECT_EQ(t.Find("b")->Get<int32_t>(), nullptr);  // a reader never gets another type
}

}  // namespace
}  // namespace bs::proto

namespace bs::proto {
namespace {

// What a writer accepts, a reader of the same limits takes back: each kind at its limit survives,
// one past it is not written at all.
TEST(Codec, ValuesAtTheirLimitsRoundTripAndOnePastIsNeverWritten) {
    struct Case {
        const char* what;
        // The second case uses a length above the array limit that must still be accepted, which
        // shows that byte strings have a larger limit of their own.
        Value atLimit, pastLimit;
    } cases[] = {
        {"bytes", Value(Bytes(kMaxBytesLength, 7)), Value(Bytes(kMaxBytesLength + 1, 7))},
        {"bytes past the arrays' limit", Value(Bytes(kMaxArrayLength + 1, 7)),
         Value(Bytes(kMaxBytesLength * 2, 7))},
        {"ints", Value(std::vector<int32_t>(kMaxArrayLength, -1)),
         Value(std::vector<int32_t>(kMaxArrayLength + 1))},
        {"text", Value(std::string(kMaxTextBytes, 'x')), Value(std::string(kMaxTextBytes + 1, 'x'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Encode(RemoteCall{7, "Data", Target::All, 0, {c.atLimit}}, bytes));
        RemoteCall back;
        ASSERT_TRUE(Decode(bytes, back).Ok()) << DescribeDecodeError(Decode(bytes, back));
        // Equality covers the content as well as the length, so a value shortened on the way would
        // fail.
        EXPECT_EQ(back.args, ValueList{c.atLimit});
        // Differs from the accepted call only in its argument, so the refusal can be put down to
        // the value's size.
        EXPECT_FALSE(Encode(RemoteCall{7, "Data", Target::All, 0, {c.pastLimit}}, bytes));
    }
}

}  // namespace
}  // namespace bs::proto
