// The main window's acquisition state: the automatic odds acquisition with Timer1, the automatic
// results download with Timer4, quick odds, the results window, and the one-cycle rule of
// JV-Link.
//
// Both timers run on the program's clock: one real timer polls it (every 200 ms) and a timer
// ticks whenever its interval of program time has passed since its last planned tick, so a fast
// virtual clock gets its ticks at its own pace; a tick that comes late is delivered once and the
// timer keeps its rhythm. Timer4 keeps its rhythm across reloads of the same day.
//
// One JV-Link cycle at a time: the odds batch and quick odds (OddsAcquisition's AutoBusy), the
// results download, the stored-data download and the schedule window's fetch never overlap. The
// last three are bracketed by the reload gate like a load, so an odds tick arriving meanwhile is
// held back by the gate and looked at afterwards; a results tick arriving while the link is busy
// is kept and run once the link is free.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "acquire/odds_timing.h"
#include "acquire/results_download.h"
#include "app/window_commands.h"

class QAbstractButton;

namespace torvane::app {

class ResultsWindow;

class AcquisitionCenter final : public QObject,
                                public OddsCommandView,
                                public ResultsDownloadView {
  Q_OBJECT

 public:
  // Object name under the main window (tests find the centre with it).
  static constexpr const char* kObjectName = "AcquisitionCenter";
  static constexpr int kPollMilliseconds = 200;

  // parent: the main window, whose services are `services`.
  AcquisitionCenter(WindowServices& services, QObject* parent);
  ~AcquisitionCenter() override;

  // The commands.
  void OpenDownloadWindow();  // "JVデータ取得"
  void OpenOddsSchedule();    // "ｵｯｽﾞ手動取得"
  void AutoCheckClicked();    // "ｵｯｽﾞ自動取得": the box's new state
  void QuickOdds();           // "速報ｵｯｽﾞ"
  void OpenTimeSettings();    // "ﾃﾞｰﾀ取得時刻設定"
  void DownloadResults();     // "結果情報 取得"
  void ShowResultsWindow();   // "結果情報 表示"
  // "時系列ｵｯｽﾞを履歴へ取込": the range window, then the service's odds time series of every race
  // of the stored days in the range into the odds archive, the race in the status label, and a
  // message with the counts of each day and the errors (also in the error log).
  void ImportServiceSeries();

  // Looks at the program's clock: Timer1 and Timer4 tick when due, a kept results download runs
  // when the link is free. The poll timer calls it; tests may call it after moving the clock.
  void PollTimers();

  // Runs `cycle` unless another JV-Link cycle runs (then false, nothing done), bracketed by the
  // reload gate.
  bool RunExclusive(const std::function<void()>& cycle);
  // A JV-Link cycle runs (odds batch, quick odds, results, stored data, schedule fetch).
  bool link_busy() const;

  OddsAcquisition& odds() { return *odds_; }
  ResultsWindow* results_window() const { return results_window_; }
  bool odds_timer_running() const { return odds_timer_running_; }
  bool results_timer_running() const { return !results_day_.empty(); }
  int results_downloads() const { return results_downloads_; }  // started, since creation
  // The last text the commands put into DLlabel.
  const QString& status_text() const { return status_text_; }

  // OddsCommandView
  void Beep() override;
  void Message(std::string_view text) override;
  void StatusLabel(std::string_view text) override;
  void ProcessMessages() override;
  void AutoCheck(bool checked) override;
  void OddsTimer(bool running) override;
  void ManualButtonEnabled(bool enabled) override;
  // The selected race shown again, so that the page of the odds' movement shows what series
  // capture added.
  void SeriesCaptured() override { ReselectRace(); }
  // ResultsDownloadView: ProcessMessages, StatusLabel and Beep as above.
  void ReselectRace() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LoadedDayInfo LoadedDay() const;
  std::int64_t NowSeconds() const;
  void PollOddsTimer();
  void PollResultsTimer();
  void ResultsTick();
  // The results download; automatic: started by Timer4 (silent).
  void RunResults(bool automatic);
  QAbstractButton* ManualButton() const;

  WindowServices& services_;
  std::unique_ptr<OddsAcquisition> odds_;
  ResultsWindow* results_window_ = nullptr;
  QTimer poll_;
  bool cycle_running_ = false;  // results, stored data or schedule fetch

  // Timer1.
  bool odds_timer_running_ = false;
  std::int64_t odds_last_tick_ = 0;  // planned time of the last tick (Unix seconds)

  // Timer4: the day it runs for (empty: stopped), its interval and next planned tick.
  std::string results_day_;
  std::int64_t results_interval_ = 0;
  std::int64_t results_next_ = 0;
  // A results download asked for while the link was busy (and whether by the timer).
  bool results_pending_ = false;
  bool results_pending_automatic_ = true;
  int results_downloads_ = 0;
  QString status_text_;
};

}  // namespace torvane::app
