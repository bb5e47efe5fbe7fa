/*
 * Keeps a profile as sealed records in an SQLite database, with a full decrypted copy in memory.
 * Opening configures and checks the database, attaches the device key, then authenticates and
 * loads the records; a profile that fails for a reason tied to its files is moved aside and a new
 * one is started once. Reads are answered from the memory copy alone. Writes reach the disk first
 * and the copy afterwards, so a failed write leaves the two in agreement. The exclusive database
 * lock is what lets the copy stand for the file.
 */
#include "platform/store/ProfileStore.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <vector>

#include <sodium.h>
#include <spdlog/spdlog.h>

#include "platform/store/ProfileCipher.h"
#include "platform/store/ProfileFiles.h"
#include "platform/store/ProfileRecord.h"
#include "platform/store/Sqlite.h"

namespace bs::store {

namespace fs = std::filesystem;

namespace {

// Together with std::equal_to<>, is_transparent lets the cache be searched by string_view without
// building a std::string for each lookup.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The id is kept with the value so that overwriting or deleting a known key need not hash its name
// again.
struct CacheEntry {
    EntryId id;
    ProfileValue value;
};

// A fixed text sealed at creation: it tells a wrong key from an edited record.
constexpr std::string_view kKeyCheckName = "key_check";
// Existing profiles hold this text sealed. Changing it would make VerifyKey report WrongKey for
// them; changing the name above would find no row and report Damaged.
constexpr std::string_view kKeyCheckText = "brickstorm profile key check";

std::span<const unsigned char> AsBytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

}  // namespace

// The open profile: its connection, its prepared statements, its key and the memory copy. The
// cache holds an entry for each row of the entries table, and the methods below keep it that way.
struct ProfileStore::Impl {
    explicit Impl(const fs::path& folder) : paths(folder) {}

    bool Write(std::string_view key, ProfileValue value);
    bool WriteAll(std::span<const std::pair<std::string_view, ProfileValue>> values);
    // The record on disk, in the transaction that is open (or one of its own); the cache is not touched.
    bool Store(std::string_view key, const ProfileValue& value);
    void Remember(std::string_view key, ProfileValue value);
    bool Erase(std::string_view key);
    template <class T>
    const T* Find(std::string_view key) const {
        const auto it = cache.find(key);
        // Null means either no such key or a value of another type, so a getter of the wrong type
        // falls back to its default.
        return it == cache.end() ? nullptr : std::get_if<T>(&it->second.value);
    }

    ProfilePaths paths;
    // Tells Open that this profile was started now rather than loaded.
    bool created = false;
    SqliteDb db;  // declared before its statements, so they are finalised first
    SqliteStatement upsert;
    SqliteStatement erase;
    // Set by UnlockOrCreate before any record is read or written.
    std::unique_ptr<ProfileCipher> cipher;
    std::unordered_map<std::string, CacheEntry, NameHash, std::equal_to<>> cache;
};

namespace {

// The outcome of one step of opening. Only TryOpen fills impl; the other steps succeed with a null
// impl and problem None, so success must be read from problem.
struct Attempt {
    std::unique_ptr<ProfileStore::Impl> impl;  // set on success
    StoreProblem problem = StoreProblem::None;
    std::string detail;  // for the log; never a value or a key
};

Attempt Fail(StoreProblem problem, std::string detail) {
    return {nullptr, problem, std::move(detail)};
}

Attempt SqlFailure(sqlite3* db, int rc, const std::string& what) {
    StoreProblem problem = StoreProblem::Unavailable;
    // The low byte holds the primary code; extended codes add detail above it.
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            problem = StoreProblem::Damaged;
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            problem = StoreProblem::InUse;
            break;
        default:
            break;
    }
    // A failed open may leave no handle at all, and then the text comes from the code alone.
    return Fail(problem, what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// The first column of the first row, or "" when there is none.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    SqliteStatement statement;
    int rc = Prepare(db, sql, statement);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement.get());
    out = rc == SQLITE_ROW ? ColumnText(statement.get(), 0) : std::string();
    // A query without rows is no error here, so callers must test the text as well.
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// WAL with synchronous=FULL: a commit is on disk when the write returns, so a killed writer (and even
// a power cut) keeps it. The exclusive lock, taken here, keeps a second store from writing behind this
// one's in-memory copy.
Attempt Configure(sqlite3* db) {
    // Another holder of the lock gets up to 100 ms to let go before SQLite reports busy, which
    // becomes InUse.
    sqlite3_busy_timeout(db, 100);
    int rc = Exec(db, "PRAGMA locking_mode=EXCLUSIVE");
    std::string mode;
    if (rc == SQLITE_OK) rc = QueryText(db, "PRAGMA journal_mode=WAL", mode);
    if (rc == SQLITE_OK && mode != "wal") {
        return Fail(StoreProblem::Unavailable, "the database refused WAL mode");
    }
    if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous=FULL");
    // The empty transaction makes SQLite take the lock now instead of at the first write. In
    // exclusive locking mode the COMMIT does not give it back.
    if (rc == SQLITE_OK) rc = Exec(db, "BEGIN EXCLUSIVE; COMMIT");
    if (rc != SQLITE_OK) return SqlFailure(db, rc, "cannot prepare the database");

    std::string check;
    rc = QueryText(db, "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return SqlFailure(db, rc, "integrity check failed");
    // A sound database yields the single row "ok"; otherwise the first row describes a problem and
    // goes into the log.
    if (check != "ok") return Fail(StoreProblem::Damaged, "integrity check: " + check);
    return {};
}

int TableNames(sqlite3* db, std::vector<std::string>& out) {
    SqliteStatement statement;
    // The order matters: UnlockOrCreate compares the result with a sorted list.
    int rc = Prepare(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", statement);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        out.push_back(ColumnText(statement.get(), 0));
        // Back to OK so that the loop condition steps again; the loop ends with DONE or with an
        // error code in rc.
        rc = SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Creates the tables and the sealed key check in one transaction. If it is cut short, no tables
// remain, and the next open again takes the database for a new one.
int CreateSchema(sqlite3* db, const ProfileCipher& cipher) {
    int rc = Exec(db,
                  "BEGIN;"
                  "CREATE TABLE entries (id BLOB PRIMARY KEY NOT NULL, sealed BLOB NOT NULL) WITHOUT ROWID;"
                  "CREATE TABLE meta (name TEXT PRIMARY KEY NOT NULL, sealed BLOB NOT NULL) WITHOUT ROWID;");
    SqliteStatement insert;
    if (rc == SQLITE_OK) rc = Prepare(db, "INSERT INTO meta (name, sealed) VALUES (?1, ?2)", insert);
    if (rc == SQLITE_OK) {
        const Bytes sealed = cipher.Seal(AsBytes(kKeyCheckText), AsBytes(kKeyCheckName));
        // SQLITE_STATIC lets SQLite use the text without a copy, which holds because the constant
        // lives as long as the program.
        sqlite3_bind_text(insert.get(), 1, kKeyCheckName.data(), static_cast<int>(kKeyCheckName.size()),
                          SQLITE_STATIC);
        rc = BindBlob(insert.get(), 2, sealed);
        // A finished step is mapped to OK, so the COMMIT below runs only when the row went in.
        if (rc == SQLITE_OK) rc = sqlite3_step(insert.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
    return rc;
}

// Tries the key on the fixed text before any record is touched. A missing row means a damaged
// profile, while a text that does not open or differs means the wrong key; without this step a
// wrong key would show up in LoadEntries as tampering.
Attempt VerifyKey(sqlite3* db, const ProfileCipher& cipher) {
    SqliteStatement select;
    int rc = Prepare(db, "SELECT sealed FROM meta WHERE name = ?1", select);
    if (rc != SQLITE_OK) return SqlFailure(db, rc, "cannot read the key check");
    sqlite3_bind_text(select.get(), 1, kKeyCheckName.data(), static_cast<int>(kKeyCheckName.size()),
                      SQLITE_STATIC);
    rc = sqlite3_step(select.get());
    if (rc == SQLITE_DONE) return Fail(StoreProblem::Damaged, "the key check is missing");
    if (rc != SQLITE_ROW) return SqlFailure(db, rc, "cannot read the key check");
    const auto opened = cipher.Open(ColumnBlob(select.get(), 0), AsBytes(kKeyCheckName));
    if (!opened || !std::ranges::equal(*opened, AsBytes(kKeyCheckText))) {
        return Fail(StoreProblem::WrongKey, "the key file does not unlock the database");
    }
    return {};
}

// Fills the cache from the entries table. The first bad record fails the whole load, so a profile
// is never opened with some of its values left out. Each record is authenticated, then decoded,
// then checked against its id.
Attempt LoadEntries(ProfileStore::Impl& impl) {
    sqlite3* db = impl.db.get();
    SqliteStatement select;
    int rc = Prepare(db, "SELECT id, sealed FROM entries", select);
    while (rc == SQLITE_OK && (rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const auto id = ColumnBlob(select.get(), 0);
        // The row's id is the associated data, as it was when Store sealed the record; the same
        // bytes under another id do not open.
        const auto opened = impl.cipher->Open(ColumnBlob(select.get(), 1), id);
        if (!opened) return Fail(StoreProblem::Tampered, "a record failed authentication");
        auto record = DecodeRecord(*opened);
        if (!record) return Fail(StoreProblem::Damaged, "a record has an unknown layout");
        // The name inside the record is hashed again and must lead to this row, since later
        // lookups derive the id from the name.
        const EntryId expected = impl.cipher->NameId(record->name);
        if (!std::ranges::equal(id, expected)) {
            return Fail(StoreProblem::Tampered, "a record sits under another id");
        }
        impl.cache[std::move(record->name)] = CacheEntry{expected, std::move(record->value)};
    }
    // Only DONE proves that all rows were read. A failed prepare skips the loop and is reported
    // here too.
    if (rc != SQLITE_DONE) return SqlFailure(db, rc, "cannot read the records");
    return {};
}

// Attaches the device key: an existing profile must be unlocked by it, a new one gets it (or a new key).
Attempt UnlockOrCreate(ProfileStore::Impl& impl, const std::vector<std::string>& tables) {
    DeviceKey key = LoadDeviceKey(impl.paths.key);
    // Tested before the tables, so an unreadable key file stops even an empty database, and
    // WrongKey then has it moved aside.
    if (key.state == DeviceKey::State::Unreadable) return Fail(StoreProblem::WrongKey, key.detail);
    // No tables means a database just created or never finished. A key that loaded is used as it
    // is; a new one is written only when the file is missing.
    if (tables.empty()) {
        std::string error;
        if (!key.cipher) key.cipher = CreateDeviceKey(impl.paths.key, error);
        if (!key.cipher) return Fail(StoreProblem::Unavailable, error);
        impl.cipher = std::move(key.cipher);
        impl.created = true;
        // The key is on disk before anything is sealed with it, so no committed profile depends on
        // a key that was not saved.
        const int rc = CreateSchema(impl.db.get(), *impl.cipher);
        return rc == SQLITE_OK ? Attempt{} : SqlFailure(impl.db.get(), rc, "cannot create the profile");
    }
    if (tables != std::vector<std::string>{"entries", "meta"}) {
        return Fail(StoreProblem::Damaged, "the database is not a profile");
    }
    // A missing key matters only now: for a new profile it was the normal case, but existing
    // records cannot be opened without it.
    if (key.state == DeviceKey::State::Missing) return Fail(StoreProblem::MissingKey, key.detail);
    impl.cipher = std::move(key.cipher);
    Attempt verified = VerifyKey(impl.db.get(), *impl.cipher);
    return verified.problem == StoreProblem::None ? LoadEntries(impl) : std::move(verified);
}

bool Succeeded(const Attempt& attempt) {
    return attempt.problem == StoreProblem::None;
}

// Runs the steps of opening once and moves no files. On failure the half-built impl is destroyed
// on return, which closes the connection and frees the lock before Open renames the files.
Attempt TryOpen(const fs::path& folder) {
    auto impl = std::make_unique<ProfileStore::Impl>(folder);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(impl->paths.database.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    // SQLite usually hands out a handle even when opening fails. Owning it before rc is tested
    // makes sure it gets closed.
    impl->db.reset(raw);
    if (rc != SQLITE_OK) return SqlFailure(raw, rc, "cannot open the database");
    sqlite3* db = impl->db.get();

    if (Attempt configured = Configure(db); !Succeeded(configured)) return configured;
    std::vector<std::string> tables;
    if (rc = TableNames(db, tables); rc != SQLITE_OK) return SqlFailure(db, rc, "cannot read the schema");
    if (Attempt unlocked = UnlockOrCreate(*impl, tables); !Succeeded(unlocked)) return unlocked;

    // Prepared last because compiling these statements needs the entries table, which a new
    // database has only after UnlockOrCreate. The conflict clause lets one statement serve both
    // new and existing ids.
    rc = Prepare(db,
                 "INSERT INTO entries (id, sealed) VALUES (?1, ?2) "
                 "ON CONFLICT (id) DO UPDATE SET sealed = excluded.sealed",
                 impl->upsert);
    if (rc == SQLITE_OK) rc = Prepare(db, "DELETE FROM entries WHERE id = ?1", impl->erase);
    if (rc != SQLITE_OK) return SqlFailure(db, rc, "cannot prepare the statements");
    return {std::move(impl), StoreProblem::None, {}};
}

// The word in a moved-aside file's name; empty for problems that leave the profile where it is.
std::string_view AsideReason(StoreProblem problem) {
    switch (problem) {
        case StoreProblem::Damaged:
            return "damaged";
        case StoreProblem::Tampered:
            return "tampered";
        case StoreProblem::WrongKey:
            return "wrong-key";
        case StoreProblem::MissingKey:
            return "missing-key";
        // InUse and Unavailable end here: moving the files would not help, and another copy may be
        // using them.
        default:
            return {};
    }
}

// The messages ending in kept need a real movedTo. Failed passes an empty path, which suits it
// because it is only called with InUse or Unavailable, whose messages do not use it.
std::string PlayerMessage(StoreProblem problem, const fs::path& folder, const fs::path& movedTo) {
    const std::string kept =
        "A new profile has been started; the old one was kept as " + movedTo.string() + ".";
    switch (problem) {
        case StoreProblem::None:
            return {};
        case StoreProblem::Damaged:
            return "Your saved profile could not be read because its file is damaged. " + kept;
        case StoreProblem::Tampered:
            return "Your saved profile was changed outside the game and can no longer be trusted. " + kept;
        case StoreProblem::WrongKey:
            return "Your saved profile could not be unlocked with this device's key. " + kept;
        case StoreProblem::MissingKey:
            return "Your saved profile could not be unlocked because its key file is missing. " + kept;
        case StoreProblem::InUse:
            return "Your profile is already open in another copy of the game. Close it and start the game "
                   "again.";
        case StoreProblem::Unavailable:
            return "Your profile could not be opened in " + folder.string() +
                   ", so your progress cannot be saved. Check that the folder can be written to.";
    }
    return {};
}

OpenResult Failed(StoreProblem problem, const fs::path& folder, const std::string& detail) {
    spdlog::error("profile store: cannot open the profile in {}: {}", folder.string(), detail);
    OpenResult result;
    result.problem = problem;
    result.message = PlayerMessage(problem, folder, {});
    return result;
}

}  // namespace

ProfileStore::ProfileStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProfileStore::~ProfileStore() = default;

OpenResult ProfileStore::Open(const fs::path& folder) {
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure. It comes before any use of the cipher.
    if (sodium_init() < 0) return Failed(StoreProblem::Unavailable, folder, "libsodium failed to start");
    std::error_code ec;
    // The comma expression creates the folder and then tests ec, because create_directories also
    // returns false when the folder already exists.
    if (folder.empty() || (fs::create_directories(folder, ec), ec)) {
        return Failed(StoreProblem::Unavailable, folder, "cannot create the folder: " + ec.message());
    }
    Attempt attempt = TryOpen(folder);
    OpenResult result;
    if (!Succeeded(attempt)) {
        const std::string_view reason = AsideReason(attempt.problem);
        // An empty reason leaves the files where they are and gives the problem to the caller
        // unchanged.
        if (reason.empty()) return Failed(attempt.problem, folder, attempt.detail);
        std::string error;
        const auto moved = MoveAside(ProfilePaths(folder), reason, error);
        // With the old files still in place a new profile cannot be started, so this is reported
        // as Unavailable, and the log gets both causes.
        if (!moved) return Failed(StoreProblem::Unavailable, folder, attempt.detail + "; " + error);
        spdlog::warn("profile store: started a new profile in {}; the old one ({}: {}) was kept as {}",
                     folder.string(), reason, attempt.detail, moved->string());
        result.problem = attempt.problem;
        result.movedTo = *moved;
        result.message = PlayerMessage(attempt.problem, folder, *moved);
        // The folder now holds no profile, so this attempt creates one. It is the only retry: any
        // failure here counts as Unavailable, and movedTo still says where the old profile went.
        attempt = TryOpen(folder);
        if (!Succeeded(attempt)) {
            OpenResult failed = Failed(StoreProblem::Unavailable, folder, attempt.detail);
            failed.movedTo = *moved;
            return failed;
        }
    }
    // Has to be read before the next line moves impl away.
    result.created = attempt.impl->created;
    result.store.reset(new ProfileStore(std::move(attempt.impl)));
    return result;
}

bool ProfileStore::Impl::Store(std::string_view key, const ProfileValue& value) {
    // The record stores the name's length in two bytes, so a longer name would be cut and could
    // not be decoded.
    if (key.size() > kMaxKeyNameBytes) {
        spdlog::error("profile store: a key name of {} bytes is too long to store", key.size());
        return false;
    }
    const auto it = cache.find(key);
    // Known keys reuse their stored id; for a new one it is derived from the name, just as
    // LoadEntries will check it.
    const EntryId id = it != cache.end() ? it->second.id : cipher->NameId(key);
    const Bytes sealed = cipher->Seal(EncodeRecord(key, value), id);

    sqlite3_stmt* statement = upsert.get();
    int rc = BindBlob(statement, 1, id);
    if (rc == SQLITE_OK) rc = BindBlob(statement, 2, sealed);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    // The statement is shared by all writes, so it is reset after success and failure alike;
    // otherwise the next bind would be refused.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        spdlog::error("profile store: a write failed: {}", sqlite3_errmsg(db.get()));
        return false;
    }
    return true;
}

// Updates the memory copy only. Callers do this after the disk write has succeeded, or after the
// commit for a group.
void ProfileStore::Impl::Remember(std::string_view key, ProfileValue value) {
    const auto it = cache.find(key);
    if (it != cache.end()) {
        it->second.value = std::move(value);
    } else {
        cache.emplace(std::string(key), CacheEntry{cipher->NameId(key), std::move(value)});
    }
}

bool ProfileStore::Impl::Write(std::string_view key, ProfileValue value) {
    const auto it = cache.find(key);
    // An unchanged value costs no disk write. Type counts as well: over a stored int 5, writing 5
    // again stops here, while 5.0f is stored.
    if (it != cache.end() && SameValue(it->second.value, value)) return true;
    if (!Store(key, value)) return false;
    Remember(key, std::move(value));
    return true;
}

// Stores a group of values so that either all or none of them stay. Unlike Write, it does not skip
// unchanged values. If a key occurs twice, the later value wins on disk and in memory, since both
// loops run in the same order.
bool ProfileStore::Impl::WriteAll(std::span<const std::pair<std::string_view, ProfileValue>> values) {
    if (Exec(db.get(), "BEGIN IMMEDIATE") != SQLITE_OK) {
        spdlog::error("profile store: a write failed: {}", sqlite3_errmsg(db.get()));
        return false;
    }
    for (const auto& [key, value] : values) {
        if (!Store(key, value)) {
            Exec(db.get(), "ROLLBACK");
            return false;
        }
    }
    if (Exec(db.get(), "COMMIT") != SQLITE_OK) {
        spdlog::error("profile store: a write failed: {}", sqlite3_errmsg(db.get()));
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
        Exec(db.get(), "ROLLBACK");
        return false;
    }
    // Waits for the commit: an entry cached earlier would outlive a rollback and no longer match
    // the file.
    for (const auto& [key, value] : values) Remember(key, value);
    return true;
}

bool ProfileStore::Impl::Erase(std::string_view key) {
    const auto it = cache.find(key);
    // The cache mirrors the whole table, so a key absent here has no row either and deleting it
    // counts as success.
    if (it == cache.end()) return true;
    sqlite3_stmt* statement = erase.get();
    int rc = BindBlob(statement, 1, it->second.id);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        spdlog::error("profile store: a delete failed: {}", sqlite3_errmsg(db.get()));
        return false;
    }
    // Done only after the row is gone, so a failed delete leaves the key readable. The iterator is
    // still valid because nothing has changed the cache since the lookup.
    cache.erase(it);
    return true;
}

int ProfileStore::GetInt(std::string_view key, int defaultValue) const {
    const int* value = impl_->Find<int>(key);
    return value ? *value : defaultValue;
}

bool ProfileStore::GetBool(std::string_view key, bool defaultValue) const {
    const bool* value = impl_->Find<bool>(key);
    return value ? *value : defaultValue;
}

float ProfileStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = impl_->Find<float>(key);
    return value ? *value : defaultValue;
}

std::string ProfileStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = impl_->Find<std::string>(key);
    // Returns a copy, so the result stays good after later writes or deletes.
    return value ? *value : std::string(defaultValue);
}

bool ProfileStore::SetInt(std::string_view key, int value) {
    return impl_->Write(key, value);
}
bool ProfileStore::SetValues(std::initializer_list<std::pair<std::string_view, ProfileValue>> values) {
    // The span points into the list's own array, which lives until this call returns.
    return impl_->WriteAll(std::span(values.begin(), values.size()));
}
bool ProfileStore::SetInts(std::initializer_list<std::pair<std::string_view, int>> values) {
    // The ints are turned into ProfileValue first, so they share the all-or-nothing path of
    // SetValues.
    std::vector<std::pair<std::string_view, ProfileValue>> all(values.begin(), values.end());
    return impl_->WriteAll(all);
}
bool ProfileStore::SetBool(std::string_view key, bool value) {
    return impl_->Write(key, value);
}
bool ProfileStore::SetFloat(std::string_view key, float value) {
    return impl_->Write(key, value);
}
bool ProfileStore::SetString(std::string_view key, std::string_view value) {
    // The string is built in place because a string_view does not convert to std::string
    // implicitly.
    return impl_->Write(key, ProfileValue(std::in_place_type<std::string>, value));
}

bool ProfileStore::HasKey(std::string_view key) const {
    // True for a value of any type, so a getter of another type may still return its default for
    // this key.
    return impl_->cache.contains(key);
}
bool ProfileStore::DeleteKey(std::string_view key) {
    return impl_->Erase(key);
}
const fs::path& ProfileStore::Folder() const {
    return impl_->paths.folder;
}

}  // namespace bs::store
