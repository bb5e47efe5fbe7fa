/*
 * Turns a type byte into the matching message decoder and supplies the list, optional and framing
 * code that the header's templates lean on. Decoding an unknown message indexes a compile-time
 * table by its first byte, which emplaces that alternative in the variant and hands over to the
 * typed Decode. That works only while the variant's order equals the MsgType values, so the static
 * asserts stop a build where they drift apart. Field readers and writers mirror each other and
 * leave failures in the shared Reader or Writer.
 */
#include "protocol/MessageCodec.h"

#include <utility>

namespace bs::proto {

namespace {

using DecodeFn = DecodeStatus (*)(std::span<const uint8_t>, Message&);

template <size_t I>
DecodeStatus DecodeAlternative(std::span<const uint8_t> message, Message& m) {
    // Index 0 stands for no message, so type byte 0 ends here as BadMessageType and m keeps its
    // old content.
    if constexpr (I == 0) {
        return DecodeStatus{DecodeErrorCode::BadMessageType, 0, "message type"};
    } else {
        // emplace discards what m held before anything is read, so a failed decode leaves a partly
        // filled message.
        return Decode(message, m.emplace<I>());
    }
}

template <size_t... I>
constexpr std::array<DecodeFn, sizeof...(I)> MakeDecoders(std::index_sequence<I...>) {
    return {&DecodeAlternative<I>...};
}
constexpr auto kDecoders = MakeDecoders(std::make_index_sequence<kMessageTypeCount>{});

template <size_t... I>
constexpr bool TypesMatchIndices(std::index_sequence<I...>) {
    return ((static_cast<size_t>(std::variant_alternative_t<I + 1, Message>::kType) == I + 1) && ...);
}
static_assert(TypesMatchIndices(std::make_index_sequence<kMessageTypeCount - 1>{}),
              "Message alternatives must be listed in MsgType order");
static_assert(static_cast<size_t>(MsgType::RoomLocation) + 1 == kMessageTypeCount);

}  // namespace

void FieldWriter::operator()(const ValueList& values) {
    if (!w_.Count(values.size(), kMaxValues)) return;
    for (const Value& v : values) WriteValue(w_, v);
}

void FieldWriter::Name(const std::optional<std::string>& s) {
    w_.Bool(s.has_value());
    if (s) Name(*s);
}

void FieldWriter::Names(const std::vector<std::string>& names) {
    if (!w_.Count(names.size(), kMaxListEntries)) return;
    for (const std::string& n : names) Name(n);
}

void FieldReader::operator()(ValueList& values) {
    uint32_t n = 0;
    // A value takes at least its tag byte, so a count above the bytes left is refused before
    // resize allocates.
    if (!r_.Count(n, kMaxValues, 1)) return;
    values.resize(n);
    for (Value& v : values) {
        if (!ReadValue(r_, v)) return;
    }
}

void FieldReader::Name(std::optional<std::string>& s) {
    bool present = false;
    if (!r_.Bool(present)) return;
    if (!present) {
        s.reset();
        return;
    }
    Name(s.emplace());
}

void FieldReader::Names(std::vector<std::string>& names) {
    uint32_t n = 0;
    if (!r_.Count(n, kMaxListEntries, 1)) return;
    names.resize(n);
    for (std::string& name : names) Name(name);
}

std::optional<MsgType> PeekType(std::span<const uint8_t> message) {
    if (message.empty() || message[0] == 0 || message[0] >= kMessageTypeCount) return std::nullopt;
    return static_cast<MsgType>(message[0]);
}

DecodeStatus Decode(std::span<const uint8_t> message, Message& m) {
    if (message.empty()) return DecodeStatus{DecodeErrorCode::Truncated, 0, "message type"};
    // This bound keeps the table lookup below in range.
    if (message[0] >= kMessageTypeCount)
        return DecodeStatus{DecodeErrorCode::BadMessageType, 0, "message type"};
    return kDecoders[message[0]](message, m);
}

void AppendFrame(std::vector<uint8_t>& out, std::span<const uint8_t> message) {
    // A zero length prefix would make ForEachFrame stop with a fault and lose the frames after it.
    if (message.empty()) return;
    Writer w(out);
    w.VarU32(static_cast<uint32_t>(message.size()));
    out.insert(out.end(), message.begin(), message.end());
}

size_t FrameSize(std::span<const uint8_t> frames, size_t pos) {
    Reader r(frames.subspan(pos));
    uint32_t length = 0;
    r.VarU32(length);
    // Position is the prefix length here: a 300-byte message has a 2-byte prefix, giving 302.
    return r.Position() + length;
}

}  // namespace bs::proto
