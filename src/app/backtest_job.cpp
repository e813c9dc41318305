/*
 * Runs one backtest or sweep on a QThread. NewRun packs copies of the inputs into a shared Run
 * held by both the thread and the job. Launch starts the thread with a progress callback that
 * posts to the job's thread and reads the cancel flag. Ended, queued on QThread::finished, joins
 * the thread, moves the result out and emits finished.
 */
#include "app/backtest_job.h"

#include <utility>

namespace torvane::app {

BacktestJob::BacktestJob(QObject* parent) : QObject(parent) {}

// Cancels and waits before deleting, so the thread's lambda, which captures this, never runs
// against a destroyed job.
BacktestJob::~BacktestJob() {
  if (!thread_) return;
  run_->cancel = true;
  thread_->wait();
  delete thread_;
}

std::shared_ptr<BacktestJob::Run> BacktestJob::NewRun(const std::filesystem::path& data_dir,
                                                      BacktestOptions options,
                                                      const SignalHorseList& signal_horses,
                                                      JapanTime now) {
  auto run = std::make_shared<Run>();
  run->data_dir = data_dir;
  run->options = std::move(options);
  run->signal_horses = signal_horses;
  run->clock.Set(now);
  // These pointers aim into the Run itself, so what they point to lives as long as the shared Run
  // rather than the caller's list or clock.
  run->options.pipeline.signal_horses = &run->signal_horses;
  run->options.clock = &run->clock;
  return run;
}

bool BacktestJob::Start(const std::filesystem::path& data_dir, BacktestOptions options,
                        const SignalHorseList& signal_horses, JapanTime now) {
  // thread_ stays set until Ended has run, so a start is refused also between a run's end and its
  // collection.
  if (thread_) return false;
  return Launch(NewRun(data_dir, std::move(options), signal_horses, now));
}

bool BacktestJob::StartSweep(const std::filesystem::path& data_dir, BacktestOptions options,
                             std::vector<int> minutes, const SignalHorseList& signal_horses,
                             JapanTime now) {
  if (thread_) return false;
  std::shared_ptr<Run> run = NewRun(data_dir, std::move(options), signal_horses, now);
  run->sweep_minutes = std::move(minutes);
  return Launch(std::move(run));
}

bool BacktestJob::Launch(std::shared_ptr<Run> run) {
  run_ = run;
  thread_ = QThread::create([this, run] {
    const BacktestProgress progress = [this, run](int done, int total) {
      // Queued to the window's thread; the job outlives the thread (its destructor waits).
      QMetaObject::invokeMethod(
          this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
      // Returning false asks the backtest to stop; the flag is read only here, once per progress
      // report.
      return !run->cancel.load();
    };
    if (run->sweep_minutes)
      run->sweep = RunBacktestSweep(run->data_dir, run->options, *run->sweep_minutes, progress);
    else
      run->result = RunBacktest(run->data_dir, run->options, progress);
  });
  // Queued, so Ended runs on the job's thread rather than on the thread that is finishing.
  connect(thread_, &QThread::finished, this, &BacktestJob::Ended, Qt::QueuedConnection);
  thread_->start();
  return true;
}

void BacktestJob::Cancel() {
  if (run_) run_->cancel = true;
}

void BacktestJob::Ended() {
  if (!thread_) return;
  // finished is emitted from the thread itself, so waiting makes sure it has fully returned before
  // deletion.
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  last_was_sweep_ = run_->sweep_minutes.has_value();
  if (last_was_sweep_)
    sweep_ = std::move(run_->sweep);
  else
    result_ = std::move(run_->result);
  // run_ and thread_ are cleared before finished(), so a handler sees running() false and may
  // start the next run.
  run_.reset();
  emit finished();
}

}  // namespace torvane::app
