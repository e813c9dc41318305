// Repeating timers on a Clock, for running the main window's timers without an event loop (the
// command-line tool's automatic acquisition, tests).
//
// A timer ticks every `interval` seconds after it was started, measured on the clock. A tick that
// comes late (the clock moved on while earlier work ran) is delivered once, like a window timer's
// coalesced message, and the timer keeps its rhythm from the tick's planned time. Timers due at
// the same second tick in the order they were added. Waiting for the next tick is left to the
// caller: a virtual clock can be moved on at once, the system clock has to be slept on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "shell/clock.h"

namespace torvane {

class TimerSchedule {
 public:
  // Returns once the clock shows `until` (or later).
  using Waiter = std::function<void(const JapanTime& until)>;

  explicit TimerSchedule(const Clock& clock) : clock_(clock) {}

  // A stopped timer; its id for Start and Stop.
  int Add(int interval_seconds, std::function<void()> tick);
  // (Re)starts timer `id`: its first tick comes `interval` seconds from now.
  void Start(int id);
  void Stop(int id);
  bool running(int id) const { return timers_.at(id).running; }

  // Delivers the ticks due up to `until`, in time order, waiting for each with `wait`; returns
  // when the clock shows `until`. Ticks may start and stop timers.
  void RunUntil(const JapanTime& until, const Waiter& wait);

 private:
  struct Timer {
    int interval = 0;
    std::function<void()> tick;
    bool running = false;
    std::int64_t next = 0;  // Unix seconds of the next planned tick
  };
  // The running timer due first (lowest id on a tie); -1 when none runs.
  int NextDue() const;

  const Clock& clock_;
  std::vector<Timer> timers_;
};

}  // namespace torvane
