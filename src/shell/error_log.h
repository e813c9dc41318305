// The error log "ErrorLog.txt" in the application folder.
//
// The log is held in memory as a list of CP932 lines for the whole run and written back whole
// (atomically) after every change. At start-up the file keeps only its last 100 lines and gets two
// new ones: "ソフト起動：" with the date and time, then the application folder. Unattended
// failures (downloads, automatic acquisition) add "【エラー】hh:nn:ss：" + message, late odds
// snapshots "【通知】hh:nn:ss：" + message. A failed save keeps the lines in memory, so the next
// successful save writes them too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/clock.h"

namespace torvane {

inline constexpr std::string_view kErrorLogFileName = "ErrorLog.txt";

class ErrorLog {
 public:
  // Lines kept from an existing log at start-up.
  static constexpr size_t kKeptLines = 100;

  explicit ErrorLog(std::filesystem::path app_dir);

  // Loads the existing log (a missing file is an empty log), keeps its last 100 lines, appends the
  // start line and the application-folder line (converted to CP932; characters CP932 lacks become
  // "?") and saves. Returns false when the existing file could not be read (the log then starts
  // empty) or the save failed; error (UTF-8) says why.
  bool StartUp(const Clock& clock, std::string* error = nullptr);

  // Appends "【エラー】hh:nn:ss：" + message (CP932) and saves.
  bool AddError(const Clock& clock, std::string_view message_cp932, std::string* error = nullptr);

  // Appends "【通知】hh:nn:ss：" + message (CP932) and saves: something an unattended run did
  // otherwise than planned without losing anything (an odds snapshot taken late).
  bool AddNotice(const Clock& clock, std::string_view message_cp932, std::string* error = nullptr);

  // Appends a line as it is and saves.
  bool AddLine(std::string line_cp932, std::string* error = nullptr);

  // Writes the whole list to the file.
  bool Save(std::string* error = nullptr) const;

  const std::vector<std::string>& lines() const { return lines_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path app_dir_;
  std::filesystem::path path_;
  std::vector<std::string> lines_;
};

}  // namespace torvane
