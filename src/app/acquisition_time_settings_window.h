// The time settings window "データ時刻設定" (TFirstTimeForm): the first snapshot's hour and
// minute, the second snapshot's minutes before post, the results download interval and the series
// capture box, read from and written to the settings file's section "Time". New times apply from
// the next day load; the series capture box at once.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QSpinBox>

#include "acquire/odds_timing.h"

namespace torvane::app {

class TimeSettingsWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit TimeSettingsWindow(SettingsFile& settings, QWidget* parent = nullptr);

  // The form as the spin edits hold it.
  TimeSettingsForm Form() const;
  // OK: the values stored, the window closed (a failed write is shown and keeps it open).
  void accept() override;

 private:
  SettingsFile& settings_;
  QSpinBox* hour_ = nullptr;      // SpinEdit1
  QSpinBox* minute_ = nullptr;    // SpinEdit2
  QSpinBox* second_ = nullptr;    // SpinEdit3
  QSpinBox* interval_ = nullptr;  // SpinEdit4
  QCheckBox* series_ = nullptr;   // SeriesCaptureCheck: Time/SeriesCapture
};

}  // namespace torvane::app
