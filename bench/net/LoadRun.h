#pragma once
// The load generator: R rooms of 4 clients, each sending its state stream and one remote call a
// second, against a server process on 127.0.0.1. What a client is (our RoomClient, or a raw
// ENet peer for the baseline relay) is a Fleet; timing and measuring are shared.
//
// By default every client's send leaves at its own moment, spread over the send period, as a
// fleet of phones sends; with `bursts` the sends of a load thread are queued and flushed once
// per loop pass, which the server finds easier.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/Diagnostics.h"
#include "protocol/PlayerRecord.h"
#include "protocol/Value.h"

namespace bs::bench {

struct LoadOptions {
    int rooms = 25;
    double seconds = 3;  // measured window
    double warmup = 1;
    double joinSeconds = 60;  // how long the clients have to get into their rooms
    int threads = 2;  // client threads (each with one UDP socket)
    double stateHz = 15;
    double callHz = 1;
    bool bursts = false;
};

// Microseconds on a clock shared by every thread of this process, folded into an int32 (the
// stamp travels as an int value; 35 minutes before it wraps).
int32_t StampNow();

// The clients of one load thread.
class Fleet {
public:
    virtual ~Fleet() = default;
    // Connects every client and puts each group of 4 into its room.
    virtual void Start(uint16_t port) = 0;
    // Every room is full and every client has its object.
    virtual bool Ready() const = 0;
    virtual size_t Clients() const = 0;
    // Clients in their room so far (with their object, where there is one).
    virtual size_t Joined() const = 0;
    // Clients that reached their room through a hand-over from another loop.
    virtual size_t HandedOver() const { return 0; }
    virtual void SendState(size_t client, int32_t stamp) = 0;
    virtual void SendCall(size_t client, int32_t stamp) = 0;
    // Puts what the client queued on the wire now.
    virtual void FlushNow(size_t client) = 0;
    // Moves traffic, waiting up to waitMs for it; calls received(stamp, isState) for each record
    // or call that arrived (stamp: when it was sent).
    virtual void Pump(const std::function<void(int32_t stamp, bool isState)>& received, int waitMs) = 0;
    virtual proto::TrafficCounters Traffic() const = 0;
};
// The fleet for rooms [firstRoom, firstRoom + rooms).
using FleetFactory = std::function<std::unique_ptr<Fleet>(int firstRoom, int rooms)>;

struct LoadResult {
    std::string name;
    int players = 0;
    int joined = 0;           // when not every client got in, how many did
    double joinSeconds = 0;   // from the first connection to the last client in its room
    int handedOver = 0;       // clients that reached their room through a hand-over
    double seconds = 0;
    uint64_t sent = 0;  // records and calls sent in the window (each should reach three others)
    uint64_t statesReceived = 0;
    uint64_t callsReceived = 0;
    double serverCpuSeconds = 0;
    double loadCpuSeconds = 0;  // the generator's own, all its threads
    long serverRssKbIdle = 0;
    long serverRssKbLoaded = 0;  // every player in its room
    long serverRssKbEnd = 0;     // at the end of the measured window
    std::vector<int32_t> latencyUs;  // state records: send to receive
    proto::TrafficCounters clients;  // all clients together, during the window
    bool ok = false;  // every client joined in time, and the window was measured
};

class ServerProcess {
public:
    ServerProcess(const std::string& path, const std::vector<std::string>& args);
    ~ServerProcess();
    pid_t Pid() const { return pid_; }
    double CpuSeconds() const;
    long RssKb() const;

private:
    pid_t pid_ = -1;
};

LoadResult RunLoad(const std::string& name, const LoadOptions& options, uint16_t port,
                   const ServerProcess& server, const FleetFactory& factory);
// The same against several server processes (the nodes of a cluster): load thread t connects to
// ports[t % ports.size()]; CPU and memory are summed over every process.
LoadResult RunLoad(const std::string& name, const LoadOptions& options, const std::vector<uint16_t>& ports,
                   const std::vector<const ServerProcess*>& servers, const FleetFactory& factory);
// The p-th quantile (0-1) in milliseconds of latencies in microseconds; reorders v.
double Percentile(std::vector<int32_t>& v, double p);
void PrintHeader();
void PrintRow(const LoadOptions& options, const LoadResult& result);

// Sizes of the application payloads, so the raw relay carries exactly as many bytes.
size_t StateFrameBytes();
// The n-th record of a player walking along, as a game client sends it.
proto::Bytes WalkingRecord(proto::PlayerRecordWriter& writer, int n);
size_t CallFrameBytes();

// Room r's clients connect to the loop at port and join their room by name, going straight to
// the loop the lobby names for it.
std::unique_ptr<Fleet> MakeRoomFleet(int firstRoom, int rooms);
std::unique_ptr<Fleet> MakeRawFleet(int firstRoom, int rooms);
// The naive relay: every packet from a room member goes to the room's other members as it is.
int RunRawRelayServer(uint16_t port);

}  // namespace bs::bench
