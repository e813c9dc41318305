// The printer side of printing: whether a printer is installed, printing pages as one job on the
// current printer, the printer set-up dialog, and the PDF a user saves when there is no printer.
#pragma once

#include <QPrinter>
#include <QString>
#include <QWidget>
#include <vector>

#include "export/print_drawing.h"

namespace torvane::app {

// True when the platform knows at least one printer.
bool PrintersInstalled();

// The message when there is none.
QString NoPrinterMessage();

// The pages as one print job with an empty title, each drawn at the printable area's origin.
// false with a message (UTF-8) when the job could not start.
bool PrintPagesOn(QPrinter& printer, const std::vector<PrintPage>& pages, QString* error);

// The platform's printer set-up dialog for the printer; without a printer the message (after a
// beep) instead. Returns true when the user accepted new settings.
bool ShowPrinterSetup(QPrinter& printer, QWidget* parent);

// Instead of printing when no printer exists: a save dialog (titled with the no-printer message)
// for a .pdf file, then the PDF. False when cancelled or not written (the error is shown).
bool SavePagesAsPdf(const std::vector<PrintPage>& pages, QWidget* parent);

// A4 portrait again (the print window does this when it closes).
void ResetToA4Portrait(QPrinter& printer);

}  // namespace torvane::app
