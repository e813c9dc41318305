/*
 * Runs repeating timers against a Clock without an event loop: Add registers a stopped timer,
 * Start and Stop switch it, and RunUntil keeps picking the running timer due first, waits for it
 * through the caller's Waiter and calls its tick. Planned tick times are held as Unix seconds.
 */
#include "shell/timer_schedule.h"

#include <algorithm>

namespace torvane {

int TimerSchedule::Add(int interval_seconds, std::function<void()> tick) {
  Timer timer;
  // An interval of at least one second keeps the catch-up division in RunUntil away from zero.
  timer.interval = std::max(interval_seconds, 1);
  timer.tick = std::move(tick);
  timers_.push_back(std::move(timer));
  return static_cast<int>(timers_.size()) - 1;
}

void TimerSchedule::Start(int id) {
  Timer& timer = timers_.at(id);
  timer.running = true;
  timer.next = ToUnixSeconds(clock_.Now()) + timer.interval;
}

void TimerSchedule::Stop(int id) { timers_.at(id).running = false; }

int TimerSchedule::NextDue() const {
  int due = -1;
  for (int id = 0; id < static_cast<int>(timers_.size()); ++id) {
    const Timer& timer = timers_[id];
    if (timer.running && (due < 0 || timer.next < timers_[due].next)) due = id;
  }
  return due;
}

void TimerSchedule::RunUntil(const JapanTime& until, const Waiter& wait) {
  const std::int64_t end = ToUnixSeconds(until);
  while (true) {
    const int id = NextDue();
    if (id < 0 || timers_[id].next > end) break;
    if (ToUnixSeconds(clock_.Now()) < timers_[id].next)
      wait(JapanTimeFromUnixSeconds(timers_[id].next));
    // The planned time is saved before the tick, because a tick that restarts its timer changes
    // next. The timer is looked up again afterwards, because a tick that adds a timer can grow the
    // vector.
    const std::int64_t planned = timers_[id].next;
    timers_[id].tick();
    // The following tick keeps the rhythm; ticks planned while the work ran are dropped. A tick
    // that restarted or stopped its own timer has set what comes next.
    Timer& timer = timers_[id];
    if (timer.running && timer.next == planned) {
      const std::int64_t now = ToUnixSeconds(clock_.Now());
      timer.next += timer.interval;
      // Example: interval 10, planned 100, and the work ends at 135: next becomes 110, then 110 +
      // ((135 - 110) / 10 + 1) * 10 = 140, so the ticks at 110, 120 and 130 are dropped.
      if (timer.next <= now)
        timer.next += ((now - timer.next) / timer.interval + 1) * timer.interval;
    }
  }
  // Past the last due tick, RunUntil still waits until the clock reaches `until`.
  if (ToUnixSeconds(clock_.Now()) < end) wait(until);
}

}  // namespace torvane
