#pragma once
// Ownership and a few call shapes around the SQLite C API, for the profile store's sources only.

#include <memory>
#include <span>
#include <string>

#include <sqlite3.h>

namespace bs::store {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// Result codes of SQLite; SQLITE_OK, SQLITE_ROW and SQLITE_DONE are the good ones.
int Exec(sqlite3* db, const char* sql);
int Prepare(sqlite3* db, const char* sql, SqliteStatement& out);
int BindBlob(sqlite3_stmt* statement, int index, std::span<const unsigned char> bytes);
std::span<const unsigned char> ColumnBlob(sqlite3_stmt* statement, int column);
std::string ColumnText(sqlite3_stmt* statement, int column);

}  // namespace bs::store
