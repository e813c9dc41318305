// Printer, printer set-up and the PDF in place of a printer.
#include "app/print_printer.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>

#include "app/print_renderer.h"
#include "app/qt_text.h"

namespace torvane::app {

// True exactly when Qt's list of available printers is non-empty; ShowPrinterSetup checks it
// before opening any dialog.
bool PrintersInstalled() { return !QPrinterInfo::availablePrinters().isEmpty(); }

QString NoPrinterMessage() { return Tr("プリンタが登録されていません"); }

// The pages go out in order as one job. newPage is called only between pages, so a single page
// never gets a blank sheet after it. PaintPrintPage is given printer.resolution(), so positions in
// tenths of a millimetre become device units at whatever resolution the printer reports.
bool PrintPagesOn(QPrinter& printer, const std::vector<PrintPage>& pages, QString* error) {
  printer.setDocName(QString());
  printer.setFullPage(false);  // the painter's origin is the printable area's corner
  QPainter painter;
  // When begin fails, nothing is drawn and error, if given, names the printer.
  if (!painter.begin(&printer)) {
    if (error != nullptr) *error = Tr("印刷を開始できません: ") + printer.printerName();
    return false;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) printer.newPage();
    PaintPrintPage(painter, pages[i], printer.resolution());
  }
  painter.end();
  return true;
}

bool ShowPrinterSetup(QPrinter& printer, QWidget* parent) {
  if (!PrintersInstalled()) {
    QApplication::beep();
    QMessageBox::information(parent, Tr("ﾌﾟﾘﾝﾀの設定"), NoPrinterMessage());
    return false;
  }
  // QPrintDialog edits the caller's QPrinter itself, so accepted settings stay in effect for later
  // print jobs.
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(Tr("ﾌﾟﾘﾝﾀの設定"));
  return dialog.exec() == QDialog::Accepted;
}

bool SavePagesAsPdf(const std::vector<PrintPage>& pages, QWidget* parent) {
  QFileDialog dialog(parent, NoPrinterMessage() + Tr(" - PDFに保存"));
  dialog.setObjectName("PrintPdfDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(Tr("PDF (*.pdf)"));
  dialog.setDefaultSuffix("pdf");
  // A cancel or an empty selection returns false with no message; only a failed write beeps and
  // warns.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  QString error;
  if (!WritePrintPdf(pages, dialog.selectedFiles().front(), &error)) {
    QApplication::beep();
    QMessageBox::warning(parent, Tr("印刷"), error);
    return false;
  }
  return true;
}

// Only the page size and orientation are reset; other choices made in set-up, such as the selected
// printer, remain.
void ResetToA4Portrait(QPrinter& printer) {
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
}

}  // namespace torvane::app
