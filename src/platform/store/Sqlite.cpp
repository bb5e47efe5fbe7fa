/*
 * Thin wrappers over SQLite calls that pass result codes back unchanged and turn column values
 * into C++ types.
 */
#include "platform/store/Sqlite.h"

namespace bs::store {

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int Prepare(sqlite3* db, const char* sql, SqliteStatement& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    // Frees the statement out held before. A failed prepare leaves raw null, so out then ends up
    // empty.
    out.reset(raw);
    return rc;
}

int BindBlob(sqlite3_stmt* statement, int index, std::span<const unsigned char> bytes) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer need not outlive this
    // call.
    return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

std::span<const unsigned char> ColumnBlob(sqlite3_stmt* statement, int column) {
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    // The span points into SQLite's own memory and goes stale once the statement is stepped, reset
    // or finalized.
    return {data, data ? static_cast<std::size_t>(size) : 0};
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace bs::store
