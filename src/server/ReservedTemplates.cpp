/*
 * Reads the list in one pass and returns either the whole set or nothing: the first bad line ends
 * the read and leaves its path and number in `error`.
 */
#include "server/ReservedTemplates.h"

#include <fstream>

#include "protocol/Limits.h"

namespace bs::server {

std::optional<std::set<std::string>> ReadReservedTemplates(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the reserved templates list " + path;
        return std::nullopt;
    }
    std::set<std::string> names;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        // For two blanks, `Crate` and a carriage return, `first` is 2 and the last kept index 6,
        // so 6 + 1 - 2 = 5 characters remain.
        const std::string name = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        if (name.size() > proto::kMaxNameBytes || name.find_first_of(" \t") != std::string::npos) {
            error = path + ":" + std::to_string(number) + ": \"" + name + "\" is not a template name";
            return std::nullopt;
        }
        names.insert(name);
    }
    return names;
}

}  // namespace bs::server
