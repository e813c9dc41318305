/*
 * Times the real window on one day: each of `loads` day loads and each race switch is measured
 * from the call until the repaint and queued events are done, in milliseconds from the nanosecond
 * timer. Medians of the two series and the process's peak resident memory go to standard output.
 */
#include "app/window_bench.h"

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "app/race_day_controller.h"

namespace torvane::app {
namespace {

// Takes the vector by value so the caller's order survives the sort; an empty series gives 0
// rather than indexing past the end.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // For an even count this is the upper of the two middle values, e.g. four values give index 2.
  return values[values.size() / 2];
}

}  // namespace

int RunWindowBench(MainWindow& window, RaceDayController& controller,
                   const std::string& day_entry, int loads, int rounds) {
  std::vector<double> load_ms;
  for (int i = 0; i < loads; ++i) {
    QElapsedTimer timer;
    timer.start();
    // A day that fails to load ends the bench with exit code 1, before anything is printed.
    if (!window.LoadDay(day_entry)) return 1;
    window.repaint();
    // The repaint above paints at once, and this drains the events the load or switch queued, so
    // their cost is inside the measured time.
    QApplication::processEvents();
    load_ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  // Read after the loads, so the race count is that of the day as last loaded.
  const int races = static_cast<int>(controller.race_list().size());
  std::vector<double> switch_ms;
  for (int round = 0; round < rounds; ++round) {
    for (int race = 0; race < races; ++race) {
      QElapsedTimer timer;
      timer.start();
      window.SelectRace(race);
      window.repaint();
      QApplication::processEvents();
      switch_ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("day load with the window: median %.1f ms over %d loads\n", Median(load_ms), loads);
  std::printf("race switch with repaint: median %.1f ms over %zu switches (%d races)\n",
              Median(switch_ms), switch_ms.size(), races);
  // ru_maxrss is taken as kilobytes here, so dividing by 1024 gives megabytes.
  std::printf("peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

}  // namespace torvane::app
