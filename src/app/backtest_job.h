// One run of the backtest (backtest/backtest.h), or of its sweep over the second snapshot's
// minutes before post, on a thread of its own, so that the window stays responsive: progress after
// every day, a cancel that stops the run after the day in hand, and the result handed back on the
// window's thread when the run has ended.
//
// The run gets copies of everything it reads (the options, the signal-horse list, a clock standing
// at the moment of the start), so nothing the window changes meanwhile is shared with it. The job
// waits for its thread when destroyed (a cancelled run ends after the day in hand).
#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "backtest/backtest.h"
#include "shell/clock.h"
#include "shell/signal_horse_list.h"

namespace torvane::app {

class BacktestJob final : public QObject {
  Q_OBJECT

 public:
  explicit BacktestJob(QObject* parent = nullptr);
  ~BacktestJob() override;

  // Starts a run over data_dir; false when one is running. options.pipeline.signal_horses is
  // copied, options.clock replaced by a clock standing at now.
  bool Start(const std::filesystem::path& data_dir, BacktestOptions options,
             const SignalHorseList& signal_horses, JapanTime now);
  // The same for the sweep at each of the minute counts (RunBacktestSweep).
  bool StartSweep(const std::filesystem::path& data_dir, BacktestOptions options,
                  std::vector<int> minutes, const SignalHorseList& signal_horses, JapanTime now);
  // Asks the run to stop after the day in hand; finished() follows.
  void Cancel();
  bool running() const { return thread_ != nullptr; }
  // The last run's result (empty before the first has finished), and the last sweep's.
  const BacktestResult& result() const { return result_; }
  const BacktestSweep& sweep() const { return sweep_; }
  // Whether the run that finished last was a sweep.
  bool last_was_sweep() const { return last_was_sweep_; }

 signals:
  // After each day: the days done and the days in the range.
  void progressed(int done, int total);
  // The run has ended (completed, cancelled or refused: see result()).
  void finished();

 private:
  // What the run's thread owns.
  struct Run {
    std::filesystem::path data_dir;
    BacktestOptions options;
    SignalHorseList signal_horses;
    FixedClock clock{JapanTime{}};
    std::optional<std::vector<int>> sweep_minutes;  // a sweep at these
    std::atomic<bool> cancel{false};
    BacktestResult result;
    BacktestSweep sweep;
  };
  static std::shared_ptr<Run> NewRun(const std::filesystem::path& data_dir, BacktestOptions options,
                                     const SignalHorseList& signal_horses, JapanTime now);
  bool Launch(std::shared_ptr<Run> run);
  void Ended();

  std::shared_ptr<Run> run_;
  QThread* thread_ = nullptr;
  BacktestResult result_;
  BacktestSweep sweep_;
  bool last_was_sweep_ = false;
};

}  // namespace torvane::app
