/*
 * Maps drop and refusal reasons to their metric names and sorts service pass durations into
 * histogram buckets.
 */
#include "server/LoopMetrics.h"

#include <algorithm>
#include <cmath>

namespace bs::server {

namespace {

constexpr std::array<std::string_view, static_cast<size_t>(DropReason::kCount)> kDropNames{
    "calls_over_budget",         "records_over_budget",   "bytes_over_budget",
    "room_requests_over_budget", "unfinished_handshakes", "peers_behind",
};

// Indexed by enum value, so the order must follow RefusalReason: a name left out shifts those
// after it and leaves the last one empty.
constexpr std::array<std::string_view, static_cast<size_t>(RefusalReason::kCount)> kRefusalNames{
    "bad_message",      "wrong_state",       "not_master",       "not_owner",       "no_such_object",
    "no_such_player",   "limit_exceeded",    "room_full",        "room_closed",     "room_not_found",
    "name_taken",       "no_match",          "invalid_request",  "already_in_room", "server_full",
    "draining",         "rejoin_refused",    "handshake_timeout", "protocol_version", "loop_full",       "bad_nickname",
    "closed_by_master",
};

}  // namespace

std::string_view ReasonName(DropReason reason) {
    return kDropNames[static_cast<size_t>(reason)];
}

std::string_view ReasonName(RefusalReason reason) {
    return kRefusalNames[static_cast<size_t>(reason)];
}

void TickHistogram::Observe(double seconds) {
    size_t i = 0;
    while (i < kBounds.size() && seconds > kBounds[i]) ++i;
    // The index stops at the first bound not exceeded: 0.0003 s passes 0.0001 and 0.00025 and
    // lands in bucket 2; 0.2 s passes all ten and lands in the extra last one.
    buckets_[i].Add();
    count_.Add();
    // Clamped because a negative value would wrap in the unsigned sum.
    sumNanos_.Add(static_cast<uint64_t>(std::llround(std::max(seconds, 0.0) * 1e9)));
}

}  // namespace bs::server
