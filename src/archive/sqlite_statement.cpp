/*
 * Wraps a SQLite connection and its prepared statements so that callers chain Reset, Bind and then
 * Step or Run, and read columns, with failures recorded rather than thrown. SqliteDatabase opens
 * the file with extended result codes and keeps its own copy of the open error, because the handle
 * is gone once an open fails. SqliteStatement is prepared against a database's handle and carries
 * a sticky failed_ flag: a failed bind or step sets it, and only Reset on a prepared statement
 * clears it, so a whole chain of binds is checked once by Step or Run. The column readers return
 * views into SQLite's memory, which stay valid only until the next step, reset or finalize.
 */
#include "archive/sqlite_statement.h"

#include <sqlite3.h>

namespace torvane {

SqliteDatabase::~SqliteDatabase() { Close(); }

bool SqliteDatabase::Open(const std::filesystem::path& file, bool read_only, bool create) {
  // Closing first means a second Open on the same object does not leak the earlier connection.
  Close();
  int flags = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (!read_only && create) flags |= SQLITE_OPEN_CREATE;
  // NOMUTEX drops SQLite's per-connection locking, so one connection must not be used by two
  // threads at the same time.
  const int rc = sqlite3_open_v2(file.string().c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails, and its message is more specific.
    // The message is copied before Close frees the handle; without a handle, the generic text for
    // the code is used.
    open_error_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  return true;
}

void SqliteDatabase::Close() {
  // close_v2 puts off the real close until every statement still prepared on the connection is
  // finalized.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteDatabase::Execute(std::string_view sql) {
  if (db_ == nullptr) return false;
  return sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteDatabase::error() const {
  return db_ != nullptr ? sqlite3_errmsg(db_) : open_error_;
}

SqliteStatement::SqliteStatement(const SqliteDatabase& db, std::string_view sql) {
  if (db.handle() == nullptr ||
      sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &statement_,
                         nullptr) != SQLITE_OK) {
    // A failed prepare can leave statement_ null, and finalizing null does nothing.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    failed_ = true;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::Reset() {
  if (statement_ != nullptr) {
    sqlite3_reset(statement_);
    // Without clear_bindings, a parameter that is not bound again would keep its last value.
    // failed_ stays set for a statement that never prepared.
    sqlite3_clear_bindings(statement_);
    failed_ = false;
  }
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  if (statement_ != nullptr && sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
    failed_ = true;
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  if (statement_ != nullptr &&
      sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    failed_ = true;
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::string_view bytes) {
  if (statement_ != nullptr &&
      sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    failed_ = true;
  return *this;
}

bool SqliteStatement::Step() {
  // A statement whose bind failed is never executed, so it cannot run with a parameter missing.
  if (statement_ == nullptr || failed_) {
    failed_ = true;
    return false;
  }
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool SqliteStatement::Run() {
  while (Step()) {
  }
  return !failed_;
}

std::int64_t SqliteStatement::Int(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string_view SqliteStatement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  // A NULL column gives a null pointer, which becomes an empty view.
  return text != nullptr
             ? std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
             : std::string_view();
}

std::string_view SqliteStatement::Blob(int column) const {
  const void* blob = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return blob != nullptr
             ? std::string_view(static_cast<const char*>(blob), static_cast<size_t>(size))
             : std::string_view();
}

}  // namespace torvane
