// Any sequence of packets from a few peers into the server core, with connects, disconnects and
// ticks in between: the core never crashes and never sends a frame it could not decode itself.

#include <cstdlib>

#include "protocol/MessageCodec.h"
#include "server/ServerCore.h"

namespace {

using namespace bs;

void Check(server::ServerCore& core) {
    core.DrainOutgoing([](server::PeerId, proto::Channel, std::span<const uint8_t> frames) {
        proto::DecodeStatus walk = proto::ForEachFrame(frames, [](std::span<const uint8_t> bytes) {
            proto::Message m;
            if (!proto::Decode(bytes, m).Ok()) std::abort();
        });
        if (!walk.Ok()) std::abort();
    });
    for (server::PeerId id : core.TakeClosed()) core.OnDisconnect(id);
}

}  // namespace

// Input: records of [control byte][length byte][length bytes]. Control: low 2 bits the peer,
// bit 2 the channel, bits 3-4 an action (packet, connect, disconnect, tick).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    server::ServerConfig config;
    config.maxReplayBytes = 4096;
    server::ServerCore core(config);
    for (server::PeerId p = 1; p <= 4; ++p) core.OnConnect(p);
    double now = 0;
    size_t pos = 0;
    while (pos + 2 <= size) {
        const uint8_t control = data[pos];
        const size_t length = std::min<size_t>(data[pos + 1], size - pos - 2);
        const server::PeerId peer = (control & 3) + 1;
        const auto channel = (control & 4) ? proto::Channel::Unreliable : proto::Channel::Reliable;
        switch ((control >> 3) & 3) {
            case 0:
                core.OnReceive(peer, channel, {data + pos + 2, length});
                break;
            case 1:
                core.OnConnect(peer);
                break;
            case 2:
                core.OnDisconnect(peer);
                break;
            case 3:
                core.Tick(now += 0.5);
                break;
        }
        Check(core);
        pos += 2 + length;
    }
    return 0;
}
