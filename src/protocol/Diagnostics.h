#pragma once
// The log hook of the room service libraries. They never pick a logging backend themselves:
// the server program routes it to its log, the game client to the engine log, tests to a list.

#include <cstdint>
#include <functional>
#include <string>

namespace bs::proto {

enum class LogLevel : uint8_t { Debug, Info, Warn, Error };
using LogSink = std::function<void(LogLevel, const std::string&)>;

// What a UDP endpoint moved, ENet headers included (IP and UDP headers not).
struct TrafficCounters {
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t packetsSent = 0;  // datagrams
    uint64_t packetsReceived = 0;
};

}  // namespace bs::proto
