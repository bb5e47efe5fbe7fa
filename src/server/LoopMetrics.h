#pragma once
// What one service loop counts for the operator's metrics. The loop's thread is the only writer;
// the metrics endpoint reads from a thread of its own at any time. Counters and gauges are
// single-writer atomics (a plain load and store, no lock on the relay path), so a scrape never
// waits for a loop and a loop never waits for a scrape.
//
// Every message or connection the server turns away is counted under one reason below: add a
// reason to its list (and its name to the table in LoopMetrics.cpp) and call Count() where it
// happens.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bs::server {

// Dropped without an answer of its own (the sender may be told once a second).
enum class DropReason : uint8_t {
    CallsOverBudget,         // remote calls, creations, destructions past a member's rate
    RecordsOverBudget,       // state records past a member's rate
    BytesOverBudget,         // any of those past a member's bytes a second
    RoomRequestsOverBudget,  // room requests past a peer's rate (answered as failed)
    UnfinishedHandshakes,    // connection requests let go before their handshake was done
    PeersBehind,             // peers dropped for the backlog waiting for them
    kCount
};

// Answered no: an ErrorReply, a RequestFailed, or a connection closed by the server.
enum class RefusalReason : uint8_t {
    // ErrorReply, by its code
    BadMessage,
    WrongState,
    NotMaster,
    NotOwner,
    NoSuchObject,
    NoSuchPlayer,
    LimitExceeded,
    // RequestFailed, by its reason
    RoomFull,
    RoomClosed,
    RoomNotFound,
    NameTaken,
    NoMatch,
    InvalidRequest,
    AlreadyInRoom,
    ServerFull,
    Draining,  // the server is draining before a restart and takes no new rooms or players
    RejoinRefused,  // a wrong, used or expired rejoin secret
    // connections closed by the server
    HandshakeTimeout,
    ProtocolVersion,
    LoopFull,
    BadNickname,
    ClosedByMaster,
    kCount
};

std::string_view ReasonName(DropReason reason);
std::string_view ReasonName(RefusalReason reason);

// Written by one thread, read by any.
class MetricValue {
public:
    void Add(uint64_t n = 1) {
        value_.store(value_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }
    void Set(uint64_t v) { value_.store(v, std::memory_order_relaxed); }
    uint64_t Get() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> value_{0};
};

// Seconds a service pass took, in Prometheus' cumulative buckets.
class TickHistogram {
public:
    static constexpr std::array<double, 10> kBounds{0.0001, 0.00025, 0.0005, 0.001, 0.0025,
                                                    0.005,  0.01,    0.025,  0.05,  0.1};
    void Observe(double seconds);
    // Observations at or below kBounds[i] (not cumulative; the endpoint sums them).
    uint64_t Bucket(size_t i) const { return buckets_[i].Get(); }
    uint64_t Count() const { return count_.Get(); }
    double Sum() const { return static_cast<double>(sumNanos_.Get()) * 1e-9; }

private:
    std::array<MetricValue, kBounds.size() + 1> buckets_;  // the last: above every bound
    MetricValue count_;
    MetricValue sumNanos_;
};

struct LoopMetrics {
    // ---- counters ----
    MetricValue messagesIn;   // messages handled, from every peer
    MetricValue messagesOut;  // messages queued for peers (each copy of a relayed one)
    MetricValue bytesIn;      // UDP payload bytes, the transport's own included
    MetricValue bytesOut;
    std::array<MetricValue, static_cast<size_t>(DropReason::kCount)> drops;
    std::array<MetricValue, static_cast<size_t>(RefusalReason::kCount)> refusals;
    TickHistogram tickSeconds;
    // ---- gauges ----
    MetricValue rooms;
    MetricValue players;      // members of rooms
    MetricValue connections;  // greeted connections (in rooms, in the lobby, or between)
    MetricValue connecting;   // connection requests whose transport handshake is not done
    MetricValue handshaking;  // connected, but no Hello yet
    MetricValue replayBytes;  // kept for late joiners, all rooms together

    void Count(DropReason reason) { drops[static_cast<size_t>(reason)].Add(); }
    void Count(RefusalReason reason) { refusals[static_cast<size_t>(reason)].Add(); }
};

}  // namespace bs::server
