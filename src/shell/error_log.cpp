/*
 * Keeps the error log as CP932 lines in memory and rewrites the whole file through WriteLines
 * after every change. StartUp must run first: it reloads and trims the file and then saves.
 */
#include "shell/error_log.h"

#include <system_error>
#include <utility>

#include "racing/cp932.h"
#include "shell/atomic_file.h"

namespace torvane {

// path_ is built from app_dir_, which works because app_dir_ is declared before path_ and is
// therefore initialised first.
ErrorLog::ErrorLog(std::filesystem::path app_dir)
    : app_dir_(std::move(app_dir)), path_(app_dir_ / kErrorLogFileName) {}

bool ErrorLog::StartUp(const Clock& clock, std::string* error) {
  bool ok = true;
  std::string read_problem;
  lines_.clear();
  std::error_code ec;
  // If the existence check itself fails, it reports false, and the log starts empty without an
  // error.
  if (std::filesystem::exists(path_, ec)) {
    if (std::optional<std::vector<std::string>> loaded = ReadLines(path_)) {
      lines_ = std::move(*loaded);
    } else {
      ok = false;
      read_problem = "cannot read " + Utf8Path(path_);
    }
  }
  // Trimmed before the two new lines are added, so up to 102 lines follow a start-up.
  if (lines_.size() > kKeptLines) {
    lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(kKeptLines));
  }
  lines_.push_back(std::string(CP932("ソフト起動：")) + FormatDateTime(clock.Now()));
  lines_.push_back(Utf8ToCp932Lossy(Utf8Path(app_dir_)));
  std::string save_problem;
  if (!Save(&save_problem)) ok = false;
  if (error) {
    *error = read_problem;
    // Read and save problems are joined with "; " when both occur.
    if (!save_problem.empty()) *error += (error->empty() ? "" : "; ") + save_problem;
  }
  return ok;
}

namespace {

std::string StampedLine(std::string_view tag_cp932, const Clock& clock,
                        std::string_view message_cp932) {
  std::string line(tag_cp932);
  line += FormatTimeOfDay(clock.Now());
  line += CP932("：");
  line += message_cp932;
  return line;
}

}  // namespace

bool ErrorLog::AddError(const Clock& clock, std::string_view message_cp932, std::string* error) {
  return AddLine(StampedLine(CP932("【エラー】"), clock, message_cp932), error);
}

bool ErrorLog::AddNotice(const Clock& clock, std::string_view message_cp932, std::string* error) {
  return AddLine(StampedLine(CP932("【通知】"), clock, message_cp932), error);
}

bool ErrorLog::AddLine(std::string line_cp932, std::string* error) {
  // The line is kept even if the save fails, so the next successful save writes it.
  lines_.push_back(std::move(line_cp932));
  return Save(error);
}

bool ErrorLog::Save(std::string* error) const { return WriteLines(path_, lines_, error); }

}  // namespace torvane
