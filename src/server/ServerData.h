#pragma once
// The game's data that the room server ships with: text files, one entry a line, '#' starting
// a comment.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace bs::server {

// Templates that only a room's master client may create: one name a line. Nothing, with the
// reason in `error`, when the file cannot be read or holds a name no template could have.
std::optional<std::set<std::string>> ReadReservedTemplates(const std::string& path, std::string& error);

// Templates that every member of a room may create over the network (bodies, blocks, effects):
// one name a line. Nothing, with the reason in `error`, as above.
std::optional<std::set<std::string>> ReadMemberTemplates(const std::string& path, std::string& error);

// Why a creation of `name` over the network is refused, in words for the log; nothing when it
// may be made. The master client may create what members may and the reserved templates; the
// others only what members may. Without a member list every template that is not reserved is
// open to all.
std::optional<std::string> CreationRefusal(std::string_view name, bool byMaster,
                                           const std::set<std::string>& reserved,
                                           const std::optional<std::set<std::string>>& members);

// Buffered calls that replace earlier ones: a line "Method Other ..." means a kept call of Method
// drops its sender's earlier buffered calls of Method and of the others on the same object.
using ReplacingCalls = std::map<std::string, std::set<std::string>>;
std::optional<ReplacingCalls> ReadReplacingCalls(const std::string& path, std::string& error);

}  // namespace bs::server
