#pragma once
// The list of templates that only a room's master client may create, as the server ships it:
// a text file, one name a line, '#' starting a comment.

#include <optional>
#include <set>
#include <string>

namespace bs::server {

// The names in the file; nothing, with the reason in `error`, when it cannot be read or holds a
// name no template could have.
std::optional<std::set<std::string>> ReadReservedTemplates(const std::string& path, std::string& error);

}  // namespace bs::server
