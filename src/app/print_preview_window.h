// The print window "Torvane分析結果印刷" (TAllPrintForm): a preview of the composed pages at 25,
// 50, 75 or 100 percent ("倍率"), "印刷(&P)", "ﾌﾟﾘﾝﾀ設定(&S)" and close. The preview draws each
// physical page as a white rectangle, the printable area as a dotted one, and the page inside
// it. Without an installed printer "印刷(&P)" offers saving a PDF instead.
//
// The analysis page's window keeps its place and size in "Printlocate" (read when created,
// written when closed) and its zoom in "PrintZoom"/"ratio" (written at each change, applied each
// time pages are shown); the schedule's preview keeps nothing.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QPrinter>
#include <functional>
#include <vector>

#include "export/print_drawing.h"
#include "shell/settings_file.h"

namespace torvane::app {

class PrintPageView;

class PrintPreviewWindow final : public QDialog {
  Q_OBJECT

 public:
  enum class Placement { Kept, NotKept };
  PrintPreviewWindow(SettingsFile& settings, QPrinter& printer, Placement placement,
                     QWidget* parent = nullptr);

  // Replaces the pages shown, sets the caption and the stored zoom.
  void SetPages(std::vector<PrintPage> pages, const QString& caption);
  const std::vector<PrintPage>& pages() const { return pages_; }

  // Zoom item 0..3 (25, 50, 75, 100 percent).
  int ZoomIndex() const;
  void SetZoomIndex(int index);

  // Whether a printer is installed (the platform's answer unless a test replaces it).
  void SetPrinterCheck(std::function<bool()> installed) { printers_installed_ = std::move(installed); }

  // "印刷(&P)": the pages on the current printer, or a PDF when there is none.
  void Print();
  // "ﾌﾟﾘﾝﾀ設定(&S)".
  void PrinterSetup();

  void done(int result) override;

 private:
  void SavePlacement();

  SettingsFile& settings_;
  QPrinter& printer_;
  Placement placement_;
  std::vector<PrintPage> pages_;
  PrintPageView* view_ = nullptr;
  QButtonGroup* zoom_ = nullptr;
  std::function<bool()> printers_installed_;
};

}  // namespace torvane::app
