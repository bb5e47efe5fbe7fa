/*
 * Turns one spdlog message into one line of JSON. The formatter stamps the time, adds the level,
 * lets TakeLoop cut a loop prefix off the text and stores what is left as the message. It keeps no
 * state between calls.
 */
#include "ops/JsonLogFormatter.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace bs::ops {

namespace {

std::string UtcTime(spdlog::log_clock::time_point at) {
    using namespace std::chrono;
    const auto since = at.time_since_epoch();
    const std::time_t seconds = duration_cast<std::chrono::seconds>(since).count();
    const auto millis = duration_cast<milliseconds>(since).count() % 1000;
    std::tm utc{};
    // gmtime_r fills the caller's own tm instead of a shared buffer, so threads can format at the
    // same time.
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

// The loop number of a line that a service loop prefixed with "loop N: ", taken off the text.
int TakeLoop(std::string_view& text) {
    constexpr std::string_view kPrefix = "loop ";
    if (text.substr(0, kPrefix.size()) != kPrefix) return -1;
    size_t i = kPrefix.size();
    int loop = 0;
    // At most four digits are read. "loop 12: ready" gives 12 and leaves "ready"; "loop 12345: x"
    // stops before the 5, fails the test for ": " and returns -1 with the text untouched.
    while (i < text.size() && i < kPrefix.size() + 4 && text[i] >= '0' && text[i] <= '9')
        loop = loop * 10 + (text[i++] - '0');
    if (i == kPrefix.size() || text.substr(i, 2) != ": ") return -1;
    text.remove_prefix(i + 2);
    return loop;
}

}  // namespace

void JsonLogFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
    std::string_view text(msg.payload.data(), msg.payload.size());
    // The ordered variant writes the keys in the order they are set here; the plain one would sort
    // them.
    nlohmann::ordered_json line;
    line["time"] = UtcTime(msg.time);
    const auto level = spdlog::level::to_string_view(msg.level);
    line["level"] = std::string_view(level.data(), level.size());
    // This has to run before the message is stored, because TakeLoop shortens text.
    if (const int loop = TakeLoop(text); loop >= 0) line["loop"] = loop;
    line["message"] = text;
    // Text from peers may hold bytes that are not UTF-8: they become U+FFFD, never an exception.
    const std::string json = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    dest.append(json.data(), json.data() + json.size());
    dest.push_back('\n');
}

std::unique_ptr<spdlog::formatter> JsonLogFormatter::clone() const {
    return std::make_unique<JsonLogFormatter>();
}

}  // namespace bs::ops
