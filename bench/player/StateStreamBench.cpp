// What one player's state stream costs on the wire: the record the owner writes,
// encoded as the message to the server and as the relayed message each other
// client receives, framed as they travel, at the identity's default send rate.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Context.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetTypes.h"
#include "platform/net/StateStream.h"
#include "player/PlayerSerialization.h"
#include "protocol/MessageCodec.h"
#include "protocol/Messages.h"

namespace {

// One record per datagram at worst: ENet's protocol header (4) and unreliable send command (8),
// then UDP (8) and IPv4 (20).
constexpr size_t kDatagramOverhead = 4 + 8 + 8 + 20;

struct Record {
    bs::Context ctx{bs::ContextOptions{"bench", BRICKSTORM_ASSETS, 1}};
    PlayerSerialization* stream = nullptr;
    float sendRate = 0;

    Record() {
        bs::GameObject* body = ctx.Instantiate("SP2_Character_Reporter_Black", {12.5f, 3.25f, -40.75f});
        stream = body->GetComponent<PlayerSerialization>();
        sendRate = body->GetComponent<bs::net::NetworkIdentity>()->sendRate;
        body->transform().SetRotation(glm::angleAxis(1.1f, glm::vec3(0, 1, 0)));
    }

    bs::proto::ValueList Write() {
        bs::net::StreamWriter w;
        stream->OnStreamWrite(w);
        bs::proto::ValueList wire;
        for (const bs::net::Arg& a : w.Values()) wire.push_back(bs::net::ToWire(a));
        return wire;
    }
};

template <class M>
size_t FramedSize(const M& message) {
    std::vector<uint8_t> encoded, packet;
    bs::proto::Encode(message, encoded);
    bs::proto::AppendFrame(packet, encoded);
    return packet.size();
}

void BM_PlayerStateStreamBytes(benchmark::State& state) {
    Record record;
    const int viewId = 3 * bs::net::kViewIdsPerActor + 17;
    size_t up = 0, relayed = 0;
    for (auto _ : state) {
        bs::proto::ValueList values = record.Write();
        up = FramedSize(bs::proto::StateStream{viewId, values});
        relayed = FramedSize(bs::proto::StateStreamEvent{3, viewId, std::move(values)});
        benchmark::DoNotOptimize(up);
    }
    const double rate = record.sendRate;
    state.counters["send_rate_hz"] = rate;
    state.counters["record_up_bytes"] = static_cast<double>(up);
    state.counters["record_relayed_bytes"] = static_cast<double>(relayed);
    // Per player per second: what the owner uploads, and what each other client downloads.
    state.counters["up_Bps"] = static_cast<double>(up) * rate;
    state.counters["relayed_Bps"] = static_cast<double>(relayed) * rate;
    state.counters["relayed_Bps_with_udp_headers"] = static_cast<double>(relayed + kDatagramOverhead) * rate;
}
BENCHMARK(BM_PlayerStateStreamBytes);

}  // namespace

BENCHMARK_MAIN();
