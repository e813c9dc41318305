/*
 * Builds the modal time settings dialog from the form that ReadTimeSettings returns for the
 * settings file, with one spin edit or check box per field. On OK it gathers the widgets back into
 * a form through Form() and hands it to WriteTimeSettings. The dialog keeps a reference to the
 * settings file, so the file must outlive the window. A failed write beeps, shows the error and
 * leaves the dialog open, while Cancel closes it without writing.
 */
#include "app/acquisition_time_settings_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/qt_text.h"

namespace torvane::app {
namespace {

// The range is set before the value, so QSpinBox clamps a stored value outside the range to the
// nearest end. For example, a stored first hour of 8 shows as 9 and is written back as 9 on OK.
QSpinBox* Spin(QWidget* parent, int low, int high, int value, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(low, high);
  spin->setValue(value);
  spin->setObjectName(QString::fromLatin1(name));
  return spin;
}

// A row of text, spin edit, text.
QHBoxLayout* Row(QWidget* parent, const char* before, QSpinBox* spin, const char* after) {
  // A null `before` starts the row with the spin edit, and the closing stretch keeps the widgets
  // packed to the left.
  auto* row = new QHBoxLayout;
  if (before) row->addWidget(new QLabel(Tr(before), parent));
  row->addWidget(spin);
  row->addWidget(new QLabel(Tr(after), parent));
  row->addStretch(1);
  return row;
}

}  // namespace

TimeSettingsWindow::TimeSettingsWindow(SettingsFile& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle(Tr("データ時刻設定"));
  setModal(true);
  const TimeSettingsForm form = ReadTimeSettings(settings_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Tr("１回目ｵｯｽﾞおよび２回目ｵｯｽﾞの取得時刻を設定します。"), this));

  auto* first = new QGroupBox(Tr("①第一回目ｵｯｽﾞ取得時刻"), this);
  auto* first_layout = new QVBoxLayout(first);
  // Both spin edits of the first snapshot are made before the row is built, so the minute edit can
  // be inserted into it after the hour.
  hour_ = Spin(first, 9, 10, form.first_hour, "SpinEdit1");
  minute_ = Spin(first, 0, 59, form.first_minute, "SpinEdit2");
  auto* first_row = Row(first, "午前", hour_, "時");
  // Row gives the label, hour edit, label and stretch at indices 0 to 3. Inserting at 3 and 4 puts
  // the minute edit and its label before the stretch, giving 午前 [hour] 時 [minute] 分.
  first_row->insertWidget(3, minute_);
  first_row->insertWidget(4, new QLabel(Tr("分"), first));
  first_layout->addLayout(first_row);
  first_layout->addWidget(new QLabel(Tr("（午前９時～１０時分までの任意の時刻を指定）"), first));
  layout->addWidget(first);

  auto* second = new QGroupBox(Tr("②第二回目ｵｯｽﾞ取得時刻"), this);
  auto* second_layout = new QVBoxLayout(second);
  // Minutes before post are limited to 1 to 60, matching the hint below.
  second_ = Spin(second, 1, 60, form.second_minutes, "SpinEdit3");
  second_layout->addLayout(Row(second, "発走", second_, "分前"));
  second_layout->addWidget(new QLabel(Tr("（発走１分～６０分前までの任意の時間を指定）"), second));
  layout->addWidget(second);

  auto* results = new QGroupBox(Tr("結果情報自動取得時刻指定"), this);
  auto* results_layout = new QVBoxLayout(results);
  auto* results_text =
      new QLabel(Tr("随時更新されるﾚｰｽ結果情報を何分おきに自動取得するか指定します。"), results);
  results_text->setWordWrap(true);
  results_layout->addWidget(results_text);
  // The results interval is limited to 5 to 59 minutes.
  interval_ = Spin(results, 5, 59, form.results_interval, "SpinEdit4");
  results_layout->addLayout(Row(results, nullptr, interval_, "分間隔"));
  layout->addWidget(results);

  auto* series = new QGroupBox(Tr("時系列ｵｯｽﾞ"), this);
  auto* series_layout = new QVBoxLayout(series);
  series_ = new QCheckBox(Tr("ｵｯｽﾞ自動取得中、発走まで時系列ｵｯｽﾞを取得してｵｯｽﾞ履歴に保存する"), series);
  series_->setObjectName(QStringLiteral("SeriesCaptureCheck"));
  series_->setChecked(form.series_capture);
  series_layout->addWidget(series_);
  auto* series_text = new QLabel(
      Tr("１回目ｵｯｽﾞ取得後、発走１時間前までは10分、30分前までは5分、10分前までは2分、"
         "その後は1分ごとに取得します（２回のｵｯｽﾞ取得が優先されます）。"),
      series);
  series_text->setWordWrap(true);
  series_layout->addWidget(series_text);
  layout->addWidget(series);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes through the overridden accept, so the write happens there and not in this connection.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// Reads the widgets without any validation, so the spin ranges are the only limits applied before
// WriteTimeSettings.
TimeSettingsForm TimeSettingsWindow::Form() const {
  TimeSettingsForm form;
  form.first_hour = hour_->value();
  form.first_minute = minute_->value();
  form.second_minutes = second_->value();
  form.results_interval = interval_->value();
  form.series_capture = series_->isChecked();
  return form;
}

void TimeSettingsWindow::accept() {
  std::string error;
  // The form is written as the widgets hold it; WriteTimeSettings decides whether it is accepted
  // and fills `error` when it is not.
  if (!WriteTimeSettings(settings_, Form(), &error)) {
    QApplication::beep();
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
    return;
  }
  // The dialog closes only after a successful write, so exec() returning Accepted means the
  // settings were stored.
  QDialog::accept();
}

}  // namespace torvane::app
