// The room server reads which kept calls replace earlier ones from its data file; the calls
// themselves are declared in protocol/Calls.h. The two must say the same.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "protocol/Calls.h"
#include "server/ServerData.h"

namespace {

std::string AsLines(const std::map<std::string, std::set<std::string>>& calls) {
    std::string text;
    for (const auto& [call, replaced] : calls) {
        text += call;
        for (const std::string& other : replaced)
            if (other != call) text += " " + other;
        text += "\n";
    }
    return text;
}

TEST(ReplacingCallsFile, ListsEveryReplacingCallAsDeclaredAndNoOther) {
    std::string error;
    const auto file = bs::server::ReadReplacingCalls(BRICKSTORM_ASSETS "/server/replacing-calls.txt", error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(AsLines(*file), AsLines(bs::proto::ReplacingCalls()))
        << "assets/server/replacing-calls.txt must list the calls that protocol/Calls.h declares replacing";
}

}  // namespace
