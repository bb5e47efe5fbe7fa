// Any bytes as a property table and as a value: bounded, no crash, and what decodes re-encodes
// to bytes that decode to the same encoding again (bytes, not values: NaN != NaN).

#include <cstdlib>

#include "protocol/Codec.h"

namespace {

using namespace bs::proto;

template <class T>
std::vector<uint8_t> Encoded(const T& item, void (*write)(Writer&, const T&, int)) {
    std::vector<uint8_t> out;
    Writer w(out);
    write(w, item, 0);
    if (!w.Ok()) std::abort();  // decodable means within every limit
    return out;
}

template <class T>
void RoundTrip(const uint8_t* data, size_t size, bool (*read)(Reader&, T&, int),
               void (*write)(Writer&, const T&, int)) {
    Reader r({data, size});
    T item;
    if (!read(r, item, 0)) return;
    const std::vector<uint8_t> once = Encoded(item, write);
    Reader again(once);
    T back;
    if (!read(again, back, 0) || again.Remaining() != 0 || Encoded(back, write) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RoundTrip<PropertyTable>(data, size, ReadTable, WriteTable);
    RoundTrip<Value>(data, size, ReadValue, WriteValue);
    return 0;
}
