/*
 * AcquisitionCenter connects the main window's acquisition commands to the JV-Link side. It owns
 * the odds acquisition, the results window and a poll timer that drives the odds and results
 * timers. Every cycle that uses the link goes through RunExclusive. That call refuses to start
 * while another cycle or an odds fetch is running, and it brackets each run with the reload gate's
 * LoadStarted and LoadEnded. A results download asked for while the link is busy or a load is
 * running is kept pending, and PollTimers starts it once both are free. The odds and results code
 * report back through this object's view methods: messages, the status label, the check box, the
 * odds timer and the manual button.
 */
#include "app/acquisition_center.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>

#include "app/acquisition_download_window.h"
#include "acquire/service_time_series.h"
#include "app/acquisition_results_window.h"
#include "app/acquisition_schedule_window.h"
#include "app/acquisition_series_import_window.h"
#include "app/acquisition_time_settings_window.h"
#include "app/date_fields.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/app_dir.h"
#include "shell/settings_keys.h"

namespace torvane::app {
namespace {

// Whole seconds of the odds interval, because the poll compares Unix seconds; any part below a
// second is dropped.
constexpr std::int64_t kOddsTimerSeconds = kOddsTimerMilliseconds / 1000;

}  // namespace

AcquisitionCenter::AcquisitionCenter(WindowServices& services, QObject* parent)
    : QObject(parent), services_(services) {
  setObjectName(QString::fromLatin1(kObjectName));
  // The odds acquisition gets this object as its view and a callback rather than a day, so it
  // reads the loaded day fresh each time it asks.
  odds_ = std::make_unique<OddsAcquisition>(services_.link, services_.clock,
                                            services_.controller.startup().error_log,
                                            services_.reload_gate, *this,
                                            [this] { return LoadedDay(); },
                                            services_.odds_capture);
  // The series capture setting is applied at start-up here, and again after the time settings
  // window closes.
  odds_->SetSeriesCapture(Read(services_.controller.startup().settings, kTimeSeriesCapture));
  // The results window lives from start-up to exit, hidden until "表示".
  results_window_ =
      new ResultsWindow(services_.controller.startup().settings, &services_.window);
  // The results window is parented to the main window and can be destroyed before this connection
  // goes away; the QPointer then reads null and the refresh is skipped.
  QPointer<ResultsWindow> results = results_window_;
  connect(&services_.controller, &RaceDayController::modelChanged, this, [this, results] {
    if (results) results->Refresh(services_.controller.model());
  });
  // Filled once at start-up so the window matches the model before the first modelChanged signal.
  results_window_->Refresh(services_.controller.model());
  // Lets eventFilter see the main window's Close event.
  services_.window.installEventFilter(this);

  // The poll runs the timers from a queued call, so that a long batch started by one poll does
  // not keep the next polls (and the ticks they hold back) from arriving.
  poll_.setInterval(kPollMilliseconds);
  connect(&poll_, &QTimer::timeout, this, [this] {
    QMetaObject::invokeMethod(this, &AcquisitionCenter::PollTimers, Qt::QueuedConnection);
  });
  poll_.start();
}

// odds_ is released here; the results window belongs to its Qt parent, the main window.
AcquisitionCenter::~AcquisitionCenter() = default;

// day and day_entry are set only when a day is loaded; current_slot may be negative when no race
// is selected, which RunResults checks for.
LoadedDayInfo AcquisitionCenter::LoadedDay() const {
  const RaceDayController& controller = services_.controller;
  LoadedDayInfo info;
  if (controller.day_loaded()) {
    info.day = &controller.day();
    info.day_entry = controller.day_entry();
  }
  info.data_dir = DataDir(services_.controller.startup().app_dir);
  info.current_slot = services_.window.SelectedRace();
  return info;
}

std::int64_t AcquisitionCenter::NowSeconds() const {
  return ToUnixSeconds(services_.clock.Now());
}

// Busy means either a cycle running under RunExclusive or the odds object's own fetch.
bool AcquisitionCenter::link_busy() const { return cycle_running_ || odds_->busy(); }

// Returns false without calling cycle when the link is busy, and true once cycle has returned.
// While it runs, link_busy is true, so commands that come in through processed events are refused
// or kept pending.
bool AcquisitionCenter::RunExclusive(const std::function<void()>& cycle) {
  if (link_busy()) return false;
  DayReloadGate& gate = services_.reload_gate;
  gate.LoadStarted();
  // Also when left by an exception: the link is free again, then the gate opens and runs what it
  // held back meanwhile (ticks, reloads).
  struct End {
    bool& running;
    DayReloadGate& gate;
    ~End() {
      running = false;
      gate.LoadEnded();
    }
  } end{cycle_running_, gate};
  cycle_running_ = true;
  cycle();
  return true;
}

bool AcquisitionCenter::eventFilter(QObject* watched, QEvent* event) {
  // The main window closing closes the results window, which keeps its position.
  if (watched == &services_.window && event->type() == QEvent::Close && results_window_ &&
      results_window_->isVisible())
    results_window_->close();
  // The event is always passed on, so the main window still closes.
  return QObject::eventFilter(watched, event);
}

// ---- Commands ----

void AcquisitionCenter::OpenDownloadWindow() {
  if (link_busy()) {
    QApplication::beep();
    return;
  }
  StartupState& startup = services_.controller.startup();
  DownloadWindow window(services_.link, startup.settings, services_.clock,
                        DataDir(startup.app_dir),
                        [this](const std::function<void()>& run) { return RunExclusive(run); },
                        &services_.window);
  window.exec();
  // The days the run filed show in the day list.
  services_.window.RefillDayList();
}

void AcquisitionCenter::OpenOddsSchedule() {
  if (odds_->automatic() || link_busy()) return;  // the button is disabled meanwhile
  if (!odds_->ManualFetchAllowed()) return;
  const RaceDayController& controller = services_.controller;
  const OddsTargetDay target = OddsTargetOf(
      controller.day(), DataDir(services_.controller.startup().app_dir), services_.odds_capture);
  {
    OddsScheduleWindow window(
        services_.link, controller.day(), target, FromCp932(controller.day_entry()),
        [this](const std::function<void()>& fetch) { return RunExclusive(fetch); },
        [this] { services_.window.Run(Tr("ｽｹｼﾞｭｰﾙ印刷")); }, &services_.window);
    window.setObjectName(QStringLiteral("TOddsSchejForm"));
    window.exec();
  }
  // The new snapshots show at once.
  services_.reload_gate.RequestReload();
}

void AcquisitionCenter::AutoCheckClicked() {
  QCheckBox* box = services_.window.AutoCheck();
  // With no check box found, the click toggles the current automatic state.
  const bool wanted = box ? box->isChecked() : !odds_->automatic();
  odds_->SetAutomatic(wanted);
}

void AcquisitionCenter::QuickOdds() {
  if (cycle_running_) return;  // one JV-Link cycle at a time (the odds' own busy flag aside)
  odds_->QuickOdds();
}

void AcquisitionCenter::OpenTimeSettings() {
  TimeSettingsWindow window(services_.controller.startup().settings, &services_.window);
  window.exec();
  // The series capture box applies at once.
  odds_->SetSeriesCapture(Read(services_.controller.startup().settings, kTimeSeriesCapture));
}

void AcquisitionCenter::ImportServiceSeries() {
  if (link_busy()) {
    QApplication::beep();
    return;
  }
  RaceDayController& controller = services_.controller;
  const JapanTime now = services_.clock.Now();
  // Defaults to today by the clock; it is replaced by the loaded day's date only when that date
  // parses to a valid one.
  QDate day(now.year, now.month, now.day);
  if (controller.day_loaded()) {
    const std::string& entry = controller.day_entry();  // "yyyy年mm月dd日"
    const int date = DateOfDayEntry(entry);
    const QDate loaded = DateOfNumber(date);
    if (date > 0 && loaded.isValid()) day = loaded;
  }
  int from = 0, to = 0;
  {
    SeriesImportWindow window(day, &services_.window);
    // Cancelling the dialog ends the command with nothing imported.
    if (window.exec() != QDialog::Accepted) return;
    from = window.From();
    to = window.To();
  }
  OddsCapture* capture = services_.odds_capture;
  if (!capture || !capture->active()) {
    services_.window.ShowMessage(
        Tr("ｵｯｽﾞ履歴（odds.sqlite）に書き込めないため、時系列ｵｯｽﾞを取り込めません。"));
    return;
  }
  StartupState& startup = controller.startup();
  const std::filesystem::path data_dir = DataDir(startup.app_dir);
  const std::vector<std::string> days = StoredDaysBetween(data_dir, from, to);
  if (days.empty()) {
    services_.window.ShowMessage(Tr("指定の期間のﾃﾞｰﾀがありません。"));
    return;
  }
  QStringList lines;
  std::vector<std::string> errors;
  // The wait cursor is restored by the guard, even when an import throws. Each stored day reports
  // its progress through StatusLabel and ProcessMessages so the window keeps repainting.
  RunExclusive([&] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
      ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    for (const std::string& entry : days) {
      const DaySeriesImport imported = ImportDaySeries(
          services_.link, data_dir, entry, *capture, [&](std::string_view key) {
            StatusLabel(std::string(CP932("時系列ｵｯｽﾞ取込中: ")) + entry + " " +
                        TrackAndRace(key) + "R");
            ProcessMessages();
          });
      // entry is CP932 text, so the whole summary line is built in CP932 and converted once.
      lines << FromCp932(entry + Format(std::string(CP932(": %dﾚｰｽ %d件（追加 %d、重複 %d）")).c_str(),
                                        imported.races, imported.records, imported.added,
                                        imported.duplicates));
      for (const std::string& error : imported.errors) {
        startup.error_log.AddError(services_.clock, error);
        errors.push_back(error);
      }
    }
    StatusLabel("");
  });
  QString text = lines.join(QStringLiteral("\n"));
  if (!errors.empty()) {
    QApplication::beep();
    text += QStringLiteral("\n\n") + Tr("ｴﾗｰ ") + QString::number(errors.size()) + Tr("件（ｴﾗｰﾛｸﾞを参照）:");
    // Only the first five errors are listed; the count before them gives the total, and all errors
    // are in the error log.
    for (size_t i = 0; i < errors.size() && i < 5; ++i)
      text += QStringLiteral("\n") + FromCp932(errors[i]);
  }
  QMessageBox::information(&services_.window, Tr("時系列ｵｯｽﾞを履歴へ取込"), text);
}

void AcquisitionCenter::DownloadResults() { RunResults(false); }

void AcquisitionCenter::ShowResultsWindow() {
  // Refreshed before showing, so a hidden window shows the current model.
  results_window_->Refresh(services_.controller.model());
  results_window_->ShowAtStoredPosition();
}

// ---- Results download ----

void AcquisitionCenter::RunResults(bool automatic) {
  if (link_busy() || services_.reload_gate.loading()) {
    // Kept for when the link is free; a click of "取得" meanwhile makes it a manual one.
    results_pending_automatic_ = results_pending_ ? results_pending_automatic_ && automatic
                                                  : automatic;
    // Requests made while the link is busy collapse into one pending run. For example, an
    // automatic tick followed by a manual click gives true && false, so the pending run is a
    // manual one.
    results_pending_ = true;
    return;
  }
  RaceDayController& controller = services_.controller;
  const int slot = services_.window.SelectedRace();
  // Without a loaded day or a selected race, the request is dropped rather than kept pending.
  if (!controller.day_loaded() || slot < 0) return;
  const std::optional<DayFilePaths> files =
      DayFiles(DataDir(controller.startup().app_dir), controller.day_entry());
  if (!files) return;
  ResultsDownloadRequest request;
  // The payoff import writes the loaded day's results and payoffs in place.
  request.day = &controller.mutable_day();
  // request points at the local files; this is sound because RunExclusive runs the download before
  // returning.
  request.day_files = &*files;
  request.current_slot = slot;
  request.automatic = automatic;
  ++results_downloads_;
  RunExclusive([&] {
    const ResultsDownloadOutcome outcome = RunResultsDownload(
        services_.link, request, controller.startup().error_log, services_.clock, *this);
    // Only the first file error is shown on the status label.
    if (!outcome.file_errors.empty()) {
      status_text_ = QString::fromStdString(outcome.file_errors.front());
      services_.window.SetStatusLabel(status_text_);
    }
  });
}

// ---- Timers ----

void AcquisitionCenter::PollTimers() {
  // The timers run first; a pending results run starts only if the link is still free after their
  // ticks.
  PollOddsTimer();
  PollResultsTimer();
  if (results_pending_ && !link_busy() && !services_.reload_gate.loading()) {
    results_pending_ = false;
    RunResults(results_pending_automatic_);
  }
}

void AcquisitionCenter::PollOddsTimer() {
  if (!odds_timer_running_) return;
  const std::int64_t now = NowSeconds();
  if (now - odds_last_tick_ < kOddsTimerSeconds) return;
  // One tick for however many intervals passed; the rhythm stays on the planned times.
  odds_last_tick_ += (now - odds_last_tick_) / kOddsTimerSeconds * kOddsTimerSeconds;
  odds_->Tick();
}

void AcquisitionCenter::PollResultsTimer() {
  // A tick during a load is held back: the timer is looked at again once the load has ended.
  if (services_.reload_gate.loading()) return;
  const RaceDayController& controller = services_.controller;
  const JapanTime now = services_.clock.Now();
  if (!controller.day_loaded() || controller.day_entry() != FormatDayEntry(now)) {
    results_day_.clear();  // runs only while today's day is loaded
    return;
  }
  const std::int64_t interval =
      std::int64_t{std::max(1, controller.day().AutoRdataGetMinutes)} * 60;
  const std::int64_t now_seconds = ToUnixSeconds(now);
  if (results_day_ != controller.day_entry() || results_interval_ != interval) {
    // Another day (or a new interval) was loaded: the timer starts afresh. A reload of the same
    // day keeps its rhythm.
    results_day_ = controller.day_entry();
    results_interval_ = interval;
    // The first tick comes one full interval after the timer starts.
    results_next_ = now_seconds + interval;
    return;
  }
  if (now_seconds < results_next_) return;
  // Missed intervals give one tick. Example with interval 300, next 1000 and now 1650: (650 / 300
  // + 1) × 300 = 900, so the next tick is due at 1900.
  results_next_ += ((now_seconds - results_next_) / interval + 1) * interval;
  ResultsTick();
}

void AcquisitionCenter::ResultsTick() {
  // The day and the current time decide whether an automatic download is due; otherwise the tick
  // does nothing.
  if (!AutomaticResultsDue(services_.controller.day(), services_.clock.Now())) return;
  RunResults(true);
}

// ---- Views ----

void AcquisitionCenter::Beep() { QApplication::beep(); }

void AcquisitionCenter::Message(std::string_view text) {
  // Uses the main window's title as the caption; the text is converted from CP932.
  QMessageBox::information(&services_.window, services_.window.windowTitle(), FromCp932(text));
}

void AcquisitionCenter::StatusLabel(std::string_view text) {
  // The text is kept in status_text_ as well as shown.
  status_text_ = FromCp932(text);
  services_.window.SetStatusLabel(status_text_);
}

// Lets the window repaint and handle input during long cycles; clicks that arrive meanwhile meet
// link_busy.
void AcquisitionCenter::ProcessMessages() { QApplication::processEvents(); }

void AcquisitionCenter::AutoCheck(bool checked) {
  if (QCheckBox* box = services_.window.AutoCheck()) box->setChecked(checked);
}

void AcquisitionCenter::OddsTimer(bool running) {
  odds_timer_running_ = running;
  // Reset on stop as well as start, so a restarted timer waits one full interval.
  odds_last_tick_ = NowSeconds();  // the first tick comes one interval from now
}

void AcquisitionCenter::ManualButtonEnabled(bool enabled) {
  if (QAbstractButton* button = ManualButton()) button->setEnabled(enabled);
}

QAbstractButton* AcquisitionCenter::ManualButton() const {
  // Found by its caption each time; returns null when no button carries that text, and the enable
  // request is then ignored.
  for (QAbstractButton* button : services_.window.findChildren<QAbstractButton*>())
    if (button->text() == Tr("ｵｯｽﾞ手動取得")) return button;
  return nullptr;
}

void AcquisitionCenter::ReselectRace() {
  const int race = services_.controller.current_race();
  // A negative current race leaves the selection unchanged.
  if (race >= 0) services_.window.SelectRace(race);
}

}  // namespace torvane::app
