// The wait cursor a window shows while its JV-Link cycle runs: on and off on request, never
// stacked twice, and taken off again when the window ends the cycle without saying so.
#pragma once

#include <QApplication>

namespace torvane::app {

class BusyCursorState {
 public:
  BusyCursorState() = default;
  BusyCursorState(const BusyCursorState&) = delete;
  BusyCursorState& operator=(const BusyCursorState&) = delete;
  ~BusyCursorState() { Set(false); }

  void Set(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }

 private:
  bool busy_ = false;
};

}  // namespace torvane::app
