// The odds acquisition of the main window: the manual command's checks, the automatic
// acquisition (a 40-second timer that fetches each race's two planned snapshots once), quick odds
// of the selected race, and the acquisition time settings.
//
// The decisions are pure functions of the day data, the time and the flags, so they can be
// checked on their own; OddsAcquisition strings them together around a JvLink, a Clock and a
// view. Planned times are the slots' GetTime1 and GetTime2 ("hhmm", fixed when the day was
// loaded), so new time settings take effect with the next load.
//
// A planned minute is due from the moment it comes until it has been fetched: a batch of many
// races, a load or a sleeping machine may keep the timer from looking at that very minute, and
// the snapshot is then taken at the first look after it, late, as long as its race has not
// started. A snapshot whose race has started is reported as missed and never fetched.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/jv_link.h"
#include "acquire/odds_fetch.h"
#include "acquire/series_capture.h"
#include "racing/day_data.h"
#include "shell/clock.h"
#include "shell/error_log.h"
#include "shell/settings_file.h"

namespace torvane {

// Timer1's interval.
inline constexpr int kOddsTimerMilliseconds = 40000;

// Done1 and Done2: the first or second automatic fetch of a slot has been started.
struct DoneFlags {
  std::array<bool, kSlotCount> first{};
  std::array<bool, kSlotCount> second{};
  void Clear() { *this = DoneFlags{}; }
};

struct DueRace {
  int slot;
  int snapshot;          // 1: GetTime1 has come; 2: GetTime2 has come
  std::string race_key;  // RA positions 12-27
  int planned = -1;      // the planned minute, minutes after midnight
  int post = -1;         // the post time (RA 874-877), minutes after midnight; -1: not a time
};

// Minutes after midnight of "hhmm" (blanks around it allowed); nullopt when it is not a time of
// day.
std::optional<int> MinuteOfDay(std::string_view hhmm);

// The snapshots due over the minutes from `from` to `to` (minutes after midnight, both
// included): GetTime1 in the range with Done1 clear, GetTime2 in the range with Done2 clear. In
// order of planned minute, then slot; a slot whose two planned minutes both lie in the range is
// listed twice, first snapshot first.
std::vector<DueRace> DueRaces(const DayData& day, int from, int to, const DoneFlags& done);
// Sets Done1 or Done2 of each due race.
void MarkStarted(DoneFlags& done, std::span<const DueRace> due);

// The fresh card test: false when, in any slot, the RA record's or one of the 18 SE records' data
// category (position 3) is "1" (an early card without the final entries).
bool CardsAreFinal(const DayData& day);

// Whole days from the day of a day entry "yyyy年mm月dd日" (CP932; bytes 1-4, 7-8, 11-12) to
// today's date; nullopt when the entry is not a real date.
std::optional<int> DaysSinceDayEntry(std::string_view day_entry, const JapanTime& today);

// What the main window tells the odds commands about the loaded day.
struct LoadedDayInfo {
  const DayData* day = nullptr;   // null: no day loaded
  std::filesystem::path data_dir;  // the application folder's "Data"
  std::string day_entry;          // the day list's text (CP932); empty when none
  int current_slot = -1;          // the race selected in the race list; -1 when none
};

// The main window's odds controls, as the commands change them. Calls may be ignored.
class OddsCommandView : public OddsFetchView {
 public:
  // AutoOzCheck's tick.
  virtual void AutoCheck(bool /*checked*/) {}
  // Timer1 running (interval kOddsTimerMilliseconds).
  virtual void OddsTimer(bool /*running*/) {}
  // OzGetBtn "ｵｯｽﾞ手動取得" enabled.
  virtual void ManualButtonEnabled(bool /*enabled*/) {}
  // Series polls added announcements to the odds archive (the day files are unchanged, so no
  // reload follows): what shows the archive may show them.
  virtual void SeriesCaptured() {}
};

// The main window's odds commands and the automatic acquisition's state.
//
// A look at the planned minutes covers every minute from the one the automatic acquisition was
// switched on in up to now, so a planned minute that passed during a long batch, a load or
// between two ticks far apart is still fetched, once, right after. A tick while a load runs (the
// gate's loading()) or while one of these fetches runs (AutoBusy) starts no batch; the look
// follows as soon as the load or fetch has ended. A snapshot whose planned minute had passed
// when its batch was made is noted as late (by how many minutes, when its fetch starts) in the
// status label and the error log; one whose race has started by then is not fetched and is
// reported as missed, as an error. Every batch and
// quick-odds fetch ends in a reload of the day through the gate. The gate may hold work of this
// object back, so the two are made and destroyed together (the main window owns both). The
// batches and quick odds go to the odds archive too when a capture is given (odds_capture.h).
//
// With series capture on (and a capture given), a look that finds no snapshot due polls the races
// due for it (series_capture.h) within what the minute's cycle budget has left, into the archive
// only; a snapshot that comes due meanwhile stops the polls and is fetched first. A look that
// polled says "時系列ｵｯｽﾞ: Nﾚｰｽ（M件追加）" in the status label, and one that added announcements
// tells the view (SeriesCaptured). A poll's JV-Link error is reported
// as the batch reports its errors (beep, status label, error-log line), once until a poll
// succeeds again; the archive's write failures as the capture reports them.
class OddsAcquisition {
 public:
  OddsAcquisition(JvLink& link, const Clock& clock, ErrorLog& error_log, DayReloadGate& gate,
                  OddsCommandView& view, std::function<LoadedDayInfo()> loaded_day,
                  OddsCapture* capture = nullptr);
  OddsAcquisition(const OddsAcquisition&) = delete;
  OddsAcquisition& operator=(const OddsAcquisition&) = delete;

  // "ｵｯｽﾞ手動取得": true when the schedule window is to be opened (a day is loaded, it is at most 7
  // days back and not in the future, and its cards are final); otherwise the refusal was shown.
  bool ManualFetchAllowed();

  // AutoOzCheck clicked, `checked` being its new state. Returns the state it is left in (false
  // when a check refused).
  bool SetAutomatic(bool checked);
  bool automatic() const { return automatic_; }

  // Timer1.
  void Tick();

  // "速報ｵｯｽﾞ": nothing unless a day and a race with a race key are selected.
  void QuickOdds();

  const DoneFlags& done() const { return done_; }
  bool busy() const { return busy_; }  // AutoBusy: a batch or a quick-odds fetch runs
  // A tick came while a load or a fetch ran; its look follows when they have ended.
  bool look_pending() const { return look_pending_; }

  // Series capture on or off (the setting Time/SeriesCapture, or autorun --series).
  void SetSeriesCapture(bool on) { series_capture_ = on; }
  bool series_capture() const { return series_capture_; }
  // Series polls made and announcements they added to the archive, since the automatic
  // acquisition was last switched on.
  int series_polls() const { return series_polls_; }
  int series_added() const { return series_added_; }

 private:
  bool RefuseStaleCards(const DayData& day);
  // Fetches what is due now, again and again while batches make more come due.
  void LookAtPlannedMinutes();
  // True, reported as a missed snapshot, once the race has started.
  bool RaceStarted(const DueRace& race);
  // Notes the fetch of a snapshot whose planned minute had passed when its batch was made
  // (look_minute), with how many minutes after that minute it starts.
  void NoteIfLate(const DueRace& race, int look_minute);
  void RunBatch(const LoadedDayInfo& info, const std::vector<DueRace>& races, int look_minute);
  // The series polls due now, within the budget. True when it stopped because a snapshot came
  // due (the caller looks again).
  bool PollSeries(const LoadedDayInfo& info);
  bool SnapshotDue(const DayData& day) const;

  JvLink& link_;
  const Clock& clock_;
  ErrorLog& error_log_;
  DayReloadGate& gate_;
  OddsCommandView& view_;
  std::function<LoadedDayInfo()> loaded_day_;
  OddsCapture* capture_ = nullptr;

  bool automatic_ = false;
  bool busy_ = false;
  bool look_pending_ = false;
  bool look_waiting_ = false;  // the pending look waits for the gate
  int since_minute_ = 0;       // the minute the automatic acquisition was switched on in
  DoneFlags done_;
  std::vector<std::string> fetch_race_keys_;  // FetchRaceKeys

  bool series_capture_ = false;
  std::array<int, kSlotCount> last_fetch_{};  // per slot: the minute of its last snapshot or
                                              // series poll; -1 none since switched on
  CycleBudget budget_;
  bool series_link_failure_reported_ = false;
  int series_polls_ = 0;
  int series_added_ = 0;
};

// The time settings window "データ時刻設定": its four spin edits and the series capture box.
struct TimeSettingsForm {
  int first_hour = 9;       // 9-10
  int first_minute = 40;    // 0-59
  int second_minutes = 20;  // 1-60: the second snapshot, minutes before post
  int results_interval = 15;  // 5-59: minutes between automatic results downloads
  bool series_capture = false;  // every announcement between the snapshots into the archive
};

// Every field limited to its range, as the spin edits hold them.
TimeSettingsForm ClampTimeSettings(TimeSettingsForm form);

// The window filled from Time/First (hour and minute: characters 1-2 and 3-4 of "%4d"),
// Time/Second, Time/AutoRdataGet, each limited to its range, and Time/SeriesCapture (nonzero: on).
TimeSettingsForm ReadTimeSettings(const SettingsFile& settings);

// OK: Time/First = hour × 100 + minute, Time/Second, Time/AutoRdataGet, from the limited form,
// and Time/SeriesCapture 0 or 1. False (error in UTF-8) when a write failed.
bool WriteTimeSettings(SettingsFile& settings, const TimeSettingsForm& form,
                       std::string* error = nullptr);

}  // namespace torvane
