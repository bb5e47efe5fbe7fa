#pragma once
// Log lines for a log collector: one JSON object a line, {"time", "level", "loop", "message"}
// ("loop" only on a line of one service loop), time in UTC with milliseconds.

#include <memory>

#include <spdlog/formatter.h>

namespace bs::ops {

class JsonLogFormatter : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<spdlog::formatter> clone() const override;
};

}  // namespace bs::ops
