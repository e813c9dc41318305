#include "shell/task_team.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif
#include <unistd.h>

namespace torvane {

struct TaskTeam::Step {
  int count = 0;
  void (*call)(const void*, int, int) = nullptr;
  const void* task = nullptr;
  std::atomic<int> next{0};
  std::atomic<int> finished{0};
  std::exception_ptr error[kLanes];
};

struct TaskTeam::Shared {
  pid_t process = 0;                // the process the helper runs in (a forked child has none)
  std::atomic<bool> taken{false};   // a team has the helper
  std::mutex mutex;
  std::shared_ptr<Step> step;       // the latest step; guarded by mutex
  std::atomic<unsigned> posted{0};  // changes with every step posted, and as a team begins and ends
};

namespace {

// How long a waiting thread spins before it sleeps: longer than the serial work between two
// steps of a day load, short enough that a helper of a team whose owner went on to slow work
// (a file on a cold disk) soon stops using its core.
constexpr auto kSpinTime = std::chrono::milliseconds(2);

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Sleeps until value may differ from old, and wakes a thread sleeping on value. On Windows they
// are WaitOnAddress / WakeByAddressAll: the std::atomic wait of mingw's libstdc++ (GCC 12) builds
// on a condition-variable pool that can miss a notify, which left a day load waiting forever.
template <class T>
void SleepWhile(const std::atomic<T>& value, T old) {
#ifdef _WIN32
  static_assert(sizeof(std::atomic<T>) == sizeof(T));
  WaitOnAddress(const_cast<std::atomic<T>*>(&value), &old, sizeof(T), INFINITE);
#else
  value.wait(old, std::memory_order_acquire);
#endif
}

template <class T>
void WakeSleeper(std::atomic<T>& value) {
#ifdef _WIN32
  WakeByAddressAll(&value);
#else
  value.notify_one();
#endif
}

// Waits until value differs from old: spinning first (when spin is set), then sleeping.
template <class T>
T WaitForChange(const std::atomic<T>& value, T old, bool spin = true) {
  const auto give_up = std::chrono::steady_clock::now() + kSpinTime;
  for (unsigned spins = 1; spin; ++spins) {
    T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    if (spins % 256 == 0 && std::chrono::steady_clock::now() > give_up) break;
    Relax();
  }
  for (;;) {
    SleepWhile(value, old);
    T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
  }
}

void Work(TaskTeam::Step& step, int lane) {
  for (int i; (i = step.next.fetch_add(1, std::memory_order_relaxed)) < step.count;) {
    try {
      step.call(step.task, i, lane);
    } catch (...) {
      if (!step.error[lane]) step.error[lane] = std::current_exception();
    }
    step.finished.fetch_add(1, std::memory_order_acq_rel);  // publishes the task's writes
    WakeSleeper(step.finished);
  }
}

[[noreturn]] void Helper(TaskTeam::Shared& shared) {
  unsigned seen = 0;
  for (;;) {
    // It spins only while a team has it; between teams it sleeps until the next one wakes it.
    seen = WaitForChange(shared.posted, seen, shared.taken.load(std::memory_order_acquire));
    std::shared_ptr<TaskTeam::Step> step;
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      step = shared.step;
    }
    if (step) Work(*step, 1);
  }
}

void Post(TaskTeam::Shared& shared) {
  shared.posted.fetch_add(1, std::memory_order_acq_rel);
  WakeSleeper(shared.posted);
}

// The helper's state, or null when no helper thread could be started. The thread and its state
// live as long as the process.
TaskTeam::Shared* HelperState() {
  static TaskTeam::Shared* const state = [] {
    auto* shared = new TaskTeam::Shared;
    shared->process = ::getpid();
    try {
      std::thread([shared] { Helper(*shared); }).detach();
    } catch (const std::system_error&) {
      delete shared;
      return static_cast<TaskTeam::Shared*>(nullptr);
    }
    return shared;
  }();
  return state;
}

}  // namespace

TaskTeam::TaskTeam() {
  Shared* shared = HelperState();
  if (shared && shared->process == ::getpid() &&
      !shared->taken.exchange(true, std::memory_order_acquire)) {
    shared_ = shared;
    Post(*shared_);  // wakes the helper now: it is spinning by the time the first step comes
  }
}

TaskTeam::~TaskTeam() {
  if (shared_) {
    shared_->taken.store(false, std::memory_order_release);
    Post(*shared_);  // ends the helper's spinning
  }
}

void TaskTeam::RunErased(int count, void (*call)(const void*, int, int), const void* task) {
  auto step = std::make_shared<Step>();
  step->count = count;
  step->call = call;
  step->task = task;
  if (shared_) {
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      shared_->step = step;
    }
    Post(*shared_);
  }
  Work(*step, 0);
  for (int f; (f = step->finished.load(std::memory_order_acquire)) != count;)
    WaitForChange(step->finished, f);
  if (shared_) {
    // The step is done: the helper no longer needs it, and its task is about to go out of scope.
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->step.reset();
  }
  for (const std::exception_ptr& error : step->error)
    if (error) std::rethrow_exception(error);
}

}  // namespace torvane
