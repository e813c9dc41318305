/*
 * Runs the stored-data download: JVOpen with data spec RACE from a chosen time, then either polls
 * JVStatus until every file is downloaded or reads straight away, and finally JVClose. Each record
 * read is stored in the day files through DayFileStore and listed in the view. Start drives one
 * whole run and is guarded by running_; the private steps share the per-run fields polling_,
 * cancelled_, start_date_, ra_days_ and the bar maxima. Cancel, run inside the view's
 * ProcessMessages or WaitForTick, clears polling_ and sets cancelled_, which the loops check.
 * LastTime is read when the window opens and written only after a complete, error-free run without
 * a download phase.
 */
#include "acquire/stored_data_download.h"

#include <utility>

#include "acquire/jv_result_text.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/settings_keys.h"

namespace torvane {
namespace {

// A last-file time stamp of all zeros is treated like an empty one and never stored as LastTime.
constexpr std::string_view kNoLastTimeStamp = "00000000000000";

bool Digits(std::string_view text, size_t from, size_t count) {
  // A range running past the end of the text is false rather than an out-of-range read.
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

int Number(std::string_view text, size_t from, size_t count) {
  return static_cast<int>(ReadInt(text.substr(from, count)));
}

// A real date and time, or nullopt (30 February, 25 o'clock, ...).
std::optional<JapanTime> RealTime(JapanTime t) {
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  // Fields within range can still name no real day (31 April); such a time is rejected when
  // converting to Unix seconds and back does not give the same fields.
  if (JapanTimeFromUnixSeconds(ToUnixSeconds(t)) != t) return std::nullopt;
  return t;
}

// "yyyy/mm/dd hh:nn:ss".
std::optional<JapanTime> ParseDateTime(std::string_view text) {
  // Example: "2024/06/01 09:30:00" has 19 characters with separators at 4, 7, 10, 13 and 16.
  if (text.size() != 19 || text[4] != '/' || text[7] != '/' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  // Digit groups start at 0, 5, 8, 11, 14 and 17; the year at 0 has 4 digits, the others 2.
  for (size_t at : {0, 5, 8, 11, 14, 17})
    if (!Digits(text, at, at == 0 ? 4 : 2)) return std::nullopt;
  return RealTime({Number(text, 0, 4), Number(text, 5, 2), Number(text, 8, 2),
                   Number(text, 11, 2), Number(text, 14, 2), Number(text, 17, 2)});
}

// "yyyymmddhhnnss".
std::optional<JapanTime> ParseTimeStamp(std::string_view text) {
  if (text.size() != 14 || !Digits(text, 0, 14)) return std::nullopt;
  return RealTime({Number(text, 0, 4), Number(text, 4, 2), Number(text, 6, 2),
                   Number(text, 8, 2), Number(text, 10, 2), Number(text, 12, 2)});
}

// 'yyyy"年"mm"月"dd"日"hh"時"nn"分"ss"秒"'.
std::string JapaneseDateTime(const JapanTime& t) {
  return Format("%04d", t.year) + std::string(CP932("年")) + Format("%02d", t.month) +
         std::string(CP932("月")) + Format("%02d", t.day) + std::string(CP932("日")) +
         Format("%02d", t.hour) + std::string(CP932("時")) + Format("%02d", t.minute) +
         std::string(CP932("分")) + Format("%02d", t.second) + std::string(CP932("秒"));
}

// prefix + n + "/" + of + ")".
std::string Progress(std::string_view prefix, int n, int of) {
  return std::string(prefix) + std::to_string(n) + "/" + std::to_string(of) + ")";
}

}  // namespace

JapanTime ReadLastTime(const SettingsFile& settings, const Clock& clock) {
  // A missing or malformed LastTime falls back to now minus the key's default number of days.
  if (std::optional<JapanTime> t = ParseDateTime(Read(settings, kJvDataGetLastTime, clock)))
    return *t;
  return AddDays(clock.Now(), -kJvDataGetLastTime.default_days_before_now);
}

StoredDataDownload::StoredDataDownload(JvLink& link, SettingsFile& settings, const Clock& clock,
                                       std::filesystem::path data_dir,
                                       StoredDataDownloadView& view)
    : link_(link), settings_(settings), clock_(clock), view_(view), store_(std::move(data_dir)) {}

JapanTime StoredDataDownload::Open() {
  const JapanTime t = ReadLastTime(settings_, clock_);
  view_.ShowLastTime(FormatDateTime(t));
  return t;
}

StoredDataDownloadOutcome StoredDataDownload::Start(const JapanTime& from,
                                                     DownloadOption option) {
  StoredDataDownloadOutcome outcome;
  // A Start while a run is going on returns an all-default outcome and changes nothing.
  if (running_) return outcome;
  running_ = true;
  // Errors left from an earlier run are discarded, so file_errors reports only this run.
  store_.TakeErrors();
  // bytes_written is cumulative in the store; the run's bytes are the difference taken at the end.
  const std::uintmax_t bytes_before = store_.bytes_written();

  view_.Message(JapaneseDateTime(from) +
                std::string(CP932("以降のデータ取込を開始します。データ作成が終了するまで本ソフトを"
                                  "操作したり他のアプリケーションを操作することは極力避けてくださ"
                                  "い。")));
  polling_ = false;
  cancelled_ = false;
  SetDownloadBar(0, download_bar_maximum_);
  SetReadBar(0, read_bar_maximum_);
  view_.ClearList();
  ra_days_.clear();

  const std::string from_time = Format("%04d%02d%02d%02d%02d%02d", from.year, from.month,
                                       from.day, from.hour, from.minute, from.second);
  // Example: from 2024-06-01 09:30:00 gives start_date_ 20240601, passed to the store with every
  // record.
  start_date_ = from.year * 10000 + from.month * 100 + from.day;
  view_.BusyCursor(true);

  std::string last_file_timestamp;
  outcome.open_result =
      link_.JVOpen("RACE", from_time, static_cast<int>(option), outcome.read_count,
                   outcome.download_count, last_file_timestamp);
  const int rc = outcome.open_result;
  // A successful open with nothing to read is treated like kNoNewerData; both close at once and
  // never touch LastTime.
  if (rc == jv::kNoNewerData || (rc == jv::kOk && outcome.read_count == 0)) {
    view_.Beep();
    view_.Message(CP932("最新のRACEデータがありません。"));
    Close(outcome);
  } else if (rc != jv::kOk) {
    view_.Beep();
    view_.Message(std::string(CP932("JVOpenエラー:")) + JvResultText("JVOpen", rc));
    Close(outcome);
  } else {
    view_.Label(std::string(CP932("JVOpen正常:")) + JvResultText("JVOpen", jv::kOk));
    view_.Label("ReadCount:" + std::to_string(outcome.read_count) +
                ", DownloadCount:" + std::to_string(outcome.download_count));
    if (outcome.download_count > 0) {
      // After a download phase the run ends without FillAndRememberLastTime, so LastTime stays
      // unchanged.
      DownloadThenRead(outcome);
    } else {
      // With nothing to download, the download bar shows full before reading starts.
      SetDownloadBar(100, 100);
      ReadAll(outcome);
      Close(outcome);
      FillAndRememberLastTime(outcome, last_file_timestamp);
    }
  }

  // Flushing before taking the errors makes failures of the last writes part of them.
  store_.Flush();
  outcome.bytes_written = store_.bytes_written() - bytes_before;
  outcome.cancelled = cancelled_;
  std::vector<std::string> store_errors = store_.TakeErrors();
  // Store errors go first, ahead of any settings write error that FillAndRememberLastTime added.
  outcome.file_errors.insert(outcome.file_errors.begin(), store_errors.begin(),
                             store_errors.end());
  // Records that did not reach their day files: the window says so (the first such file).
  if (!outcome.file_errors.empty()) {
    view_.Beep();
    view_.Message(Utf8ToCp932Lossy(outcome.file_errors.front()));
  }
  view_.DayListChanged();
  running_ = false;
  return outcome;
}

// The status timer's part of a run: poll until every file is downloaded, then read and close.
void StoredDataDownload::DownloadThenRead(StoredDataDownloadOutcome& outcome) {
  const int downloads = outcome.download_count;
  view_.Label(CP932("ダウンロード中・・・"));
  SetDownloadBar(0, downloads);
  polling_ = true;
  // Cancel clears polling_ during WaitForTick; the check right after it avoids one more JVStatus
  // call.
  while (polling_) {
    view_.WaitForTick();
    if (!polling_) break;  // cancelled: the timer was stopped
    const int n = link_.JVStatus();
    // A negative JVStatus ends the phase: the link is closed and nothing is read.
    if (n < 0) {
      outcome.status_result = n;
      view_.Beep();
      view_.Message(std::string(CP932("JVStatusエラー:")) + JvResultText("JVStatus", n));
      polling_ = false;
      Close(outcome);
      return;
    }
    // A count beyond the download count ends the download like the count itself.
    const bool complete = n >= downloads;
    // Example: 3 downloads and JVStatus returns 1, 2, then 3; the third poll fills the bar, stops
    // polling and starts reading.
    if (complete) polling_ = false;
    view_.Label(Progress(CP932("ダウンロード中．．．("), n, downloads));
    SetDownloadBar(n, downloads);
    if (complete) {
      ReadAll(outcome);
      Close(outcome);
      return;
    }
  }
  // Cancelled while the files were coming: the cycle is still closed.
  Close(outcome);
}

void StoredDataDownload::ReadAll(StoredDataDownloadOutcome& outcome) {
  const int read_count = outcome.read_count;
  view_.Label(Progress(CP932("データ読込み中．．．("), 0, read_count));
  SetReadBar(0, read_count);
  std::string buffer, file_name;
  int size = jv::kReadBufferSize;  // preset once per cycle
  for (;;) {
    view_.ProcessMessages();
    // Cancel runs inside ProcessMessages, so it is checked before each JVRead; a cancelled read
    // leaves read_to_end false.
    if (cancelled_) break;
    const int r = link_.JVRead(buffer, size, file_name);
    if (r > 0) {
      StoreRecord(buffer);
    } else if (r == jv::kFileSwitch) {
      store_.Checkpoint();
      ++outcome.files_read;
      SetReadBar(outcome.files_read, read_count);
      view_.Label(Progress(CP932("データ読込み中．．．("), outcome.files_read, read_count));
    } else if (r == jv::kReadEnd) {
      outcome.read_to_end = true;
      store_.Flush();
      view_.Label(Progress(CP932("データ読込み完了("), outcome.files_read, read_count));
      // After a complete read both bars return to zero at their last maxima.
      SetDownloadBar(0, download_bar_maximum_);
      SetReadBar(0, read_bar_maximum_);
      view_.Beep();
      break;
    } else if (r < jv::kReadDownloading) {
      store_.Flush();
      outcome.read_result = r;
      view_.Beep();
      view_.Message(std::string(CP932("JVReadエラー:")) + JvResultText("JVRead", r));
      break;
    }
  }
  store_.Flush();
}

void StoredDataDownload::StoreRecord(std::string_view buffer) {
  std::optional<StoredRecord> stored = store_.StoreDownloaded(buffer, start_date_);
  // Records the store does not keep are neither listed nor remembered in ra_days_.
  if (!stored) return;
  std::string line(CP932("作成済み:"));
  // The list line is the race number, then the horse number for SE records, then the file name.
  line += FieldAt(buffer, head::kRaceNumber, 2);
  line += "R/";
  if (stored->kind == RecordKind::SE) {
    line += FieldAt(buffer, se::kHorseNumber, se::kHorseNumberLen);
    line += CP932("番/");
  }
  line += stored->file_name;
  // Days that got an RA record are remembered so their race-card files are filled at the end.
  if (stored->kind == RecordKind::RA) ra_days_.insert(stored->day_entry);
  view_.AddListLine(line);
}

void StoredDataDownload::Close(StoredDataDownloadOutcome& outcome) {
  // The close result is recorded and the busy cursor ends on every path, including after an error
  // or a cancel.
  const int rc = link_.JVClose();
  outcome.close_result = rc;
  view_.BusyCursor(false);
  view_.Beep();
  if (rc != jv::kOk)
    view_.Message(std::string(CP932("JVCloseエラー:")) + JvResultText("JVClose", rc));
}

void StoredDataDownload::FillAndRememberLastTime(StoredDataDownloadOutcome& outcome,
                                                 std::string_view last_file_timestamp) {
  // Race-card files are filled for every day that got an RA record, even when LastTime is not
  // stored afterwards.
  for (const std::string& day : ra_days_) store_.FillRaceCardFile(day);
  // Records after a read error or a cancel were never read, and a day file that could not be
  // read or written lacks records of this run: "LastTime" stays where it was, so that the next
  // run, starting from it, delivers them again.
  const bool every_file_written = store_.Flush() && store_.errors().empty();
  if (!outcome.read_to_end) {
    view_.Message(CP932("データ読込みが完了していないため、取得開始日付は更新しません。"
                        "次回のデータ取込で読み直します。"));
    return;
  }
  if (!every_file_written) return;

  const std::string_view stamp = TrimBlanks(last_file_timestamp);
  // An empty or all-zero stamp leaves LastTime unchanged.
  if (stamp.empty() || stamp == kNoLastTimeStamp) return;
  // A stamp that is not a real date and time is not one the picker can show.
  std::optional<JapanTime> t = ParseTimeStamp(stamp);
  if (!t) return;
  view_.ShowLastTime(FormatDateTime(*t));
  std::string error;
  // outcome.last_time is set only when the settings write succeeds; a failed write becomes a file
  // error, with a fallback text when none is given.
  if (Write(settings_, kJvDataGetLastTime, *t, &error)) outcome.last_time = *t;
  else outcome.file_errors.push_back(error.empty() ? "cannot write the settings file" : error);
}

void StoredDataDownload::SetDownloadBar(int position, int maximum) {
  // The maximum is kept so that a later reset returns the bar to its last scale.
  download_bar_maximum_ = maximum;
  view_.DownloadBar(position, maximum);
}

void StoredDataDownload::SetReadBar(int position, int maximum) {
  read_bar_maximum_ = maximum;
  view_.ReadBar(position, maximum);
}

void StoredDataDownload::Cancel() {
  // polling_ is cleared first so the status loop stops at its next check; cancelled_ stops ReadAll
  // before its next JVRead.
  polling_ = false;
  link_.JVCancel();
  cancelled_ = true;
  // Records read so far are flushed to the day files.
  store_.Flush();
  view_.Beep();
  view_.Message(CP932("JVCancel:キャンセルされました"));
  view_.Label(CP932("JVCancel:キャンセルされました"));
}

void StoredDataDownload::OpenLinkSettings() {
  const int rc = link_.JVSetUIProperties();
  // Only a failure is reported; success shows nothing.
  if (rc == jv::kOk) return;
  view_.Beep();
  view_.Message(std::string(CP932("JVSetUIPropertiesエラー：")) +
                JvResultText("JVSetUIProperties", rc));
}

}  // namespace torvane
