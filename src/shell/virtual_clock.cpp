/*
 * Derives a monotonic virtual Japan time from a steady source: the real time elapsed since
 * origin_, times the speed, is added to the start in whole seconds. SkipTo moves the start and
 * origin forward.
 */
#include "shell/virtual_clock.h"

#include <algorithm>
#include <cmath>

namespace torvane {
namespace {

// Beyond this many virtual seconds (about 3000 years) the clock stops: Japan times stay real.
constexpr double kMaxOffsetSeconds = 1e11;

// NaN fails isfinite, and negative or zero speeds fall to 0, which freezes the clock.
double SaneSpeed(double speed) { return std::isfinite(speed) && speed > 0 ? speed : 0.0; }

}  // namespace

VirtualClock::SteadySource VirtualClock::RealSteadySource() {
  return [] { return std::chrono::steady_clock::now(); };
}

// origin_ is declared after steady_, so it is initialised from the source already chosen.
VirtualClock::VirtualClock(JapanTime start, double speed, SteadySource steady)
    : start_(start),
      start_seconds_(ToUnixSeconds(start)),
      speed_(SaneSpeed(speed)),
      steady_(steady ? std::move(steady) : RealSteadySource()),
      origin_(steady_()),
      last_seconds_(start_seconds_) {}

JapanTime VirtualClock::Now() const {
  const std::chrono::duration<double> elapsed = steady_() - origin_;
  // A source that went backwards gives a negative elapsed time, which is clamped to 0. Example:
  // speed 60 and 1.5 real seconds give 90 virtual seconds after the start.
  const double offset = std::clamp(elapsed.count() * speed_, 0.0, kMaxOffsetSeconds);
  const std::int64_t seconds = start_seconds_ + static_cast<std::int64_t>(std::floor(offset));
  last_seconds_ = std::max(last_seconds_, seconds);
  return JapanTimeFromUnixSeconds(last_seconds_);
}

void VirtualClock::SkipTo(const JapanTime& t) {
  const std::int64_t target = ToUnixSeconds(t);
  // The check goes through Now(), which also raises last_seconds_, so a target at or before the
  // time shown is ignored.
  if (target <= ToUnixSeconds(Now())) return;
  start_seconds_ = target;
  origin_ = steady_();
  last_seconds_ = target;
}

}  // namespace torvane
