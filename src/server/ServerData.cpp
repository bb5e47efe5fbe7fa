/*
 * Turns the server's text lists into sets and maps, and decides from them whether a creation is
 * refused. The three readers share one line parser, which strips comments, splits words and checks
 * their length; each reader adds only its rule for what a line may hold. Nothing is cached here:
 * callers keep the results and pass the template sets to the refusal check.
 */
#include "server/ServerData.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "protocol/Limits.h"
#include "protocol/Names.h"

namespace bs::server {

namespace {

// Calls `take` with the words of every line that holds any; false (with `error` set) when the
// file cannot be read, a word is no name, or `take` refuses a line.
bool ReadLines(const std::string& path, const char* what, std::string& error,
               const std::function<bool(const std::vector<std::string>&)>& take) {
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot read the ") + what + " " + path;
        return false;
    }
    std::string line;
    // Counts blank and comment lines too, so the number in an error matches the line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> names;
        for (std::string w; words >> w;) names.push_back(w);
        // Callbacks rely on this: they read line[0] without checking for an empty line.
        if (names.empty()) continue;
        for (const std::string& n : names) {
            if (n.size() > proto::kMaxNameBytes) {
                error = path + ":" + std::to_string(number) + ": \"" + n + "\" is too long for a name";
                return false;
            }
        }
        if (!take(names)) {
            error = path + ":" + std::to_string(number) + ": one name a line";
            return false;
        }
    }
    return true;
}

std::optional<std::set<std::string>> ReadNames(const std::string& path, const char* what, std::string& error) {
    std::set<std::string> names;
    const bool ok = ReadLines(path, what, error, [&](const std::vector<std::string>& line) {
        if (line.size() != 1) return false;
        names.insert(line[0]);
        return true;
    });
    // An error on a later line discards the names already gathered, so no caller gets half a list.
    if (!ok) return std::nullopt;
    return names;
}

}  // namespace

std::optional<std::set<std::string>> ReadReservedTemplates(const std::string& path, std::string& error) {
    return ReadNames(path, "reserved templates list", error);
}

std::optional<std::set<std::string>> ReadMemberTemplates(const std::string& path, std::string& error) {
    return ReadNames(path, "member templates list", error);
}

std::optional<std::string> CreationRefusal(std::string_view name, bool byMaster,
                                           const std::set<std::string>& reserved,
                                           const std::optional<std::set<std::string>>& members) {
    const std::string quoted = "'" + proto::ShowableText(name) + "'";
    // Checked before the member list, so a name in both stays master-only, and the master needs no
    // member entry for it.
    if (reserved.contains(std::string(name)))
        return byMaster ? std::nullopt : std::optional<std::string>("only the master client creates " + quoted);
    // An empty list differs from an absent one: it refuses every template that is not reserved.
    if (members && !members->contains(std::string(name))) return quoted + " is not created over the network";
    return std::nullopt;
}

std::optional<ReplacingCalls> ReadReplacingCalls(const std::string& path, std::string& error) {
    ReplacingCalls calls;
    const bool ok = ReadLines(path, "replacing calls list", error, [&](const std::vector<std::string>& line) {
        // The first word goes into its own set too: "A B C" gives A -> {A, B, C}, and a later "A
        // D" adds D.
        calls[line[0]].insert(line.begin(), line.end());
        return true;
    });
    if (!ok) return std::nullopt;
    return calls;
}

}  // namespace bs::server
