// `torvane --bench`: how fast the window loads a day and switches races, measured on the real
// window (the offscreen platform is fine), with the process's peak memory.
#pragma once

#include <string>

namespace torvane::app {

class MainWindow;
class RaceDayController;

// Loads day_entry (CP932) `loads` times, then selects every race of the day in turn `rounds`
// times, each switch followed by a repaint of the window; prints the medians and the peak
// resident memory on standard output. Returns the process exit code.
int RunWindowBench(MainWindow& window, RaceDayController& controller,
                   const std::string& day_entry, int loads = 15, int rounds = 5);

}  // namespace torvane::app
