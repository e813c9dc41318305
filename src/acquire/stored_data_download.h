// The stored-data download ("ＪＶデータ取込"): race cards, entries and payoffs (data spec "RACE")
// from a chosen date on, filed into the day files.
//
// Headless: the window's controls are a view interface (labels, bars, list, messages, beeps), and
// the window's 10-ms status timer is a polling loop that asks the view to wait for its next tick.
// JVInit is done by the caller. The view's ProcessMessages and WaitForTick are where the window
// lets its events run: a click on "データ取込み中止" confirmed by the user calls Cancel there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/day_file_store.h"
#include "acquire/jv_link.h"
#include "shell/clock.h"
#include "shell/settings_file.h"

namespace torvane {

// "取得データ": "通常データ" (option 1) or "今週開催データ" (option 2, the default).
enum class DownloadOption { Normal = 1, ThisWeek = 2 };

// What the download window shows. Texts are CP932. Every call may be ignored.
class StoredDataDownloadView {
 public:
  virtual ~StoredDataDownloadView() = default;
  virtual void Beep() {}
  // An information box with an OK button.
  virtual void Message(std::string_view /*text*/) {}
  // ProgressLabel.
  virtual void Label(std::string_view /*text*/) {}
  // ProgressBar1 "ダウンロード": files downloaded.
  virtual void DownloadBar(int /*position*/, int /*maximum*/) {}
  // ProgressBar2 "読込み": files read.
  virtual void ReadBar(int /*position*/, int /*maximum*/) {}
  // ListBox1 "作成済みデータ".
  virtual void ClearList() {}
  virtual void AddListLine(std::string_view /*line*/) {}
  virtual void BusyCursor(bool /*busy*/) {}
  // The picker "取得開始日付" and the hidden label, "yyyy/mm/dd hh:nn:ss".
  virtual void ShowLastTime(std::string_view /*text*/) {}
  // Pending window messages run (before every read).
  virtual void ProcessMessages() {}
  // The status timer's interval passes (before every JVStatus poll); a window waits about 10 ms
  // here and lets its messages run.
  virtual void WaitForTick() {}
  // The window closed: the main window rebuilds its day list.
  virtual void DayListChanged() {}
};

struct StoredDataDownloadOutcome {
  int open_result = 0;
  int read_count = 0;
  int download_count = 0;
  int status_result = 0;  // the JVStatus error that ended the download phase, else 0
  int read_result = 0;    // 0, or the JVRead error that stopped reading
  bool read_to_end = false;  // JVRead returned 0: every record of the files was read
  int close_result = 0;
  int files_read = 0;
  bool cancelled = false;
  std::optional<JapanTime> last_time;  // "LastTime" as stored by this run, if it was
  std::vector<std::string> file_errors;  // day files that could not be read or written (UTF-8)
  std::uintmax_t bytes_written = 0;      // bytes of the day files written by the run
};

// "LastTime" of the settings file; its default (and the value of a text that is not a date and
// time "yyyy/mm/dd hh:nn:ss") is now minus 8 days.
JapanTime ReadLastTime(const SettingsFile& settings, const Clock& clock);

class StoredDataDownload {
 public:
  // data_dir: the application folder's "Data".
  StoredDataDownload(JvLink& link, SettingsFile& settings, const Clock& clock,
                     std::filesystem::path data_dir, StoredDataDownloadView& view);

  // Opening the window: "LastTime" into the picker. Returns the picker's value.
  JapanTime Open();

  // "データ取込み開始": downloads everything newer than `from` (the picker's date and time) and
  // files it. Returns when the run has ended (closed), having told the view that the day list
  // changed. Ignored while a run is going on. A run without a download phase stores the last
  // file's time stamp as "LastTime" (and shows it) only when its read reached the end: after a
  // read error or a cancel a message says the data was not completely read, and the next run
  // reads the same files again. When a day file could not be read or written (file_errors), the
  // first one is shown in a message (beep first) and "LastTime" is not stored either, so that the
  // next run delivers the missing records again.
  StoredDataDownloadOutcome Start(const JapanTime& from, DownloadOption option);

  // "データ取込み中止" after the user confirmed "データ取込を中止します。実行しますか？".
  void Cancel();

  // "JVLink設定": the control's own settings.
  void OpenLinkSettings();

  bool running() const { return running_; }

 private:
  void DownloadThenRead(StoredDataDownloadOutcome& outcome);
  void ReadAll(StoredDataDownloadOutcome& outcome);
  void StoreRecord(std::string_view buffer);
  void Close(StoredDataDownloadOutcome& outcome);
  void FillAndRememberLastTime(StoredDataDownloadOutcome& outcome,
                               std::string_view last_file_timestamp);
  void SetDownloadBar(int position, int maximum);
  void SetReadBar(int position, int maximum);

  JvLink& link_;
  SettingsFile& settings_;
  const Clock& clock_;
  StoredDataDownloadView& view_;
  DayFileStore store_;

  // State of one run.
  bool running_ = false;
  bool polling_ = false;  // the status timer runs
  bool cancelled_ = false;
  int start_date_ = 0;
  std::set<std::string> ra_days_;  // day entries of the RA files written in this run
  int download_bar_maximum_ = 100;
  int read_bar_maximum_ = 100;
};

}  // namespace torvane
