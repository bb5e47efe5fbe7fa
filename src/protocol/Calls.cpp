/*
 * Builds the replacement lists from the call table: SetScreenColorRPC, for example, maps to itself
 * and DisableScreenColorRPC, while a call whose rule is not replacing gets no entry.
 */
#include "protocol/Calls.h"

namespace bs::proto {

std::map<std::string, std::set<std::string>> ReplacingCalls() {
    std::map<std::string, std::set<std::string>> calls;
    for (const CallRule& rule : calls::kAll) {
        if (!rule.keeping.replacing) continue;
        std::set<std::string>& replaced = calls[std::string(rule.name)];
        replaced.insert(std::string(rule.name));
        if (!rule.keeping.alsoReplaces.empty()) replaced.insert(std::string(rule.keeping.alsoReplaces));
    }
    return calls;
}

}  // namespace bs::proto
