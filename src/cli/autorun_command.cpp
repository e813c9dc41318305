// `autorun`: the main window left running on race day with "ｵｯｽﾞ自動取得" checked: the odds timer
// (every 40 s: the races whose planned first or second snapshot minute has come) and the
// automatic results timer (every AutoRdataGet minutes while today's day is loaded), run on the
// program's clock until a given time, each fetch logged with the clock's time. Every odds fetch
// also goes to the odds archive; a failure to write it is logged and counted as a fetch error is.
// With --series (or the setting Time/SeriesCapture) the races between their snapshots are polled
// too, into the archive only (acquire/series_capture.h): a line per look that polled and a total
// at the end.
//
// On a virtual clock the run does not sleep: the clock is moved on to each tick, and runs at its
// speed while the work of a tick is done. On the system clock it sleeps until each tick is due.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquire/odds_fetch.h"
#include "acquire/odds_timing.h"
#include "acquire/results_download.h"
#include "cli/acquisition_commands.h"
#include "cli/acquisition_support.h"
#include "cli/command_support.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/error_log.h"
#include "shell/settings_keys.h"
#include "shell/timer_schedule.h"

namespace torvane::cli {
namespace {

// "hh:mm", 00:00 to 23:59.
std::optional<std::pair<int, int>> ParseHourMinute(const std::string& text) {
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  for (int i : {0, 1, 3, 4})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const int hour = (text[0] - '0') * 10 + (text[1] - '0');
  const int minute = (text[3] - '0') * 10 + (text[4] - '0');
  if (hour > 23 || minute > 59) return std::nullopt;
  return std::pair{hour, minute};
}

// Lines on a terminal, each led by the clock's time. Errors (a beep followed by DLlabel's text,
// which also went to the error log) are counted.
class RunLog {
 public:
  explicit RunLog(const Clock& clock) : clock_(clock) {}
  void Line(std::string_view cp932) {
    PrintUtf8Line(stdout, Stamp() + std::string(cp932));
    std::fflush(stdout);
  }
  void Error(std::string_view cp932) {
    ++errors_;
    Line(cp932);
  }
  void CountError() { ++errors_; }
  int errors() const { return errors_; }

 private:
  std::string Stamp() const { return FormatTimeOfDay(clock_.Now()) + " "; }
  const Clock& clock_;
  int errors_ = 0;
};

// The main window's odds controls: DLlabel and message boxes into the log, Timer1 onto the
// schedule.
class AutorunOddsView final : public OddsCommandView {
 public:
  AutorunOddsView(RunLog& log, TimerSchedule& schedule, int odds_timer)
      : log_(log), schedule_(schedule), odds_timer_(odds_timer) {}
  void Beep() override { error_next_ = true; }
  void Message(std::string_view text) override {
    error_next_ = false;
    refusal_ = text;
  }
  void StatusLabel(std::string_view text) override {
    const bool error = std::exchange(error_next_, false);
    if (text.empty()) return;
    error ? log_.Error(text) : log_.Line(text);
  }
  void OddsTimer(bool running) override {
    running ? schedule_.Start(odds_timer_) : schedule_.Stop(odds_timer_);
  }
  const std::string& refusal() const { return refusal_; }

 private:
  RunLog& log_;
  TimerSchedule& schedule_;
  int odds_timer_;
  bool error_next_ = false;
  std::string refusal_;
};

// DLlabel of the automatic results download (silent: no beeps). Whether a text reported an
// error is told by the outcome: no results out yet (JVRTOpen -1) is none.
class AutorunResultsView final : public ResultsDownloadView {
 public:
  explicit AutorunResultsView(RunLog& log) : log_(log) {}
  void StatusLabel(std::string_view text) override {
    if (!text.empty()) log_.Line(text);
  }

 private:
  RunLog& log_;
};

bool Failed(const ResultsDownloadOutcome& outcome) {
  if (outcome.open_result != jv::kOk && outcome.open_result != jv::kNoData) return true;
  if (outcome.read_result != jv::kOk && outcome.read_result != jv::kReadEnd) return true;
  for (int rc : outcome.close_results)
    if (rc != jv::kOk) return true;
  return !outcome.file_errors.empty();
}

// "1回目ｵｯｽﾞ a/n、2回目ｵｯｽﾞ b/n、払戻 c/n" over the n loaded races.
std::string AcquiredSummary(const DayData& day) {
  const int races = day.LoadedSlotCount;
  int first = 0, second = 0, payoffs = 0;
  for (const OddsScheduleRow& row : OddsScheduleRows(day, races)) {
    first += !row.first_acquired.empty();
    second += !row.second_acquired.empty();
  }
  for (int s = 0; s < races && s < kSlotCount; ++s) payoffs += day.Analysis[s].HaraiLoaded;
  return Format(std::string(CP932("1回目ｵｯｽﾞ %d/%d、2回目ｵｯｽﾞ %d/%d、払戻 %d/%d")).c_str(), first,
                races, second, races, payoffs, races);
}

void RunAutorun(const CLI::App& app, const AcquisitionOptions& acquisition,
                const std::string& day_text, const std::string& until_text, bool series) {
  const std::optional<std::pair<int, int>> until_hm = ParseHourMinute(until_text);
  if (!until_hm)
    throw CliError{
        Utf8ToCp932Lossy("--until の時刻が正しくありません（hh:mm）: " + until_text)};

  const std::filesystem::path app_dir = AppDirOf(app);
  ServiceConnection service(app, acquisition, app_dir);
  const Clock& clock = service.clock();
  JapanTime until = clock.Now();
  until.hour = until_hm->first;
  until.minute = until_hm->second;
  until.second = 0;
  if (ToUnixSeconds(until) <= ToUnixSeconds(clock.Now()))
    throw CliError{Utf8ToCp932Lossy("--until " + until_text + " は現在時刻 " +
                                    FormatTimeOfDay(clock.Now()) + " より後にしてください。")};

  // Without --day, today's entry on the program's clock: a scheduled task can run the same
  // command every race day.
  const std::string day_utf8 =
      day_text.empty() ? Cp932ToUtf8Lossy(FormatDayEntry(clock.Now())) : day_text;
  DaySession session(app_dir, clock);
  session.Load(day_utf8);
  const std::optional<DayFilePaths> files = DayFiles(session.data_dir(), session.day_entry());
  if (!files) throw CliError{std::string(CP932("日付の指定が正しくありません。"))};

  // The program's start: the error log keeps its last lines and notes the start.
  ErrorLog error_log(app_dir);
  error_log.StartUp(clock);

  CommandOddsCapture capture(app_dir, clock, error_log);

  RunLog log(clock);
  TimerSchedule schedule(clock);
  OddsAcquisition* acquisition_ptr = nullptr;
  const int odds_timer = schedule.Add(kOddsTimerMilliseconds / 1000, [&] {
    if (acquisition_ptr) acquisition_ptr->Tick();
  });
  // Timer4 keeps its rhythm over the reloads of the same day that follow every batch (a reload
  // restarting it would keep it from ever firing while races are fetched every few minutes).
  const int results_timer = schedule.Add(session.day().AutoRdataGetMinutes * 60, [&] {
    if (!AutomaticResultsDue(session.day(), clock.Now())) return;
    ResultsDownloadRequest request;
    request.day = &session.day();
    request.day_files = &*files;
    request.current_slot = 0;
    request.automatic = true;
    AutorunResultsView view(log);
    const ResultsDownloadOutcome outcome =
        RunResultsDownload(service.link(), request, error_log, clock, view);
    for (const std::string& error : outcome.file_errors) log.Line(Utf8ToCp932Lossy(error));
    if (Failed(outcome)) log.CountError();
    log.Line(AcquiredSummary(session.day()));
  });
  if (session.results_timer()) schedule.Start(results_timer);

  DayReloadGate gate([&] {
    gate.LoadStarted();
    try {
      session.Load(day_utf8);
    } catch (const CliError& error) {
      log.Error(error.message_cp932);
    }
    gate.LoadEnded();
    log.Line(AcquiredSummary(session.day()));
  });
  AutorunOddsView view(log, schedule, odds_timer);
  OddsAcquisition odds(service.link(), clock, error_log, gate, view, [&] {
    LoadedDayInfo info;
    info.day = &session.day();
    info.data_dir = session.data_dir();
    info.day_entry = session.day_entry();
    info.current_slot = 0;
    return info;
  }, capture.get());
  acquisition_ptr = &odds;
  odds.SetSeriesCapture(series || Read(session.settings(), kTimeSeriesCapture));
  if (!odds.SetAutomatic(true)) throw CliError{view.refusal()};

  log.Line(std::string(CP932("ｵｯｽﾞ自動取得 開始（")) + session.day_entry() + std::string(CP932("）: ")) +
           AcquiredSummary(session.day()));
  VirtualClock* virtual_clock = service.virtual_clock();
  schedule.RunUntil(until, [&](const JapanTime& t) {
    if (virtual_clock) {
      virtual_clock->SkipTo(t);
      return;
    }
    // Slept on the steady clock: a system clock set back meanwhile delays no tick.
    const std::int64_t seconds = ToUnixSeconds(t) - ToUnixSeconds(clock.Now());
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
  });
  if (odds.series_capture())
    log.Line(Format(std::string(CP932("時系列ｵｯｽﾞ 合計: %dﾚｰｽ（%d件追加）")).c_str(),
                    odds.series_polls(), odds.series_added()));
  log.Line(std::string(CP932("ｵｯｽﾞ自動取得 終了: ")) + AcquiredSummary(session.day()));
  if (log.errors() > 0)
    throw CliError{Utf8ToCp932Lossy(std::to_string(log.errors()) +
                                    " 件の取得エラーがありました（エラーログを参照）。")};
}

}  // namespace

void RegisterAutorunCommand(CLI::App& app) {
  struct Options {
    AcquisitionOptions acquisition;
    std::string day;
    std::string until;
    bool series = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "autorun",
      "run the automatic odds and results acquisition of today's day until a time of day");
  AddAcquisitionOptions(*command, options->acquisition);
  command->add_option("--day", options->day,
                      "day entry of today, e.g. 2026年06月06日 (default: today's, on the clock)");
  command->add_option("--until", options->until, "time of day to stop at, hh:mm")->required();
  command->add_flag("--series", options->series,
                    "also poll the races between their snapshots into the odds archive "
                    "(series capture, for this run)");
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      RunAutorun(app, options->acquisition, options->day, options->until, options->series);
    });
  });
}

}  // namespace torvane::cli
