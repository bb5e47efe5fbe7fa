#pragma once
// The game's data that the room server ships with: text files, one entry a line, '#' starting
// a comment.

#include <map>
#include <optional>
#include <set>
#include <string>

namespace bs::server {

// Templates that only a room's master client may create: one name a line. Nothing, with the
// reason in `error`, when the file cannot be read or holds a name no template could have.
std::optional<std::set<std::string>> ReadReservedTemplates(const std::string& path, std::string& error);

// Buffered calls that replace earlier ones: a line "Method Other ..." means a kept call of Method
// drops its sender's earlier buffered calls of Method and of the others on the same object.
using ReplacingCalls = std::map<std::string, std::set<std::string>>;
std::optional<ReplacingCalls> ReadReplacingCalls(const std::string& path, std::string& error);

}  // namespace bs::server
