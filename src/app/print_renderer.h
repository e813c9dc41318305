// Paints a printed page (the core's drawing list) with QPainter onto any paint device: the
// preview, a printer or a PDF. Positions are tenths of a millimetre from the printable area's
// top-left corner, so a tenth is t * dots_per_inch / 254 device units; text is IPAGothic (the
// fixed-pitch Gothic whose text layer reads back as typed in a PDF).
#pragma once

#include <QFont>
#include <QPainter>
#include <QPageLayout>
#include <QString>
#include <vector>

#include "export/print_drawing.h"

namespace torvane::app {

// The printing face at a size in points, for a device of that resolution.
QFont PrintFont(double points, bool bold, bool underline, double dots_per_inch);

// Replays the page; the painter's current transform is kept (a preview scales it).
void PaintPrintPage(QPainter& painter, const PrintPage& page, double dots_per_inch);

// A4 portrait with no margins: the page the printouts are laid out for.
QPageLayout A4PrintLayout();

// Writes the pages as one PDF (A4, the page origin taken as the printable area's), atomically.
// false with a message (UTF-8) when the file cannot be written.
bool WritePrintPdf(const std::vector<PrintPage>& pages, const QString& file, QString* error);

}  // namespace torvane::app
