// Any bytes as player state records, alone and after a full record: no crash, and whatever is
// applied is a finite pose with a unit rotation.

#include <cmath>
#include <cstdlib>

#include "protocol/PlayerRecord.h"

namespace {

void Check(const bs::proto::PlayerState& s) {
    float length = 0;
    for (float c : s.rotation) length += c * c;
    if (std::abs(length - 1) > 1e-3f || !std::isfinite(s.look) || !std::isfinite(s.speed)) std::abort();
    for (float p : s.position) {
        if (!std::isfinite(p)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using bs::proto::PlayerRecordReader;
    bs::proto::PlayerRecordWriter writer;
    PlayerRecordReader fresh, primed;
    bs::proto::PlayerState s;
    if (fresh.Read({data, size}, s) == PlayerRecordReader::Result::Applied) Check(s);
    primed.Read(writer.Write(bs::proto::PlayerState{{1, 2, 3}, {0, 0.6f, 0, 0.8f}, 0.5f, 2, false, 6}), s);
    if (primed.Read({data, size}, s) == PlayerRecordReader::Result::Applied) Check(s);
    return 0;
}
