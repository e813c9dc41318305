// A clock with its own start time and speed, for running the program against an emulated service.
//
// VirtualClock shows a chosen Japan time at the moment it is made and then runs `speed` virtual
// seconds per real second, measured on a steady (monotonic) time source. The source can be
// injected so that tests move time by hand. The clock never goes backwards, even when an
// injected source does: it shows the latest time it has shown. It can be moved on by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "shell/clock.h"

namespace torvane {

class VirtualClock final : public Clock {
 public:
  using SteadySource = std::function<std::chrono::steady_clock::time_point()>;

  // The real steady clock.
  static SteadySource RealSteadySource();

  // start: the Japan time shown now (a real date and time). speed: virtual seconds per real
  // second; 0 stands still, and a negative, infinite or NaN speed counts as 0. An empty source
  // means the real steady clock.
  VirtualClock(JapanTime start, double speed, SteadySource steady = {});

  JapanTime Now() const override;

  // Moves the clock on to `t` at once (never back); from there it runs on at its speed. This is
  // how a headless run waits for the next timer tick without sleeping.
  void SkipTo(const JapanTime& t);

  const JapanTime& start() const { return start_; }
  double speed() const { return speed_; }

 private:
  JapanTime start_;
  std::int64_t start_seconds_;
  double speed_;
  SteadySource steady_;
  std::chrono::steady_clock::time_point origin_;
  mutable std::int64_t last_seconds_;
};

}  // namespace torvane
