/*
 * Runs the real-time odds fetches through OddsCycle: open a race with JVRTOpen, store every
 * delivered record into the day files and, when the day's capture is active, commit them to the
 * archive as one batch, then close the link. FetchCheckedRaces, RunOddsBatch and FetchQuickOdds
 * differ in which races they take, how they report (message box, or status label plus error log)
 * and the archive source they pass. One outcome is shared by all cycles of a command, so file
 * errors collect across races and ReportFileErrors shows the first after the last race.
 * DayReloadGate orders day reloads against loads that let window messages run.
 */
#include "acquire/odds_fetch.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "acquire/jv_result_text.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"

namespace torvane {
namespace {


// Where a fetch reports to. error_log and clock are needed for OddsReporting::StatusLabel only.
struct OddsReportTarget {
  OddsReporting reporting = OddsReporting::StatusLabel;
  OddsFetchView* view = nullptr;  // required
  ErrorLog* error_log = nullptr;
  const Clock* clock = nullptr;
};

// One JVRTOpen-read-close cycle and its reporting.
class OddsCycle {
 public:
  OddsCycle(JvLink& link, const OddsTargetDay& day, const OddsReportTarget& target,
            ArchiveSource source, OddsFetchOutcome& outcome)
      : link_(link),
        day_(day),
        target_(target),
        view_(*target.view),
        source_(source),
        outcome_(outcome) {}

  // JVRTOpen "0B30"; nonzero results are the caller's to report.
  int Open(std::string_view race_key) {
    // Counted before the call, so a race whose open fails still counts as asked for.
    ++outcome_.races;
    outcome_.open_result = link_.JVRTOpen(kOddsSpec, race_key);
    return outcome_.open_result;
  }

  // Every delivered record into the odds files and, as one batch, into the odds archive; a read
  // error reported.
  void StoreAll() {
    DayFileStore store(day_.data_dir);
    // A capture that is missing or not open for writing is treated as none, so no batch is
    // gathered.
    OddsCapture* capture = day_.capture && day_.capture->active() ? day_.capture : nullptr;
    CaptureBatch read;
    std::function<void(std::string_view)> keep;
    // keep stays empty without a capture; with one, every delivered buffer goes to the batch,
    // which itself keeps only O1-O5 records.
    if (capture) keep = [&read](std::string_view buffer) { read.AddDelivered(buffer); };
    int r = 0;
    try {
      r = StoreOddsRecords(link_, store, day_.slot_race_cards,
                           [this] { view_.ProcessMessages(); }, keep);
    } catch (...) {
      // Commits what was read before the exception; the commit's failure text is dropped here
      // because the exception is rethrown.
      if (capture) capture->Commit(read, source_);  // what was read is kept; the exception goes on
      throw;
    }
    // Flushed before the errors are taken, so files that fail on flushing are named too.
    store.Flush();
    if (capture) ReportCaptureFailure(capture->Commit(read, source_));
    // Each race's cycle fails on the same files again: each is named once.
    for (std::string& error : store.TakeErrors())
      if (std::find(outcome_.file_errors.begin(), outcome_.file_errors.end(), error) ==
          outcome_.file_errors.end())
        outcome_.file_errors.push_back(std::move(error));
    // Any result other than the end of data means reading stopped on an error; it is kept in the
    // outcome and reported as a JVRead error.
    if (r != jv::kReadEnd) {
      outcome_.read_result = r;
      ReportOperation("JVRead", r);
    }
  }

  void Close() {
    const int rc = link_.JVClose();
    outcome_.close_results.push_back(rc);
    if (target_.reporting == OddsReporting::MessageBox) view_.BusyCursor(false);
    if (rc != jv::kOk) ReportOperation("JVClose", rc);
  }

  // An operation's error in the target's way.
  void ReportOperation(std::string_view operation, int code) {
    if (target_.reporting == OddsReporting::MessageBox) {
      view_.Beep();
      view_.Message(std::string(operation) + std::string(CP932("エラー:")) +
                    JvResultText(operation, code));
    } else {
      ReportText(JvResultText(operation, code));
    }
  }

  // The first odds file the command could not read or write, reported once as an operation's
  // error is: an unattended fetch that stores nothing must leave a trace in the error log.
  void ReportFileErrors() {
    if (outcome_.file_errors.empty()) return;
    // Only the first collected error is shown, converted from UTF-8 to CP932.
    const std::string text = Utf8ToCp932Lossy(outcome_.file_errors.front());
    if (target_.reporting == OddsReporting::MessageBox) {
      view_.Beep();
      view_.Message(text);
    } else {
      ReportText(text);
    }
  }

  // The archive's write failure, already in the error log (the capture's line): beep, and DLlabel
  // or the message box.
  void ReportCaptureFailure(const std::string& text) {
    if (text.empty()) return;
    view_.Beep();
    if (target_.reporting == OddsReporting::MessageBox)
      view_.Message(text);
    else
      view_.StatusLabel(text);
  }

  // Main-window reporting: beep, DLlabel, error-log line.
  void ReportText(const std::string& text) {
    view_.Beep();
    view_.StatusLabel(text);
    if (!target_.error_log || !target_.clock) return;
    std::string error;
    // A log line that cannot be written becomes a file error of the outcome, with a fixed text
    // when the log gives none, so ReportFileErrors shows it if it is the first.
    if (!target_.error_log->AddError(*target_.clock, text, &error))
      outcome_.file_errors.push_back(error.empty() ? "cannot write the error log" : error);
  }

 private:
  JvLink& link_;
  const OddsTargetDay& day_;
  const OddsReportTarget& target_;
  OddsFetchView& view_;
  ArchiveSource source_;
  OddsFetchOutcome& outcome_;
};

}  // namespace

// RA positions 20-21 and 26-27.
std::string TrackAndRace(std::string_view race_key) {
  // Characters 9-10 of the key name the track, 15-16 give the race number, padded by PadInt.
  return std::string(TrackName2(FieldAt(race_key, 9, 2))) + PadInt(FieldAt(race_key, 15, 2));
}

OddsTargetDay OddsTargetOf(const DayData& day, std::filesystem::path data_dir,
                           OddsCapture* capture) {
  return {std::move(data_dir), SlotRaceCards(day), capture};
}

std::string SlotRaceKey(const DayData& day, int s) {
  // A slot outside 0 .. kSlotCount - 1 gives an empty key.
  if (s < 0 || s >= kSlotCount) return {};
  return std::string(FieldAt(day.RawRA[s], head::kRaceKey, head::kRaceKeyLen));
}

namespace {

// hh ":" mm of four bytes; empty when they are blank.
std::string HourMinute(std::string_view hhmm) {
  if (IsBlank(hhmm)) return {};
  // Positions are 1-based: "0930" gives "09:30".
  return std::string(FieldAt(hhmm, 1, 2)) + ":" + std::string(FieldAt(hhmm, 3, 2));
}

}  // namespace

std::array<std::string, 6> OddsScheduleHeaders() {
  return {std::string(CP932("レース")),     std::string(CP932("発走時刻")),
          std::string(CP932("1回目時刻")),  std::string(CP932("取得済時刻")),
          std::string(CP932("2回目時刻")),  std::string(CP932("取得済時刻"))};
}

std::vector<OddsScheduleRow> OddsScheduleRows(const DayData& day, int race_count) {
  std::vector<OddsScheduleRow> rows;
  // A negative count gives no rows, and one above kSlotCount is capped.
  const int n = std::clamp(race_count, 0, kSlotCount);
  for (int s = 0; s < n; ++s) {
    const std::string_view ra = day.RawRA[s];
    const RaceSlot& slot = day.Slots[s];
    OddsScheduleRow row;
    row.race = std::string(TrackName2(FieldAt(ra, head::kTrackCode, 2))) +
               PadInt(FieldAt(ra, head::kMeeting, 2)) + std::string(CP932("回")) +
               PadInt(FieldAt(ra, head::kDayNumber, 2)) + std::string(CP932("日")) +
               PadInt(FieldAt(ra, head::kRaceNumber, 2)) + "R";
    // The post time is split without the blank check the planned times get.
    row.post_time = std::string(FieldAt(ra, ra::kPostTime, 2)) + ":" +
                    std::string(FieldAt(ra, ra::kPostTime + 2, 2));
    row.first_planned = HourMinute(slot.GetTime1.view());
    // The acquired times are the announcement hh:mm of the slot's first and second stored O1
    // snapshots, empty when that field is blank.
    row.first_acquired =
        HourMinute(FieldAt(day.RawOdds(kO1, 1, s), odds::kHourMinute, odds::kHourMinuteLen));
    row.second_planned = HourMinute(slot.GetTime2.view());
    row.second_acquired =
        HourMinute(FieldAt(day.RawOdds(kO1, 2, s), odds::kHourMinute, odds::kHourMinuteLen));
    rows.push_back(std::move(row));
  }
  return rows;
}

OddsFetchOutcome FetchCheckedRaces(JvLink& link, const OddsTargetDay& day,
                                   std::span<const bool> checked, OddsFetchView& view) {
  OddsFetchOutcome outcome;
  // Nothing checked: a warning only, with no cursor, progress or link call, and the outcome stays
  // all zero.
  if (std::none_of(checked.begin(), checked.end(), [](bool c) { return c; })) {
    view.Beep();
    view.Message(CP932("オッズ取得するレースをチェックしてください。"));
    return outcome;
  }
  const OddsReportTarget target{OddsReporting::MessageBox, &view, nullptr, nullptr};
  OddsCycle cycle(link, day, target, ArchiveSource::Manual, outcome);
  // Checks beyond the slot count are ignored.
  const int items = static_cast<int>(std::min(checked.size(), static_cast<size_t>(kSlotCount)));
  view.BusyCursor(true);
  view.ProgressBar(0, items);
  for (int i = 0; i < items; ++i) {
    // The bar advances for every slot, checked or not, so it reaches items at the last slot.
    view.ProgressBar(i + 1, items);
    view.ProcessMessages();
    if (!checked[static_cast<size_t>(i)]) continue;
    const std::string_view card = i < static_cast<int>(day.slot_race_cards.size())
                                      ? std::string_view(day.slot_race_cards[static_cast<size_t>(i)])
                                      : std::string_view();
    const std::string key(FieldAt(card, head::kRaceKey, head::kRaceKeyLen));
    view.ProgressLabel(std::string(CP932("データ読込み中:")) + TrackAndRace(key) +
                       std::string(CP932("R")));
    view.ProcessMessages();
    const int rc = cycle.Open(key);
    if (rc != jv::kOk) {
      cycle.ReportOperation("JVRTOpen", rc);
    } else {
      cycle.StoreAll();
    }
    // Every checked race is closed, whether or not its open succeeded.
    cycle.Close();
  }
  cycle.ReportFileErrors();
  view.ProgressBar(100, 100);
  view.Beep();
  view.Message(CP932("データ作成が完了しました。"));
  return outcome;
}

namespace {

// One race of the batch or of quick odds: the progress label, the open (an error reported as the
// race + the given prefix + the result text), the records stored, and the two closes.
void FetchOneRace(OddsCycle& cycle, OddsFetchView& view, const std::string& key,
                  std::string_view label_suffix, std::string_view error_prefix) {
  view.StatusLabel(TrackAndRace(key) + std::string(label_suffix));
  view.ProcessMessages();
  const int rc = cycle.Open(key);
  if (rc != jv::kOk)
    cycle.ReportText(TrackAndRace(key) + std::string(error_prefix) + JvResultText("JVRTOpen", rc));
  else
    cycle.StoreAll();
  cycle.Close();
  view.StatusLabel("");
  view.ProcessMessages();
  // Second close, after the label is cleared and pending messages have run, so each race closes
  // the link twice whatever its open returned.
  cycle.Close();
}

}  // namespace

OddsFetchOutcome RunOddsBatch(JvLink& link, const OddsTargetDay& day,
                              std::span<const std::string> race_keys, ErrorLog& error_log,
                              const Clock& clock, OddsFetchView& view,
                              const std::function<bool(size_t i)>& still_to_fetch) {
  OddsFetchOutcome outcome;
  const OddsReportTarget target{OddsReporting::StatusLabel, &view, &error_log, &clock};
  OddsCycle cycle(link, day, target, ArchiveSource::Automatic, outcome);
  try {
    for (size_t i = 0; i < race_keys.size(); ++i) {
      // still_to_fetch is asked only when given; an empty function fetches every key.
      if (still_to_fetch && !still_to_fetch(i)) continue;
      FetchOneRace(cycle, view, race_keys[i], CP932("R ｵｯｽﾞ取得中"), CP932("R:"));
    }
    cycle.ReportFileErrors();
  } catch (...) {
    // Whatever threw, inside a cycle or in the file-error report, the label is cleared and the
    // link closed before rethrowing; this close's result is not recorded.
    view.StatusLabel("");
    link.JVClose();
    throw;
  }
  return outcome;
}

OddsFetchOutcome FetchQuickOdds(JvLink& link, const OddsTargetDay& day, std::string_view race_key,
                                ErrorLog& error_log, const Clock& clock, OddsFetchView& view) {
  OddsFetchOutcome outcome;
  const OddsReportTarget target{OddsReporting::StatusLabel, &view, &error_log, &clock};
  OddsCycle cycle(link, day, target, ArchiveSource::QuickOdds, outcome);
  FetchOneRace(cycle, view, std::string(race_key), CP932("オッズ取得中"), CP932("R:ｵｯｽﾞ取得エラー："));
  cycle.ReportFileErrors();
  return outcome;
}

DayReloadGate::DayReloadGate(std::function<void()> reload) : reload_(std::move(reload)) {}

void DayReloadGate::LoadStarted() { ++loads_; }

void DayReloadGate::LoadEnded() {
  // An unmatched LoadEnded never takes the count below zero, and still runs held-back work when
  // the count is zero.
  if (loads_ > 0) --loads_;
  if (loads_ == 0) RunHeldBack();
}

void DayReloadGate::RunHeldBack() {
  // Work held back may itself ask for a reload or, through a reload's messages, hold back more.
  while (loads_ == 0 && (!held_back_.empty() || reload_pending_)) {
    if (!held_back_.empty()) {
      std::function<void()> task = std::move(held_back_.front());
      held_back_.erase(held_back_.begin());
      task();
      continue;
    }
    // Cleared before the reload runs, so a request made during it sets the flag again and makes
    // the loop reload once more.
    reload_pending_ = false;
    // The bracket counts the reload as a load, so WhenIdle and RequestReload called from inside it
    // defer rather than nest; its destructor undoes the count even when the reload throws.
    struct Bracket {
      int& loads;
      explicit Bracket(int& l) : loads(l) { ++loads; }
      ~Bracket() { --loads; }
    } bracket(loads_);
    if (reload_) reload_();
  }
}

void DayReloadGate::RequestReload() {
  reload_pending_ = true;
  if (loads_ == 0) RunHeldBack();
}

void DayReloadGate::WhenIdle(std::function<void()> task) {
  if (!task) return;
  // While a load runs, the task is queued for RunHeldBack; otherwise it runs at once, inside this
  // call.
  if (loads_ > 0) {
    held_back_.push_back(std::move(task));
    return;
  }
  task();
}

}  // namespace torvane
