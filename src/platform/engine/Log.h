#pragma once
// The engine log of one client context (spdlog stays behind this header).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace bs {

enum class LogLevel { Trace, Debug, Info, Warn, Error, Off };

// Parses "trace", "debug", "info", "warn", "error", "off"; Info when unknown.
LogLevel ParseLogLevel(std::string_view name);
// The level for every context log created from now on (set once at start-up).
void SetDefaultLogLevel(LogLevel level);

class Log {
public:
    explicit Log(std::string name);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Trace(std::string_view text) { Write(LogLevel::Trace, text); }
    void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warn(std::string_view text) { Write(LogLevel::Warn, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    void SetLevel(LogLevel level);
    LogLevel Level() const { return level_; }
    // Sees every line, whatever the output level (tests read the log through this).
    using Listener = std::function<void(LogLevel, const std::string&)>;
    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    LogLevel level_;
    std::shared_ptr<spdlog::logger> logger_;
    std::vector<Listener> listeners_;
};

}  // namespace bs
