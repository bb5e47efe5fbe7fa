#pragma once
// The player's profile on this device: typed values under string keys in an SQLite file, each value
// and its key name sealed under a device key that lives in its own file beside the database.
// Every read comes from a decrypted in-memory copy filled at open (the game reads counters every
// frame); every write is one committed transaction before it shows in that copy. Main thread only;
// one open store per profile folder at a time, across processes too.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/store/ProfileRecord.h"

namespace bs::store {

class ProfileStore;

enum class StoreProblem {
    None,
    Damaged,     // not an SQLite file, truncated, or not laid out as a profile
    Tampered,    // a record failed authentication or sits under another key's id
    WrongKey,    // the key file does not unlock this database
    MissingKey,  // a database exists but its key file does not
    InUse,       // another open store (in this or another process) holds the profile
    Unavailable  // the folder or files cannot be created, read or written
};

struct OpenResult {
    // Null only when the problem is InUse or Unavailable (or moving a damaged profile aside failed).
    std::unique_ptr<ProfileStore> store;
    StoreProblem problem = StoreProblem::None;
    // True when the store holds a new, empty profile: first run, or after the old one was moved aside.
    bool created = false;
    // For the player, in a dialog; empty when all went well.
    std::string message;
    // Where the unreadable profile was kept (the database; the key file got the same suffix).
    std::filesystem::path movedTo;
};

class ProfileStore {
public:
    // Opens the profile in folder, creating the folder and a fresh profile when there is none. An
    // unreadable profile is moved aside, never deleted, and a fresh one started in its place.
    static OpenResult Open(const std::filesystem::path& folder);

    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // The default when the key is absent or holds another type.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Committed when they return true. False (and a log line) when the write failed: the previous
    // value stays, in memory and on disk. A key may change type with a write.
    bool SetInt(std::string_view key, int value);
    bool SetBool(std::string_view key, bool value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    // Several values in one transaction: after a crash or a failed write either all of them are
    // stored or none, on disk and in memory.
    bool SetValues(std::initializer_list<std::pair<std::string_view, ProfileValue>> values);
    bool SetInts(std::initializer_list<std::pair<std::string_view, int>> values);

    bool HasKey(std::string_view key) const;
    // True when the key is gone (also when it never existed); false when the delete failed.
    bool DeleteKey(std::string_view key);

    const std::filesystem::path& Folder() const;

    struct Impl;

private:
    explicit ProfileStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace bs::store
