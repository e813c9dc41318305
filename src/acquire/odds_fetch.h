// Fetching real-time odds: one race's O1-O5 records (JVRTOpen "0B30" with the race key) into the
// odds day files, as the schedule window's "ｵｯｽﾞを今すぐ取得", the main window's batch of planned
// fetches and its quick odds ("速報ｵｯｽﾞ") do it, and the reload of the day that follows.
//
// Headless: beeps, message boxes, the status label DLlabel, the schedule window's progress and
// the letting-run of pending window messages are a view interface. Errors are reported in one of
// two ways: the schedule window shows a message box ("JVRTOpenエラー:" ...); the main window puts
// the text into DLlabel and adds an error-log line, because its fetches may run unattended. An
// odds file that could not be read or written is reported the same way, once per command (the
// first such file), after its races.
//
// Every record a race's cycle read also goes to the odds archive when the target day carries a
// capture (odds_capture.h), one batch per cycle, with the fetch's source: RunOddsBatch automatic,
// FetchCheckedRaces manual, FetchQuickOdds quick odds. A write failure of the archive is reported
// once, in the fetch's way (the error-log line by the capture), and never stops the fetch.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/day_file_store.h"
#include "acquire/jv_link.h"
#include "acquire/odds_capture.h"
#include "racing/day_data.h"
#include "shell/clock.h"
#include "shell/error_log.h"

namespace torvane {

// The data spec of a race's real-time odds (O1-O6 of every bet type).
inline constexpr std::string_view kOddsSpec = "0B30";

// Track and race of a race key, "<track name><race number>" (CP932): characters 9-10 and 15-16.
std::string TrackAndRace(std::string_view race_key);

// What a window shows of an odds fetch. Texts are CP932. Every call may be ignored.
class OddsFetchView {
 public:
  virtual ~OddsFetchView() = default;
  virtual void Beep() {}
  // A modal information box with an OK button (schedule window).
  virtual void Message(std::string_view /*text*/) {}
  // The main window's status label DLlabel.
  virtual void StatusLabel(std::string_view /*text*/) {}
  // The schedule window's ProgressLabel and ProgressBar1.
  virtual void ProgressLabel(std::string_view /*text*/) {}
  virtual void ProgressBar(int /*position*/, int /*maximum*/) {}
  virtual void BusyCursor(bool /*busy*/) {}
  // Pending window messages run (timer ticks included).
  virtual void ProcessMessages() {}
};

// How errors of a fetch are reported.
enum class OddsReporting {
  MessageBox,   // schedule window: beep, message "<operation>エラー:" + result text
  StatusLabel,  // main window: DLlabel = the text (after a beep), and an error-log line
};

// What one JVRTOpen-read-close cycle (or a series of them) did.
struct OddsFetchOutcome {
  int open_result = 0;                   // the last JVRTOpen's result
  int read_result = 0;                   // 0, or the last JVRead error that stopped reading
  std::vector<int> close_results;        // every JVClose, in order
  std::vector<std::string> file_errors;  // odds files or the error log not written (UTF-8)
  int races = 0;                         // races whose odds were asked for
};

// The day whose odds files receive the records: its data folder and race cards by slot
// (SlotRaceCards of the loaded day), and the capture into the odds archive (null: none).
struct OddsTargetDay {
  std::filesystem::path data_dir;
  std::vector<std::string> slot_race_cards;
  OddsCapture* capture = nullptr;
};
OddsTargetDay OddsTargetOf(const DayData& day, std::filesystem::path data_dir,
                           OddsCapture* capture = nullptr);

// The race key of slot s: RA positions 12-27 (16 characters; blanks when the slot is empty).
std::string SlotRaceKey(const DayData& day, int s);

// The schedule window's grid "指定ｵｯｽﾞ取得時刻": one row per loaded race (CP932 cells).
struct OddsScheduleRow {
  std::string race;             // "レース": track, meeting "回", day "日", race "R"
  std::string post_time;        // "発走時刻": hh:mm of RA 874-877
  std::string first_planned;    // "1回目時刻": GetTime1 as hh:mm, empty when blank
  std::string first_acquired;   // "取得済時刻": the first O1 snapshot's announcement hh:mm
  std::string second_planned;   // "2回目時刻": GetTime2
  std::string second_acquired;  // "取得済時刻": the second O1 snapshot's announcement
};
// Header texts of the six columns (CP932).
std::array<std::string, 6> OddsScheduleHeaders();
// Rows of slots 0 .. race_count - 1 (race_count: the loaded races, LoadedSlotCount).
std::vector<OddsScheduleRow> OddsScheduleRows(const DayData& day, int race_count);

// "ｵｯｽﾞを今すぐ取得" of the schedule window: every checked race (checked[i] for slot i, in slot
// order; at most 36 items) fetched with message-box reporting, with the window's progress, then
// "データ作成が完了しました。". With nothing checked only "オッズ取得するレースをチェックしてください。"
// is shown and nothing is fetched. The window's closing reloads the day (the caller's part).
OddsFetchOutcome FetchCheckedRaces(JvLink& link, const OddsTargetDay& day,
                                   std::span<const bool> checked, OddsFetchView& view);

// The batch of the automatic acquisition ("ｵｯｽﾞ取得（自動）"): each race key in order, with
// DLlabel "<track><race>R ｵｯｽﾞ取得中" and main-window reporting; JVClose twice per race (after the
// cycle and once more after the label is cleared). The reload that follows is the caller's. When
// something throws, DLlabel is cleared and the link closed before the exception goes on.
// still_to_fetch, when given, is asked just before race i is fetched; false leaves it out.
OddsFetchOutcome RunOddsBatch(JvLink& link, const OddsTargetDay& day,
                              std::span<const std::string> race_keys, ErrorLog& error_log,
                              const Clock& clock, OddsFetchView& view,
                              const std::function<bool(size_t i)>& still_to_fetch = {});

// "速報ｵｯｽﾞ" of one race (the selected one): DLlabel "<track><race>オッズ取得中", the fetch with
// main-window reporting (an open error reads "<track><race>R:ｵｯｽﾞ取得エラー：" + result text),
// DLlabel cleared, JVClose once more. The reload that follows is the caller's.
OddsFetchOutcome FetchQuickOdds(JvLink& link, const OddsTargetDay& day, std::string_view race_key,
                                ErrorLog& error_log, const Clock& clock, OddsFetchView& view);

// The reload of the loaded day after odds were stored, held back while a load runs.
//
// A load lets pending window messages run, so a timer tick can arrive inside it; a load must not
// start again while it runs. Whoever loads a day outside this gate brackets the load with
// LoadStarted and LoadEnded; the reloads run by the gate are bracketed by the gate itself. Work
// that must not run inside a load (a timer-driven batch, which ends in a reload) is handed to
// WhenIdle: it runs at once, or when the running load has ended, in the order it was handed in.
class DayReloadGate {
 public:
  explicit DayReloadGate(std::function<void()> reload);
  DayReloadGate(const DayReloadGate&) = delete;
  DayReloadGate& operator=(const DayReloadGate&) = delete;

  void LoadStarted();
  // When the outermost load ends: the held-back work runs, then a reload asked for during the
  // load (once, however often it was asked for).
  void LoadEnded();
  bool loading() const { return loads_ > 0; }

  // Reloads the day now, or once when the running load has ended.
  void RequestReload();
  void WhenIdle(std::function<void()> task);

  bool reload_pending() const { return reload_pending_; }

 private:
  void RunHeldBack();

  std::function<void()> reload_;
  int loads_ = 0;
  bool reload_pending_ = false;
  std::vector<std::function<void()>> held_back_;
};

}  // namespace torvane
