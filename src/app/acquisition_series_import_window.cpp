/*
 * Asks for the date range of the series import. Both date fields start at the given day. From and
 * To turn the fields into DateNumber values, which the caller reads after the dialog is accepted.
 * accept keeps the dialog open while the start date comes after the end date.
 */
#include "app/acquisition_series_import_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/date_fields.h"
#include "app/qt_text.h"

namespace torvane::app {

SeriesImportWindow::SeriesImportWindow(QDate day, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Tr("時系列ｵｯｽﾞを履歴へ取込"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(Tr("取込済みの開催日の全ﾚｰｽについて、単複枠・馬連の時系列ｵｯｽﾞを"
                             "JV-Linkから取得し、ｵｯｽﾞ履歴に保存します（約1年前までのﾚｰｽ）。"),
                          this);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* form = new QFormLayout;
  from_ = NewDateField(this, day, "FromDate");
  to_ = NewDateField(this, day, "ToDate");
  form->addRow(Tr("開始日"), from_);
  form->addRow(Tr("終了日"), to_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

int SeriesImportWindow::From() const { return DateNumber(from_->date()); }
int SeriesImportWindow::To() const { return DateNumber(to_->date()); }

void SeriesImportWindow::accept() {
  // Equal dates pass, so a single day is a valid range. A reversed range beeps, warns and leaves
  // the dialog open for correction.
  if (From() > To()) {
    QApplication::beep();
    QMessageBox::warning(this, windowTitle(), Tr("開始日は終了日以前の日付にしてください。"));
    return;
  }
  QDialog::accept();
}

}  // namespace torvane::app
