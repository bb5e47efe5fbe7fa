/*
 * Writes log lines to one stderr sink shared by all Log objects and passes them to listeners. A
 * new Log copies the process-wide default level, so later changes to that default don't reach it.
 * The level filters only the stderr output; listeners also get the lines below it.
 */
#include "platform/engine/Log.h"

#include <atomic>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace bs {

namespace {
std::atomic<LogLevel> gDefaultLevel{LogLevel::Info};

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Trace: return spdlog::level::trace;
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warn: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Off: return spdlog::level::off;
    }
    return spdlog::level::info;
}

std::shared_ptr<spdlog::sinks::sink> SharedSink() {
    // One stderr sink for every context, so lines from several clients interleave cleanly.
    static auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    return sink;
}
}  // namespace

// Matching is case-sensitive, and an unknown name falls back to Info: "WARN" gives Info.
LogLevel ParseLogLevel(std::string_view n) {
    if (n == "trace") return LogLevel::Trace;
    if (n == "debug") return LogLevel::Debug;
    if (n == "warn" || n == "warning") return LogLevel::Warn;
    if (n == "error") return LogLevel::Error;
    if (n == "off") return LogLevel::Off;
    return LogLevel::Info;
}

void SetDefaultLogLevel(LogLevel level) { gDefaultLevel = level; }

Log::Log(std::string name) : name_(std::move(name)), level_(gDefaultLevel.load()) {
    logger_ = std::make_shared<spdlog::logger>(name_, SharedSink());
    // The pattern is applied to the shared sink, so a different one here would change the lines of
    // every Log.
    logger_->set_pattern("[%H:%M:%S.%e] [%n] [%l] %v");
    logger_->set_level(ToSpd(level_));
}

Log::~Log() = default;

void Log::SetLevel(LogLevel level) {
    level_ = level;
    logger_->set_level(ToSpd(level));
}

void Log::Write(LogLevel level, std::string_view text) {
    if (level == LogLevel::Off) return;
    // The text is passed as an argument, not as the format, so braces in it print unchanged.
    if (level >= level_) logger_->log(ToSpd(level), "{}", text);
    if (!listeners_.empty()) {
        std::string s(text);
        for (auto& l : listeners_) l(level, s);
    }
}

}  // namespace bs
