#pragma once
// Encoding of messages and their framing into packets.
//
// Field encodings: bool one byte (0/1); uint8 and enums one byte, range-checked; int32 zigzag
// varint; uint32 varint; float 4 bytes little-endian; fixed float arrays as that many floats;
// names and texts a varint length and UTF-8 bytes; optional names a presence bool first; lists a
// varint count then the items; values and tables as in Codec.h.

#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "protocol/Codec.h"
#include "protocol/Messages.h"

namespace bs::proto {

// A part or message that lists its fields for the visitor V.
template <class S, class V>
concept FieldList = requires(S& s, V& v) {
    s.Fields(v);
};

// Writes fields in Fields() order; a field over its limit marks the writer failed.
class FieldWriter {
public:
    explicit FieldWriter(Writer& w) : w_(w) {}

    void operator()(bool v) { w_.Bool(v); }
    void operator()(uint8_t v) { w_.U8(v); }
    void operator()(int32_t v) { w_.VarI32(v); }
    void operator()(uint32_t v) { w_.VarU32(v); }
    void operator()(float v) { w_.F32(v); }
    template <size_t N>
    void operator()(const std::array<float, N>& a) {
        for (float f : a) w_.F32(f);
    }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E e) { w_.U8(static_cast<uint8_t>(e)); }
    void operator()(const ValueList& values);
    void operator()(const PropertyTable& t) { w_.Props(t); }
    template <FieldList<FieldWriter> S>
    void operator()(const S& s) {
        const_cast<S&>(s).Fields(*this);  // Fields() only reads through a writer
    }
    template <FieldList<FieldWriter> S>
    void operator()(const std::vector<S>& items) {
        if (!w_.Count(items.size(), kMaxListEntries)) return;
        for (const S& item : items) (*this)(item);
    }
    void Name(const std::string& s) { w_.Str(s, kMaxNameBytes); }
    void Name(const std::optional<std::string>& s);
    void Names(const std::vector<std::string>& names);
    void Text(const std::string& s) { w_.Str(s, kMaxTextBytes); }

private:
    Writer& w_;
};

// Reads fields in Fields() order; after the first failure (kept by the reader) nothing is read.
class FieldReader {
public:
    explicit FieldReader(Reader& r) : r_(r) {}

    void operator()(bool& v) { r_.Bool(v); }
    void operator()(uint8_t& v) { r_.U8(v); }
    void operator()(int32_t& v) { r_.VarI32(v); }
    void operator()(uint32_t& v) { r_.VarU32(v); }
    void operator()(float& v) { r_.F32(v); }
    template <size_t N>
    void operator()(std::array<float, N>& a) {
        for (float& f : a) r_.F32(f);
    }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E& e) {
        uint8_t b = 0;
        if (!r_.U8(b)) return;
        if (b > EnumLimit<E>::kMax) {
            r_.Fail(DecodeErrorCode::BadValue, "enum");
            return;
        }
        e = static_cast<E>(b);
    }
    void operator()(ValueList& values);
    void operator()(PropertyTable& t) { ReadTable(r_, t); }
    template <FieldList<FieldReader> S>
    void operator()(S& s) {
        if (r_.Ok()) s.Fields(*this);
    }
    template <FieldList<FieldReader> S>
    void operator()(std::vector<S>& items) {
        uint32_t n = 0;
        if (!r_.Count(n, kMaxListEntries, 1)) return;
        items.resize(n);
        for (S& item : items) (*this)(item);
    }
    void Name(std::string& s) { r_.Str(s, kMaxNameBytes); }
    void Name(std::optional<std::string>& s);
    void Names(std::vector<std::string>& names);
    void Text(std::string& s) { r_.Str(s, kMaxTextBytes); }

private:
    Reader& r_;
};

// Replaces out with the message (type byte and payload). False, and out empty, when the message
// breaks a limit: no peer would accept it.
template <class M>
bool Encode(const M& m, std::vector<uint8_t>& out) {
    out.clear();
    Writer w(out);
    w.U8(static_cast<uint8_t>(M::kType));
    FieldWriter fields(w);
    fields(m);
    if (w.Ok() && out.size() <= kMaxMessageBytes) return true;
    out.clear();
    return false;
}

// The type of an encoded message, if it has one we know.
std::optional<MsgType> PeekType(std::span<const uint8_t> message);

// Decodes a message of the expected type M: the whole message, nothing left over.
template <class M>
DecodeStatus Decode(std::span<const uint8_t> message, M& m) {
    Reader r(message);
    uint8_t type = 0;
    if (r.U8(type) && type != static_cast<uint8_t>(M::kType)) r.Fail(DecodeErrorCode::BadMessageType, "type");
    FieldReader fields(r);
    fields(m);
    if (r.Ok() && r.Remaining() != 0) r.Fail(DecodeErrorCode::TrailingBytes, MessageName(M::kType));
    return r.Status();
}
// Decodes a message of any type.
DecodeStatus Decode(std::span<const uint8_t> message, Message& m);

// Appends [varint length][message]; an empty message (one that failed to encode) adds nothing.
void AppendFrame(std::vector<uint8_t>& out, std::span<const uint8_t> message);
template <class M>
bool AppendMessage(std::vector<uint8_t>& out, const M& m, std::vector<uint8_t>& scratch) {
    if (!Encode(m, scratch)) return false;
    AppendFrame(out, scratch);
    return true;
}

// Calls fn(message) for each frame of a packet from outside. Stops at the first frame whose
// length is bad (zero, over kMaxMessageBytes, past the end) or when the packet is over
// kMaxPacketBytes, and returns that fault; the frames before it were delivered.
template <class Fn>
DecodeStatus ForEachFrame(std::span<const uint8_t> packet, Fn&& fn) {
    if (packet.size() > kMaxPacketBytes) return DecodeStatus{DecodeErrorCode::TooLong, 0, "packet size"};
    size_t pos = 0;
    while (pos < packet.size()) {
        Reader prefix(packet.subspan(pos));
        uint32_t length = 0;
        if (!prefix.VarU32(length)) return DecodeStatus{prefix.Status().code, pos, "frame length"};
        if (length == 0) return DecodeStatus{DecodeErrorCode::Truncated, pos, "empty frame"};
        if (length > kMaxMessageBytes) return DecodeStatus{DecodeErrorCode::TooLong, pos, "frame length"};
        if (length > prefix.Remaining()) return DecodeStatus{DecodeErrorCode::Truncated, pos, "frame"};
        const size_t start = pos + prefix.Position();
        pos = start + length;
        fn(packet.subspan(start, length));
    }
    return {};
}

// Size of the frame at pos, prefix included (our own buffers only: no checks).
size_t FrameSize(std::span<const uint8_t> frames, size_t pos);

// Cuts a run of frames that this codec wrote into packets of at most maxBytes, at frame
// boundaries, and calls fn(packet) for each. A single frame longer than maxBytes goes alone.
template <class Fn>
void ForEachPacket(std::span<const uint8_t> frames, size_t maxBytes, Fn&& fn) {
    size_t start = 0;
    size_t pos = 0;
    while (pos < frames.size()) {
        const size_t next = pos + FrameSize(frames, pos);
        if (next - start > maxBytes && pos > start) {
            fn(frames.subspan(start, pos - start));
            start = pos;
        }
        pos = next;
    }
    if (pos > start) fn(frames.subspan(start, pos - start));
}

}  // namespace bs::proto
