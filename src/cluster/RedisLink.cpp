/*
 * Keeps one blocking hiredis connection and turns its replies into values that own their data. A
 * caller runs Ensure first, because Command and Pipeline do not connect and return nullopt without
 * a context. Command is a Pipeline of one, so sending, reading and failure handling sit in one
 * place. A failed send or read goes through Drop, which frees the context and leaves the link
 * ready for the next Ensure. The context pointer doubles as the connected state, and nothing here
 * locks it.
 */
#include "cluster/RedisLink.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <algorithm>
#include <cmath>

namespace bs::cluster {

namespace {

constexpr double kFirstBackoff = 0.25;
constexpr double kMaxBackoff = 4.0;

// Splits seconds into whole seconds and microseconds: 0.25 becomes 0 s and 250000 us, 1.5 becomes
// 1 s and 500000 us.
timeval ToTimeval(double seconds) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6);
    return tv;
}

// Copies everything out of the hiredis reply, so the caller can free it straight afterwards.
// Strings are taken by length because they may hold zero bytes.
RedisReply Flatten(const redisReply* r) {
    RedisReply out;
    switch (r->type) {
        case REDIS_REPLY_STATUS:
            out.kind = RedisReply::Kind::Status;
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_ERROR:
            out.kind = RedisReply::Kind::Error;
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_INTEGER:
            out.kind = RedisReply::Kind::Integer;
            out.integer = r->integer;
            break;
        case REDIS_REPLY_STRING:
            out.kind = RedisReply::Kind::String;
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_ARRAY:
            out.kind = RedisReply::Kind::Array;
            for (size_t i = 0; i < r->elements; ++i) {
                const redisReply* e = r->element[i];
                if (e->type == REDIS_REPLY_STRING || e->type == REDIS_REPLY_STATUS) {
                    out.items.emplace_back(std::string(e->str, e->len));
                } else if (e->type == REDIS_REPLY_INTEGER) {
                    out.items.emplace_back(std::to_string(e->integer));
                } else {
                    // A nested array or an error entry also lands here as nullopt; its content
                    // survives only in `elements`, at the same index.
                    out.items.emplace_back(std::nullopt);
                }
                out.elements.push_back(Flatten(e));
            }
            break;
        default:
            out.kind = RedisReply::Kind::Nil;
            break;
    }
    return out;
}

}  // namespace

struct RedisLink::Impl {
    RedisEndpoint endpoint;
    proto::LogSink log;
    std::string name;
    redisContext* context = nullptr;
    double nextAttempt = 0;
    double backoff = kFirstBackoff;
    bool warned = false;  // one warning per outage, one line when it is over

    void Log(proto::LogLevel level, const std::string& text) const {
        if (log) log(level, name + ": " + text);
    }
};

RedisLink::RedisLink(RedisEndpoint endpoint, proto::LogSink log, std::string name)
    : impl_(std::make_unique<Impl>()) {
    impl_->endpoint = std::move(endpoint);
    impl_->log = std::move(log);
    impl_->name = std::move(name);
}

RedisLink::~RedisLink() {
    if (impl_->context) redisFree(impl_->context);
}

// Tells only whether a context is held: a peer that has died shows up when the next command fails.
bool RedisLink::Connected() const {
    return impl_->context != nullptr;
}

bool RedisLink::Ensure(double now) {
    Impl& m = *impl_;
    if (m.context) return true;
    if (now < m.nextAttempt) return false;
    redisContext* c =
        redisConnectWithTimeout(m.endpoint.host.c_str(), m.endpoint.port, ToTimeval(m.endpoint.timeout));
    if (c == nullptr || c->err) {
        const std::string why = c ? c->errstr : "out of memory";
        if (c) redisFree(c);
        if (!m.warned) {
            m.Log(proto::LogLevel::Warn, "Redis at " + m.endpoint.host + ":" +
                                             std::to_string(m.endpoint.port) + " unreachable (" + why +
                                             "); serving local rooms, retrying");
            m.warned = true;
        }
        // Waits the current delay, then doubles it for the next failure: 0.25, 0.5, 1, 2, 4, and 4
        // from then on.
        m.nextAttempt = now + m.backoff;
        m.backoff = std::min(m.backoff * 2, kMaxBackoff);
        return false;
    }
    // The connect timeout does not cover later reads and writes, so it is set again for them.
    redisSetTimeout(c, ToTimeval(m.endpoint.timeout));
    m.context = c;
    m.backoff = kFirstBackoff;
    if (m.warned) m.Log(proto::LogLevel::Info, "Redis reachable again");
    m.warned = false;
    return true;
}

void RedisLink::Drop(const std::string& why) {
    Impl& m = *impl_;
    if (!m.context) return;
    redisFree(m.context);
    m.context = nullptr;
    if (!m.warned) {
        m.Log(proto::LogLevel::Warn, "lost Redis (" + why + "); serving local rooms, reconnecting");
        m.warned = true;
    }
    // The next Ensure may try at once: a restart is usually over quickly.
    m.nextAttempt = 0;
}

namespace {

// Fills the parallel arrays hiredis wants. The pointers borrow the callers' bytes, and the lengths
// are needed because a string_view need not end in a zero.
void ToArgv(const std::vector<std::string_view>& args, std::vector<const char*>& argv,
            std::vector<size_t>& lens) {
    argv.clear();
    lens.clear();
    for (std::string_view a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
}

}  // namespace

std::optional<RedisReply> RedisLink::Command(const std::vector<std::string_view>& args) {
    auto replies = Pipeline({args});
    if (!replies) return std::nullopt;
    return std::move(replies->front());
}

std::optional<std::vector<RedisReply>> RedisLink::Pipeline(
    const std::vector<std::vector<std::string_view>>& commands) {
    Impl& m = *impl_;
    if (!m.context) return std::nullopt;
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& args : commands) {
        ToArgv(args, argv, lens);
        // This formats the command into the context's output buffer, so argv and lens can be
        // reused for the next one.
        if (redisAppendCommandArgv(m.context, static_cast<int>(argv.size()), argv.data(), lens.data()) !=
            REDIS_OK) {
            // The error text becomes a std::string before Drop frees the context that holds it.
            Drop(m.context->errstr);
            return std::nullopt;
        }
    }
    std::vector<RedisReply> out;
    out.reserve(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        // The first call flushes the buffered commands, and replies then arrive in command order.
        // An error reply from Redis is not a failure here: it is returned as Kind::Error in its
        // place.
        if (redisGetReply(m.context, &raw) != REDIS_OK || raw == nullptr) {
            Drop(m.context->errstr[0] ? m.context->errstr : "no reply");
            // Replies already read are discarded, yet Redis may have run some or all of the
            // commands, so nullopt does not mean that nothing happened.
            return std::nullopt;
        }
        out.push_back(Flatten(static_cast<redisReply*>(raw)));
        freeReplyObject(raw);
    }
    return out;
}

}  // namespace bs::cluster
