// The results download of the loaded day ("結果情報" "取得", and the automatic results timer): the
// day's final cards, results and payoffs (JVRTOpen "0B12" with the day's date) into the day files,
// then the payoff import and the re-selection of the current race.
//
// Headless: the main window's status label DLlabel, its beeps and the re-selection are a view
// interface. A download never shows a message box: errors go to DLlabel and the error log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "acquire/jv_link.h"
#include "racing/day_data.h"
#include "racing/day_files.h"
#include "shell/clock.h"
#include "shell/error_log.h"

namespace torvane {

// What the main window shows of a results download. Texts are CP932. Every call may be ignored.
class ResultsDownloadView {
 public:
  virtual ~ResultsDownloadView() = default;
  virtual void Beep() {}
  // The status label DLlabel.
  virtual void StatusLabel(std::string_view /*text*/) {}
  // Pending window messages run.
  virtual void ProcessMessages() {}
  // Select the current race again (the race pipeline), so its results show.
  virtual void ReselectRace() {}
};

struct ResultsDownloadRequest {
  DayData* day = nullptr;                 // the loaded day's data
  const DayFilePaths* day_files = nullptr;  // the loaded day's files; null when no day is selected
  int current_slot = -1;                  // the selected race; -1 when none
  bool automatic = false;                 // started by the results timer: no beeps
};

struct ResultsDownloadOutcome {
  bool started = false;  // false: no race or day selected, or slot 0 holds no date
  int open_result = 0;
  int read_result = 0;   // 0, or the JVRead error that stopped reading
  std::vector<int> close_results;
  std::vector<std::string> file_errors;  // day files or the error log not written (UTF-8)
};

// The automatic results timer's test at now: nothing after 18:00 ("hhnn" later than "1800" as
// text); otherwise due once now is later (as text) than slot 0's post time (RA 874-877) minus
// AutoRdataGetMinutes + 30 minutes.
bool AutomaticResultsDue(const DayData& day, const JapanTime& now);

ResultsDownloadOutcome RunResultsDownload(JvLink& link, const ResultsDownloadRequest& request,
                                          ErrorLog& error_log, const Clock& clock,
                                          ResultsDownloadView& view);

}  // namespace torvane
