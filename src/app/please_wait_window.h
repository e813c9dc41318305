// The please-wait window of a day load: borderless, on top, centred, 256 × 54 on the pale
// information colour, "【読込処理中】少々お待ちください。" in bold red and a progress bar that steps
// once per race while the label names the race ("2005/01/05中山11R"); it repaints at every step,
// so the window never looks frozen.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "analysis/day_loader.h"

namespace torvane::app {

class PleaseWaitWindow final : public QWidget, public LoadProgress {
 public:
  explicit PleaseWaitWindow(QWidget* parent = nullptr);
  void Begin(int maximum) override;
  void Step(int n, std::string_view label) override;
  void End() override;

 private:
  QLabel* label_;
  QProgressBar* bar_;
};

}  // namespace torvane::app
