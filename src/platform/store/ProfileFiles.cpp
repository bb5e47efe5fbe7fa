/*
 * Works out the per-user profile folder and renames a profile's files out of the way. The move
 * first finds one suffix that is free for the whole set of files, then renames those that exist,
 * in a fixed order. Nothing is opened or read here, so the database must be closed by the caller
 * beforehand.
 */
#include "platform/store/ProfileFiles.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <pwd.h>
#include <unistd.h>

namespace bs::store {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "brickstorm";

std::string LocalTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
    return text.data();
}

fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

bool Exists(const fs::path& path) {
    // The link itself is looked at, not its target, so a dangling symlink still counts as a taken
    // name.
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

fs::path ProfileDirFrom(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / kAppFolder;
    if (home && home[0] != '\0') return fs::path(home) / ".local" / "share" / kAppFolder;
    return {};
}

fs::path DefaultProfileDir() {
    const char* home = std::getenv("HOME");
    // An empty HOME is treated like an unset one. If the user has no password entry either, home
    // stays null and only XDG_DATA_HOME can give a folder.
    if (!home || home[0] == '\0') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    return ProfileDirFrom(std::getenv("XDG_DATA_HOME"), home);
}

std::optional<fs::path> MoveAside(const ProfilePaths& paths, std::string_view reason, std::string& error) {
    using Moves = std::array<std::pair<fs::path, fs::path>, 4>;
    // Companions first: a stale "-wal" left beside a missing database could be replayed into a new one.
    const auto movesFor = [&paths](const std::string& suffix) {
        // The suffix goes before "-wal", because SQLite looks for the database's full name plus
        // "-wal": with ".damaged-T", "profile.db-wal" becomes "profile.db.damaged-T-wal" and still
        // belongs to its database.
        const fs::path database = WithSuffix(paths.database, suffix);
        return Moves{{
            {WithSuffix(paths.database, "-wal"), WithSuffix(database, "-wal")},
            {WithSuffix(paths.database, "-shm"), WithSuffix(database, "-shm")},
            {paths.database, database},
            {paths.key, WithSuffix(paths.key, suffix)},
        }};
    };
    const auto anyTaken = [](const Moves& moves) {
        for (const auto& move : moves) {
            if (Exists(move.second)) return true;
        }
        return false;
    };
    const std::string base = "." + std::string(reason) + "-" + LocalTimestamp();
    Moves moves = movesFor(base);
    // One taken name rejects the suffix for the whole set, so the files of one profile keep
    // matching names.
    for (int n = 2; anyTaken(moves); ++n) moves = movesFor(base + "-" + std::to_string(n));

    for (const auto& [from, to] : moves) {
        if (!Exists(from)) continue;
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            error = "cannot move " + from.filename().string() + " aside: " + std::strerror(errno);
            return std::nullopt;
        }
    }
    // Index 2 is the database's place in the list built by movesFor; reordering that list must
    // change this too.
    return moves[2].second;
}

}  // namespace bs::store
