// The codec and the server core without sockets: where the server's time per message goes.

#include <benchmark/benchmark.h>

#include "LoadRun.h"
#include "protocol/MessageCodec.h"
#include "server/ServerCore.h"

namespace {

using namespace bs;
using bs::bench::WalkingRecord;

// A player's compact record, as it travels between full records.
proto::ValueList PlayerRecord() {
    // The first record only primes the writer, which keeps state between calls; the second, one
    // step further on, is the one returned.
    proto::PlayerRecordWriter writer;
    WalkingRecord(writer, 0);
    return {proto::Value(WalkingRecord(writer, 1))};
}

// The buffers live outside the loop and keep their capacity, so after the first pass the time is
// encoding rather than allocation. The size of the last message is reported as a counter.
void BM_EncodeStateRecord(benchmark::State& state) {
    const proto::StateStreamEvent m{2, 2001, PlayerRecord()};
    std::vector<uint8_t> out, scratch;
    for (auto _ : state) {
        out.clear();
        proto::AppendMessage(out, m, scratch);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_EncodeStateRecord);

void BM_DecodeStateRecord(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    // Encoded once, outside the loop, so that only decoding is timed; each pass decodes into a
    // fresh message.
    proto::Encode(proto::StateStreamEvent{2, 2001, PlayerRecord()}, bytes);
    for (auto _ : state) {
        proto::StateStreamEvent m;
        benchmark::DoNotOptimize(proto::Decode(bytes, m).Ok());
    }
}
BENCHMARK(BM_DecodeStateRecord);

// One state record in from a member of a room of four, three copies out (the drain included).
void BM_CoreRelayStateRecord(benchmark::State& state) {
    server::ServerCore core;
    std::vector<uint8_t> packet, scratch;
    for (server::PeerId p = 1; p <= 4; ++p) {
        core.OnConnect(p);
        packet.clear();
        // Hello and the join request share one packet, in the order the server is to handle them.
        // All four peers name the same room.
        proto::AppendMessage(packet, proto::Hello{proto::kProtocolVersion, "bench", "p"}, scratch);
        proto::AppendMessage(packet, proto::JoinOrCreateRoom{"r", {}}, scratch);
        core.OnReceive(p, proto::Channel::Reliable, packet);
    }
    packet.clear();
    proto::CreateObject create;
    // Peer 2 first creates the object with view 2001, the one its state records refer to below.
    create.spawn.viewId = 2001;
    create.spawn.templateName = "Player";
    proto::AppendMessage(packet, create, scratch);
    core.OnReceive(2, proto::Channel::Reliable, packet);
    size_t sentBytes = 0;
    const server::ServerCore::SendFn drain = [&](server::PeerId, proto::Channel, std::span<const uint8_t> f) {
        sentBytes += f.size();
    };
    // Empties the queues of what joining and creating produced, so the first timed pass does not
    // pay for it.
    core.DrainOutgoing(drain);
    packet.clear();
    proto::AppendMessage(packet, proto::StateStream{2001, PlayerRecord()}, scratch);
    for (auto _ : state) {
        core.OnReceive(2, proto::Channel::Unreliable, packet);
        // Draining in every pass keeps the outgoing queues from growing with the number of
        // iterations.
        core.DrainOutgoing(drain);
    }
    // The sender gets no copy of its own record, so 1000 iterations count as 3000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 3);  // relayed copies
}
BENCHMARK(BM_CoreRelayStateRecord);

}  // namespace
