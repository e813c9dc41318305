#include "app/backtest_job.h"

#include <utility>

namespace torvane::app {

BacktestJob::BacktestJob(QObject* parent) : QObject(parent) {}

BacktestJob::~BacktestJob() {
  if (!thread_) return;
  run_->cancel = true;
  thread_->wait();
  delete thread_;
}

bool BacktestJob::Start(const std::filesystem::path& data_dir, BacktestOptions options,
                        const SignalHorseList& signal_horses, JapanTime now) {
  if (thread_) return false;
  run_ = std::make_shared<Run>();
  run_->data_dir = data_dir;
  run_->options = std::move(options);
  run_->signal_horses = signal_horses;
  run_->clock.Set(now);
  run_->options.pipeline.signal_horses = &run_->signal_horses;
  run_->options.clock = &run_->clock;
  std::shared_ptr<Run> run = run_;
  thread_ = QThread::create([this, run] {
    run->result = RunBacktest(run->data_dir, run->options, [this, run](int done, int total) {
      // Queued to the window's thread; the job outlives the thread (its destructor waits).
      QMetaObject::invokeMethod(
          this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
      return !run->cancel.load();
    });
  });
  connect(thread_, &QThread::finished, this, &BacktestJob::Ended, Qt::QueuedConnection);
  thread_->start();
  return true;
}

void BacktestJob::Cancel() {
  if (run_) run_->cancel = true;
}

void BacktestJob::Ended() {
  if (!thread_) return;
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  result_ = std::move(run_->result);
  run_.reset();
  emit finished();
}

}  // namespace torvane::app
