#pragma once
// One connection to Redis with the habits a room server needs: every command has a short
// timeout, a lost connection is noticed at once, and reconnects back off (0.25 s doubling to
// 4 s) so an unreachable Redis costs the service loop almost nothing. hiredis stays inside
// the source file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Diagnostics.h"

namespace bs::cluster {

// A reply, flattened to what the directory uses: status, integer, bulk string, array of bulk
// strings (nil entries as nullopt). An array also keeps its entries whole in `elements`, for
// replies of arrays in arrays (XREAD's).
struct RedisReply {
    enum class Kind : uint8_t { Nil, Status, Error, Integer, String, Array };
    Kind kind = Kind::Nil;
    long long integer = 0;
    std::string text;
    std::vector<std::optional<std::string>> items;
    std::vector<RedisReply> elements;

    bool IsError() const { return kind == Kind::Error; }
};

struct RedisEndpoint {
    std::string host = "127.0.0.1";
    uint16_t port = 6379;
    double timeout = 0.25;  // connect and per-command, seconds
};

class RedisLink {
public:
    RedisLink(RedisEndpoint endpoint, proto::LogSink log, std::string name);
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Connects if the backoff allows it at `now` (seconds, any origin). True when connected.
    bool Ensure(double now);
    bool Connected() const;
    // Runs one command (binary-safe arguments). nullopt when the connection is down or was lost
    // by this command; the link then reconnects later on its own.
    std::optional<RedisReply> Command(const std::vector<std::string_view>& args);
    // Runs several commands in one round trip; nullopt if any of them could not be delivered.
    std::optional<std::vector<RedisReply>> Pipeline(
        const std::vector<std::vector<std::string_view>>& commands);

private:
    void Drop(const std::string& why);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bs::cluster
