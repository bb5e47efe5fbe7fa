// The server's JSON log lines: one object a line whatever the text holds, a service loop's
// prefix turned into its "loop" field.

#include <gtest/gtest.h>

#include <sstream>

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>
#include <nlohmann/json.hpp>

#include "ops/JsonLogFormatter.h"

namespace {

nlohmann::json LogLine(const std::string& text) {
    std::ostringstream out;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(out);
    spdlog::logger logger("test", sink);
    logger.set_formatter(std::make_unique<bs::ops::JsonLogFormatter>());
    logger.warn(text);
    const std::string line = out.str();
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    return nlohmann::json::parse(line, nullptr, false);
}

TEST(JsonLogFormatter, EveryTextComesOutAsOneObjectOnOneLine) {
    struct Case {
        std::string text;
        std::string message;
        int loop;  // -1: no loop field
    };
    const Case cases[] = {
        {"listening on 127.0.0.1:5055", "listening on 127.0.0.1:5055", -1},
        {"loop 3: peer 7 created room 'castle'", "peer 7 created room 'castle'", 3},
        {"loop x: not a loop's line", "loop x: not a loop's line", -1},
        {"a \"quoted\"\tline\nwith a newline", "a \"quoted\"\tline\nwith a newline", -1},
        // A peer's bytes that are not UTF-8 become U+FFFD instead of losing the line.
        {"room '\xff\xfe' refused", "room '\xEF\xBF\xBD\xEF\xBF\xBD' refused", -1},
    };
    for (const Case& c : cases) {
        const nlohmann::json line = LogLine(c.text);
        ASSERT_TRUE(line.is_object()) << c.text;
        EXPECT_EQ(line["level"], "warning") << c.text;
        EXPECT_EQ(line["message"], c.message) << c.text;
        EXPECT_EQ(line.contains("loop") ? line["loop"].get<int>() : -1, c.loop) << c.text;
        const std::string time = line["time"];
        EXPECT_EQ(time.size(), 24u) << time;  // 2027-01-03T22:34:04.493Z
        EXPECT_EQ(time.back(), 'Z') << time;
    }
}

}  // namespace
