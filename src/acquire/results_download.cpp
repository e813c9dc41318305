#include "acquire/results_download.h"

#include <algorithm>
#include <utility>

#include "acquire/day_file_store.h"
#include "acquire/jv_result_text.h"
#include "analysis/payoff_import.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"

namespace torvane {

bool AutomaticResultsDue(const DayData& day, const JapanTime& now) {
  const std::string now_hhnn = Format("%02d%02d", now.hour, now.minute);
  if (now_hhnn > "1800") return false;
  const std::string start =
      AddMinutes(FieldAt(day.RawRA[0], ra::kPostTime, ra::kPostTimeLen),
                 -(day.AutoRdataGetMinutes + 30));
  return now_hhnn > start;
}

ResultsDownloadOutcome RunResultsDownload(JvLink& link, const ResultsDownloadRequest& request,
                                          ErrorLog& error_log, const Clock& clock,
                                          ResultsDownloadView& view) {
  ResultsDownloadOutcome outcome;
  if (!request.day || !request.day_files || request.current_slot < 0 ||
      request.current_slot >= kSlotCount)
    return outcome;
  DayData& day = *request.day;
  // The day's date: positions 12-19 of slot 0's race card.
  const std::string date(FieldAt(day.RawRA[0], head::kDate, head::kDateLen));
  if (date.size() != static_cast<size_t>(head::kDateLen) ||
      !std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      ReadInt(date) <= 0)
    return outcome;
  outcome.started = true;

  auto beep = [&] {
    if (!request.automatic) view.Beep();
  };
  // The main window's way of reporting: DLlabel, then the same text as an error-log line.
  auto report = [&](const std::string& text, bool log = true) {
    view.StatusLabel(text);
    if (!log) return;
    std::string error;
    if (!error_log.AddError(clock, text, &error))
      outcome.file_errors.push_back(error.empty() ? "cannot write the error log" : error);
  };
  auto close = [&] {
    const int rc = link.JVClose();
    outcome.close_results.push_back(rc);
    beep();
    if (rc != jv::kOk) report(JvResultText("JVClose", rc));
  };

  view.StatusLabel(CP932("払戻データ取得中"));
  view.ProcessMessages();

  DayFileStore store(request.day_files->data_dir);
  outcome.open_result = link.JVRTOpen("0B12", date);
  if (outcome.open_result != jv::kOk) {
    beep();
    const std::string_view selected = day.RawRA[request.current_slot];
    report(std::string(TrackName2(FieldAt(selected, head::kTrackCode, 2))) +
           PadInt(FieldAt(selected, head::kRaceNumber, 2)) +
           std::string(CP932("R:払戻データ取得エラー：")) +
           JvResultText("JVRTOpen", outcome.open_result),
           // No results out yet is no error: the timer asks before the first race is run.
           outcome.open_result != jv::kNoData);
    close();
  } else {
    outcome.read_result = StoreResultRecords(link, store);
    if (outcome.read_result != jv::kReadEnd) {
      beep();
      report(JvResultText("JVRead", outcome.read_result));
    }
    close();
  }
  store.Flush();
  std::vector<std::string> store_errors = store.TakeErrors();
  // The first day file that could not be read or written, reported as an operation's error is:
  // the unattended timer must leave a trace in the error log when it stored nothing.
  if (!store_errors.empty()) {
    beep();
    report(Utf8ToCp932Lossy(store_errors.front()));
  }
  for (std::string& error : store_errors) outcome.file_errors.push_back(std::move(error));

  view.StatusLabel("");
  view.ProcessMessages();
  close();

  // The import re-reads the day's files; the race is selected again whether or not it got its
  // payoffs just now (which is when the import alone would select it again).
  ImportPayoffs(day, *request.day_files, request.current_slot);
  view.ReselectRace();
  return outcome;
}

}  // namespace torvane
