// Registration of the printing commands, and the page and PDF functions behind them.
#include "app/print_windows.h"

#include <QPointer>
#include <QPrinter>
#include <memory>

#include "acquire/odds_fetch.h"
#include "app/main_window.h"
#include "app/print_preview_window.h"
#include "app/print_printer.h"
#include "app/print_renderer.h"
#include "app/qt_text.h"
#include "app/window_commands.h"
#include "export/print_page.h"
#include "export/schedule_print.h"

namespace torvane::app {

namespace {

// The current printer and the print window, alive as long as the main window.
class PrintWindows final : public QObject {
 public:
  // The object's Qt parent is the main window, so it is deleted with that window. The printer
  // starts at high resolution on A4 portrait with no margins.
  explicit PrintWindows(WindowServices& services)
      : QObject(&services.window), services_(services),
        printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setPageLayout(A4PrintLayout());
  }

  // One analysis window is reused across calls. SetPages replaces its pages each time, and show,
  // raise and activate bring an already open window to the front.
  void PrintAnalysis() {
    QString refusal;
    const std::optional<PrintPage> page = AnalysisPageOf(services_.controller, &refusal);
    if (!page) {
      services_.window.ShowMessage(refusal);
      return;
    }
    PrintPreviewWindow* window = AnalysisWindow();
    window->SetPages({*page}, FromCp932(AnalysisPrintCaption()));
    window->show();
    window->raise();
    window->activateWindow();
  }

  void PrinterSetup() { ShowPrinterSetup(*printer_, &services_.window); }

  // The schedule preview lives on the stack and exec blocks until it closes. A new window is made
  // each time, and with NotKept its placement is not stored.
  void PrintSchedule() {
    QString refusal;
    std::optional<std::vector<PrintPage>> pages = SchedulePagesOf(services_.controller, &refusal);
    if (!pages) {
      services_.window.ShowMessage(refusal);
      return;
    }
    // Opened from the modal schedule window, so modal itself.
    PrintPreviewWindow preview(services_.controller.startup().settings, *printer_,
                               PrintPreviewWindow::Placement::NotKept, &services_.window);
    preview.SetPages(std::move(*pages), Tr("ｵｯｽﾞ取得ｽｹｼﾞｭｰﾙ表印刷"));
    preview.exec();
  }

 private:
  // The QPointer becomes null when the window is destroyed, so the next call builds a new window
  // instead of using a dangling one.
  PrintPreviewWindow* AnalysisWindow() {
    if (analysis_window_ == nullptr)
      analysis_window_ = new PrintPreviewWindow(services_.controller.startup().settings, *printer_,
                                                PrintPreviewWindow::Placement::Kept,
                                                &services_.window);
    return analysis_window_;
  }

  WindowServices& services_;
  std::unique_ptr<QPrinter> printer_;
  QPointer<PrintPreviewWindow> analysis_window_;
};

}  // namespace

// A race context is built only when a day is loaded and a race is selected; otherwise
// AnalysisPageRefusal receives null. An empty refusal is relied on to mean the context exists,
// since ComposeAnalysisPage dereferences it.
std::optional<PrintPage> AnalysisPageOf(const RaceDayController& controller, QString* refusal) {
  std::optional<RaceContext> race;
  if (controller.day_loaded() && controller.current_race() >= 0) race.emplace(controller.Context());
  const std::string_view why = AnalysisPageRefusal(controller.day_loaded(), race ? &*race : nullptr);
  if (!why.empty()) {
    if (refusal != nullptr) *refusal = FromCp932(why);
    return std::nullopt;
  }
  return ComposeAnalysisPage(controller.model(), *race);
}

// The only refusal here is "no day loaded"; the rows are built from the day and its
// LoadedSlotCount.
std::optional<std::vector<PrintPage>> SchedulePagesOf(const RaceDayController& controller,
                                                      QString* refusal) {
  if (!controller.day_loaded()) {
    if (refusal != nullptr) *refusal = Tr("開催日ﾃﾞｰﾀを読み込んでください。");
    return std::nullopt;
  }
  const DayData& day = controller.day();
  return ComposeSchedulePages(controller.day_entry(), OddsScheduleRows(day, day.LoadedSlotCount));
}

// The refusal and the write error use the same string, so the caller sees whichever step stopped.
bool PrintAnalysisPdf(RaceDayController& controller, const QString& file, QString* error) {
  const std::optional<PrintPage> page = AnalysisPageOf(controller, error);
  return page && WritePrintPdf({*page}, file, error);
}

bool PrintSchedulePdf(RaceDayController& controller, const QString& file, QString* error) {
  const std::optional<std::vector<PrintPage>> pages = SchedulePagesOf(controller, error);
  return pages && WritePrintPdf(*pages, file, error);
}

// The lambdas capture the raw pointer to the PrintWindows object, whose lifetime is that of the
// main window through its Qt parent.
void RegisterPrintCommands(CommandTable& commands, WindowServices& services) {
  auto* windows = new PrintWindows(services);
  commands[Tr("印刷")] = [windows] { windows->PrintAnalysis(); };
  commands[Tr("ﾌﾟﾘﾝﾀの設定")] = [windows] { windows->PrinterSetup(); };
  commands[Tr("ｽｹｼﾞｭｰﾙ印刷")] = [windows] { windows->PrintSchedule(); };
}

}  // namespace torvane::app
