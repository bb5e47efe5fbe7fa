/*
 * Runs ProfileStore against real files in a new temporary folder for each store test and checks
 * what survives closing, damage, double opening and a killed process. Opening goes through
 * ProfileStore::Open, which returns the store together with a report of what it found. A store
 * stays open for as long as its OpenResult holds it, so tests use inner scopes or assign an empty
 * result before they reopen the same folder. Some tests bypass the store, changing the database
 * through SQLite or overwriting files while it is closed, and then check how the next open reacts.
 * The last test checks the choice of folder alone and opens nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/ProfileFiles.h"
#include "platform/store/ProfileStore.h"

namespace bs::store {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string. The damage test relies on this when the
// key file is gone, since both the lost key and its absent kept copy then compare as empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file is closed before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Directory iteration has no fixed order, so names go into a set that can be compared between two
// moments. Subfolders are not entered.
std::set<std::string> FileNames(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Runs SQL on the profile database behind the store's back, as an outside editor would.
void EditDatabase(const fs::path& database, const std::function<void(sqlite3*)>& edit) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    edit(db);
    // Closing only succeeds once every statement is finalized, which is why the helpers below
    // finalize theirs before returning.
    sqlite3_close(db);
}

// Copies out each id with its sealed bytes. Callers can then update rows freely, because no select
// is still running and the copies keep the original values.
std::vector<std::pair<std::string, std::string>> SealedRows(sqlite3* db) {
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, sealed FROM entries ORDER BY id", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        const auto blob = [select](int column) {
            // The length comes from SQLite because the bytes may contain zeros. The copy is needed
            // because the column pointer is no longer valid after the next step.
            return std::string(static_cast<const char*>(sqlite3_column_blob(select, column)),
                               sqlite3_column_bytes(select, column));
        };
        rows.emplace_back(blob(0), blob(1));
    }
    sqlite3_finalize(select);
    return rows;
}

void UpdateSealed(sqlite3* db, const std::string& id, const std::string& sealed) {
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE entries SET sealed = ?2 WHERE id = ?1", -1, &update, nullptr);
    // SQLite never treats a blob as equal to text, so an id bound as text would miss a row whose
    // id is stored as a blob.
    sqlite3_bind_blob(update, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(update, 2, sealed.data(), static_cast<int>(sealed.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    sqlite3_finalize(update);
}

class ProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "bs-store-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer, and
        // afterwards pattern holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Only the parent exists at this point. The profile folder is left for the first open to
        // create.
        dir_ = root_ / "profile";
    }
    void TearDown() override { fs::remove_all(root_); }

    // The folder is read at call time, so a test can point dir_ elsewhere before it opens.
    OpenResult Open() const { return ProfileStore::Open(dir_); }
    fs::path Database() const { return dir_ / "profile.db"; }
    fs::path Key() const { return dir_ / "device.key"; }

    // A closed profile with a few hundred records, so it spans many database pages.
    void MakeProfile() const {
        // The store closes when this local goes out of scope, so callers can damage the files
        // straight after the call.
        OpenResult opened = Open();
        ASSERT_TRUE(opened.store);
        for (int i = 0; i < 300; ++i)
            opened.store->SetString("item" + std::to_string(i), std::string(100, 'x'));
        // A known non-zero value: reading 0 later shows that a fresh store replaced this one.
        opened.store->SetInt("player_local_currency", 750);
    }

    fs::path root_;
    fs::path dir_;
};

TEST_F(ProfileStoreTest, RoundTripsEveryTypeAcrossReopen) {
    const std::vector<int> ints{0, 1, -1, INT_MIN, INT_MAX};
    const std::vector<float> floats{0.0f, -0.0f, 1.5f, -3.25e-20f, INFINITY, NAN};
    // The explicit length of 3 keeps the zero byte and the b after it; without it the string would
    // end at "a".
    const std::vector<std::string> strings{"", "Player12345", std::string("a\0b", 3), "Ünïcode ✓",
                                           std::string(100000, 'z')};
    const auto write = [&](ProfileStore& store) {
        for (std::size_t i = 0; i < ints.size(); ++i)
            ASSERT_TRUE(store.SetInt("int" + std::to_string(i), ints[i]));
        for (std::size_t i = 0; i < floats.size(); ++i)
            ASSERT_TRUE(store.SetFloat("f" + std::to_string(i), floats[i]));
        for (std::size_t i = 0; i < strings.size(); ++i)
            ASSERT_TRUE(store.SetString("s" + std::to_string(i), strings[i]));
        ASSERT_TRUE(store.SetBool("SP2_Character_Reporter_Black", true));
        ASSERT_TRUE(store.SetBool("prop_box1", false));
        ASSERT_TRUE(store.SetString("", "empty key"));
    };
    // The defaults passed here differ from the values written, so a lost key can't pass by
    // returning its default.
    const auto check = [&](const ProfileStore& store) {
        for (std::size_t i = 0; i < ints.size(); ++i)
            EXPECT_EQ(store.GetInt("int" + std::to_string(i), 42), ints[i]);
        for (std::size_t i = 0; i < floats.size(); ++i) {
            // Compared as bits because NaN is unequal to itself and -0.0 equals 0.0, so a plain
            // comparison would fail on the first and miss a lost sign on the second.
            EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("f" + std::to_string(i), 42.0f)),
                      std::bit_cast<uint32_t>(floats[i]));
        }
        for (std::size_t i = 0; i < strings.size(); ++i)
            EXPECT_EQ(store.GetString("s" + std::to_string(i), "?"), strings[i]);
        EXPECT_TRUE(store.GetBool("SP2_Character_Reporter_Black"));
        EXPECT_FALSE(store.GetBool("prop_box1", true));
        EXPECT_EQ(store.GetString(""), "empty key");
    };
    {
        OpenResult first = Open();
        ASSERT_TRUE(first.store);
        EXPECT_TRUE(first.created);
        write(*first.store);
        check(*first.store);
        // Overwriting -0.0 with 0.0 must not be taken for "unchanged".
        ASSERT_TRUE(first.store->SetFloat("f1", 0.0f));
        // Restores the value that check expects after reopening. A store comparing with == would
        // skip this write and keep 0.0, whose bits are 0x00000000 instead of 0x80000000.
        ASSERT_TRUE(first.store->SetFloat("f1", -0.0f));
    }
    OpenResult again = Open();
    ASSERT_TRUE(again.store);
    EXPECT_EQ(again.problem, StoreProblem::None);
    EXPECT_FALSE(again.created);
    EXPECT_TRUE(again.message.empty());
    check(*again.store);
}

TEST_F(ProfileStoreTest, AbsentKeysAndOtherTypesGiveTheDefault) {
    OpenResult opened = Open();
    ProfileStore& store = *opened.store;
    EXPECT_EQ(store.GetInt("player_level", 1), 1);
    EXPECT_EQ(store.GetInt("player_xp"), 0);
    EXPECT_FALSE(store.GetBool("prop_box1"));
    EXPECT_EQ(store.GetString("player_weapon0", "SA_Wep_RevolverA"), "SA_Wep_RevolverA");
    // Reading with a default must not create the key.
    EXPECT_FALSE(store.HasKey("player_level"));

    ASSERT_TRUE(store.SetString("DTsunami", "three"));
    EXPECT_TRUE(store.HasKey("DTsunami"));
    // A value of another type is not converted: the string "three" read as an int gives the
    // default 7. The SetInt below then replaces the string, because a key holds one value whatever
    // its type.
    EXPECT_EQ(store.GetInt("DTsunami", 7), 7);
    ASSERT_TRUE(store.SetInt("DTsunami", 3));
    EXPECT_EQ(store.GetInt("DTsunami"), 3);
    EXPECT_EQ(store.GetString("DTsunami", "none"), "none");

    // A key of 70,000 bytes is refused by the write, and the lookup for it answers false.
    EXPECT_FALSE(store.SetInt(std::string(70000, 'k'), 1));
    EXPECT_FALSE(store.HasKey(std::string(70000, 'k')));
}

TEST_F(ProfileStoreTest, DeletedKeysStayDeleted) {
    {
        OpenResult opened = Open();
        ASSERT_TRUE(opened.store->SetInt("property_deaths", 4));
        ASSERT_TRUE(opened.store->SetInt("property_survived", 2));
        ASSERT_TRUE(opened.store->DeleteKey("property_deaths"));
        // Deleting a key that was never written counts as success.
        EXPECT_TRUE(opened.store->DeleteKey("never_written"));
        EXPECT_FALSE(opened.store->HasKey("property_deaths"));
    }
    // Reopening shows that the deletion reached the file and not only the memory of the first
    // store.
    OpenResult opened = Open();
    EXPECT_FALSE(opened.store->HasKey("property_deaths"));
    EXPECT_EQ(opened.store->GetInt("property_survived"), 2);
}

TEST_F(ProfileStoreTest, FirstRunCreatesTheFolderAndAPrivateKeyFile) {
    // Two levels are missing, so the open has to create the parent folder as well.
    dir_ = root_ / "missing" / "nested";
    const mode_t previous = umask(0);  // a permissive umask must not widen the key file's mode
    OpenResult opened = Open();
    // The umask belongs to the whole process, so it is restored before any assertion can leave the
    // test.
    umask(previous);
    ASSERT_TRUE(opened.store);
    EXPECT_TRUE(opened.created);
    EXPECT_EQ(opened.problem, StoreProblem::None);
    struct stat info {};
    ASSERT_EQ(stat(Key().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions: read
    // and write for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    EXPECT_EQ(opened.store->Folder(), dir_);
}

TEST_F(ProfileStoreTest, FilesRevealNeitherKeyNamesNorValues) {
    {
        OpenResult opened = Open();
        ASSERT_TRUE(opened.store->SetString("property_nickname", "SecretNickname"));
        // In little-endian order this value is the bytes 34 12 5A 5A, the sequence searched for
        // after closing. None of them is zero, so the search literal isn't cut short.
        ASSERT_TRUE(opened.store->SetInt("player_local_currency", 0x5A5A1234));
        // Inspect while open too, when the records may still sit in the write-ahead log.
        for (const auto& name : FileNames(dir_)) {
            const std::string bytes = ReadFile(dir_ / name);
            EXPECT_EQ(bytes.find("property_nickname"), std::string::npos) << name;
            EXPECT_EQ(bytes.find("SecretNickname"), std::string::npos) << name;
        }
    }
    const std::string bytes = ReadFile(Database());
    EXPECT_EQ(bytes.find("player_local_currency"), std::string::npos);
    EXPECT_EQ(bytes.find("\x34\x12\x5A\x5A"), std::string::npos);
}

// One way to spoil a closed profile and the outcome expected from the next open. The reason is the
// word that must appear in the name of the file set aside.
struct Damage {
    const char* name;
    std::function<void(const fs::path& database, const fs::path& key)> apply;
    StoreProblem problem;
    const char* reason;
};

TEST_F(ProfileStoreTest, UnreadableProfileIsKeptAsideAndAFreshOneStarts) {
    // The cases separate four outcomes: a file SQLite can't use, sealed values that were altered,
    // a key that doesn't fit, and no key at all. The replacement key has the normal 32 bytes, so
    // its size alone can't give it away.
    const std::vector<Damage> damages{
        {"not an SQLite file", [](auto& db, auto&) { WriteFile(db, std::string(8192, 'j')); },
         StoreProblem::Damaged, "damaged"},
        {"truncated", [](auto& db, auto&) { fs::resize_file(db, fs::file_size(db) / 2); },
         StoreProblem::Damaged, "damaged"},
        {"cut inside the header", [](auto& db, auto&) { fs::resize_file(db, 60); }, StoreProblem::Damaged,
         "damaged"},
        {"flipped byte in a value",
         [](auto& db, auto&) {
             EditDatabase(db, [](sqlite3* s) {
                 auto rows = SealedRows(s);
                 // One bit changes inside a sealed value while the database stays well formed, so
                 // SQLite itself has nothing to object to and the store has to notice.
                 rows[0].second[30] ^= 0x01;
                 UpdateSealed(s, rows[0].first, rows[0].second);
             });
         },
         StoreProblem::Tampered, "tampered"},
        {"values swapped between keys",
         [](auto& db, auto&) {
             EditDatabase(db, [](sqlite3* s) {
                 auto rows = SealedRows(s);
                 // Both values are intact and only their places change, so this is caught only if
                 // a sealed value is tied to its own key. The rows were copied earlier, so the
                 // second update still writes the original first value.
                 UpdateSealed(s, rows[0].first, rows[1].second);
                 UpdateSealed(s, rows[1].first, rows[0].second);
             });
         },
         StoreProblem::Tampered, "tampered"},
        {"another device's key", [](auto&, auto& key) { WriteFile(key, std::string(32, '\x07')); },
         StoreProblem::WrongKey, "wrong-key"},
        {"key file of the wrong size", [](auto&, auto& key) { WriteFile(key, "short"); },
         StoreProblem::WrongKey, "wrong-key"},
        {"key file gone", [](auto&, auto& key) { fs::remove(key); }, StoreProblem::MissingKey, "missing-key"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each case starts from nothing, so files kept by the previous case can't be mistaken for
        // its own.
        fs::remove_all(dir_);
        MakeProfile();
        damage.apply(Database(), Key());
        // Taken after the damage but before the open, because the open moves these files away.
        const std::string damagedBytes = ReadFile(Database());
        const bool keyExisted = fs::exists(Key());
        const std::string keyBytes = ReadFile(Key());

        OpenResult opened = Open();
        ASSERT_TRUE(opened.store);
        EXPECT_EQ(opened.problem, damage.problem);
        EXPECT_TRUE(opened.created);
        EXPECT_EQ(opened.movedTo.parent_path(), dir_);
        // rfind with position 0 matches only at the start, so a result of 0 means the name begins
        // with this prefix.
        EXPECT_EQ(
            opened.movedTo.filename().string().rfind(std::string("profile.db.") + damage.reason + "-", 0), 0u)
            << opened.movedTo;
        EXPECT_NE(opened.message.find(opened.movedTo.string()), std::string::npos) << opened.message;
        EXPECT_EQ(ReadFile(opened.movedTo), damagedBytes);
        // Dropping the 10 characters of "profile.db" leaves the suffix, so a database kept as
        // "profile.db.damaged-…" must have its key beside it as "device.key.damaged-…".
        const std::string keptKey = "device.key" + opened.movedTo.filename().string().substr(10);
        // A kept key is expected only if there was a key to keep.
        EXPECT_EQ(fs::exists(dir_ / keptKey), keyExisted);
        EXPECT_EQ(ReadFile(dir_ / keptKey), keyBytes);

        EXPECT_EQ(opened.store->GetInt("player_local_currency"), 0);
        ASSERT_TRUE(opened.store->SetInt("player_local_currency", 5));
        // Releases the store first, since a second open of a folder in use is refused.
        opened = {};
        OpenResult fresh = Open();
        EXPECT_EQ(fresh.problem, StoreProblem::None);
        EXPECT_EQ(fresh.store->GetInt("player_local_currency"), 5);
    }
}

TEST_F(ProfileStoreTest, RepeatedDamageNeverOverwritesAKeptProfile) {
    std::set<std::string> written;
    std::set<std::string> kept;
    for (int i = 0; i < 3; ++i) {
        MakeProfile();
        // Each round has its own text, "garbage 0" to "garbage 2", so a moved file holding another
        // round's bytes would leave the two sets unequal.
        written.insert("garbage " + std::to_string(i));
        WriteFile(Database(), "garbage " + std::to_string(i));
        OpenResult opened = Open();
        ASSERT_EQ(opened.problem, StoreProblem::Damaged);
        kept.insert(ReadFile(opened.movedTo));
    }
    EXPECT_EQ(kept, written);
}

TEST_F(ProfileStoreTest, ASecondOpenIsRefusedAndMovesNothing) {
    {
        OpenResult made = Open();
        ASSERT_TRUE(made.store->SetInt("player_level", 3));
    }
    // Held from the open on, not only from the first write.
    OpenResult first = Open();
    ASSERT_TRUE(first.store);
    // Listed after the first open, so files that the open store itself needs are already included.
    const auto files = FileNames(dir_);

    OpenResult second = Open();
    EXPECT_FALSE(second.store);
    EXPECT_EQ(second.problem, StoreProblem::InUse);
    EXPECT_FALSE(second.message.empty());
    EXPECT_TRUE(second.movedTo.empty());
    EXPECT_EQ(FileNames(dir_), files);

    EXPECT_EQ(first.store->GetInt("player_level"), 3);
    // The refused attempt must leave the first store fully working, for writes as well as reads.
    ASSERT_TRUE(first.store->SetInt("player_level", 4));
    first = {};
    OpenResult third = Open();
    ASSERT_TRUE(third.store);
    EXPECT_EQ(third.store->GetInt("player_level"), 4);
}

TEST_F(ProfileStoreTest, AFolderThatCannotBeCreatedIsReported) {
    // An ordinary file in the folder's place blocks its creation whatever rights the user has,
    // which a permission change would not do for root.
    WriteFile(root_ / "file", "not a folder");
    dir_ = root_ / "file";
    OpenResult opened = Open();
    EXPECT_FALSE(opened.store);
    EXPECT_EQ(opened.problem, StoreProblem::Unavailable);
    EXPECT_FALSE(opened.message.empty());
    EXPECT_EQ(ReadFile(root_ / "file"), "not a folder");
}

// The child writes an ever-growing counter and reports each value once its write has returned.
[[noreturn]] void RunWriter(const fs::path& dir, int report) {
    OpenResult opened = ProfileStore::Open(dir);
    // The exit codes tell the parent which step failed. _exit also skips the cleanup and exit
    // handlers that the child inherited from the test process.
    if (!opened.store || opened.problem != StoreProblem::None) _exit(2);
    // Continues from the stored value, so later rounds build on what the killed writers left
    // behind.
    for (int i = opened.store->GetInt("counter") + 1; i < INT_MAX; ++i) {
        if (!opened.store->SetInt("counter", i)) _exit(3);
        // Writes this small are atomic on a pipe, so the parent never receives part of a number.
        if (write(report, &i, sizeof i) != sizeof i) _exit(4);
        // Written after the counter, so the label can lag behind it by one but never run ahead.
        if (!opened.store->SetString("label", "n=" + std::to_string(i))) _exit(3);
    }
    _exit(0);
}

TEST_F(ProfileStoreTest, CommittedValuesSurviveAWriterKilledMidWrite) {
    for (int round = 0; round < 3; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // No store is open in the parent here, which matters because an SQLite connection must not
        // be carried across a fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunWriter(dir_, pipeFds[1]);
        }
        // The parent's copy of the write end must be closed, or reading would wait forever after
        // the child is gone instead of reaching the end.
        close(pipeFds[1]);
        int last = 0;
        int value = 0;
        // Waits for 40, 70 and then 100 values, so each round kills the writer at a different
        // point. A child that exits early ends the loop too.
        for (int received = 0;
             received < 40 + 30 * round && read(pipeFds[0], &value, sizeof value) == sizeof value;
             ++received) {
            last = value;
        }
        kill(child, SIGKILL);
        int status = 0;
        // Waiting ensures that the child is gone and its file locks are released before the
        // reopen. It can report nothing more, so the loop below drains what was still in the pipe
        // and last becomes the final value reported.
        waitpid(child, &status, 0);
        while (read(pipeFds[0], &value, sizeof value) == sizeof value) last = value;
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
        ASSERT_GT(last, 0);

        OpenResult reopened = Open();
        ASSERT_TRUE(reopened.store);
        ASSERT_EQ(reopened.problem, StoreProblem::None) << reopened.message;
        const int counter = reopened.store->GetInt("counter");
        // The counter may be ahead of the last report, because the child can die between
        // committing a value and sending it: last may be 57 with 58 stored.
        EXPECT_GE(counter, last);
        const std::string label = reopened.store->GetString("label");
        // A kill between the two writes leaves the label one behind, so counter 58 may stand
        // beside "n=58" or "n=57". Any other label would mean a write was lost or reordered.
        EXPECT_TRUE(label == "n=" + std::to_string(counter) || label == "n=" + std::to_string(counter - 1))
            << label << " beside counter " << counter;
    }
}

TEST(ProfileDir, FollowsTheUsualDataFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    // An absolute first path wins. When it is unset, empty or relative, the folder is built from
    // the home path, and with neither the result is an empty path. Values are passed in directly,
    // so the test leaves the environment alone.
    const std::vector<Case> cases{
        {"/data/xdg", "/home/ann", "/data/xdg/brickstorm"},
        {nullptr, "/home/ann", "/home/ann/.local/share/brickstorm"},
        {"", "/home/ann", "/home/ann/.local/share/brickstorm"},
        {"relative/dir", "/home/ann", "/home/ann/.local/share/brickstorm"},
        {nullptr, nullptr, ""},
    };
    // The failure text swaps a null pointer for a readable word.
    for (const Case& c : cases)
        EXPECT_EQ(ProfileDirFrom(c.xdg, c.home), c.expected) << (c.xdg ? c.xdg : "(unset)");
}

}  // namespace
}  // namespace bs::store
