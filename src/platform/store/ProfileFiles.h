#pragma once
// Where a profile lives on disk, and how an unreadable one is kept aside rather than lost.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bs::store {

struct ProfilePaths {
    explicit ProfilePaths(const std::filesystem::path& folder)
        : folder(folder), database(folder / "profile.db"), key(folder / "device.key") {}
    std::filesystem::path folder;
    std::filesystem::path database;  // SQLite keeps "-wal" and "-shm" companions beside it
    std::filesystem::path key;
};

// The per-user data folder: $XDG_DATA_HOME/brickstorm, else <home>/.local/share/brickstorm. A relative
// XDG_DATA_HOME is ignored, as the XDG rules ask. Empty when neither gives a folder.
std::filesystem::path ProfileDirFrom(const char* xdgDataHome, const char* home);
// ProfileDirFrom the environment, with the password database's home folder when HOME is unset.
std::filesystem::path DefaultProfileDir();

// Renames the database (with its companions) and the key file, whichever exist, to
// "<name>.<reason>-<YYYYMMDD-HHMMSS>", with "-2", "-3"... added when that name is taken, so nothing is
// ever overwritten. Returns the database's new path; nullopt and error when a rename failed.
std::optional<std::filesystem::path> MoveAside(const ProfilePaths& paths, std::string_view reason,
                                               std::string& error);

}  // namespace bs::store
