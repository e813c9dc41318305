// The range window of "時系列ｵｯｽﾞを履歴へ取込": the first and last day whose races' odds time series
// the service is asked for (acquire/service_time_series.h), defaulting to the loaded day. OK with
// the first day after the last is refused with a message and keeps the window open.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QDialog>

namespace torvane::app {

class SeriesImportWindow final : public QDialog {
  Q_OBJECT

 public:
  // day: the day both fields start at.
  explicit SeriesImportWindow(QDate day, QWidget* parent = nullptr);

  // yyyymmdd of the fields.
  int From() const;
  int To() const;
  void accept() override;

 private:
  QDateEdit* from_ = nullptr;  // FromDate
  QDateEdit* to_ = nullptr;    // ToDate
};

}  // namespace torvane::app
