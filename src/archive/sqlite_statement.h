// A thin owner of a SQLite connection and its prepared statements. Values only ever reach SQL
// through bound parameters; statement texts are the program's own constants.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace torvane {

class SqliteDatabase {
 public:
  SqliteDatabase() = default;
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Opens the file read-write (with `create`: created when missing) or read-only. False with
  // error() set when it cannot.
  bool Open(const std::filesystem::path& file, bool read_only, bool create);
  void Close();
  bool is_open() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

  // Runs statements without parameters; false with error() set on failure.
  bool Execute(std::string_view sql);
  // SQLite's message of the last failure (English, ASCII).
  std::string error() const;

 private:
  sqlite3* db_ = nullptr;
  std::string open_error_;
};

// A prepared statement; reset before every use by Bind... calls starting from Reset().
class SqliteStatement {
 public:
  SqliteStatement(const SqliteDatabase& db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool ok() const { return statement_ != nullptr; }
  SqliteStatement& Reset();
  // Parameters count from 1.
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& BindBlob(int index, std::string_view bytes);

  // Steps once: true when a row is there; false at the end or on an error (failed() tells).
  bool Step();
  bool failed() const { return failed_; }
  // Steps to the end; false on an error.
  bool Run();

  std::int64_t Int(int column) const;  // columns count from 0
  std::string_view Text(int column) const;
  std::string_view Blob(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

}  // namespace torvane
