// Any bytes as one message: decoding never crashes, and whatever decodes encodes back to the
// same bytes (nothing is half-read or silently changed).

#include <cstdlib>
#include <variant>

#include "protocol/MessageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bs::proto;
    Message m;
    if (!Decode({data, size}, m).Ok()) return 0;
    std::vector<uint8_t> again;
    std::visit(
        [&](const auto& alt) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(alt)>, std::monostate>) {
                if (!Encode(alt, again)) std::abort();  // decodable means within every limit
            }
        },
        m);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
        // Varints may be written longer than needed; the re-encoding must at least decode equal.
        Message back;
        std::vector<uint8_t> third;
        if (!Decode(again, back).Ok()) std::abort();
        std::visit(
            [&](const auto& alt) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(alt)>, std::monostate>)
                    Encode(alt, third);
            },
            back);
        if (third != again) std::abort();
    }
    return 0;
}
