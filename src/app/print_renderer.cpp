// The painter of printed pages and the PDF output.
#include "app/print_renderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <variant>

#include "app/qt_text.h"
#include "shell/atomic_file.h"

namespace torvane::app {

namespace {

// Hatching of a cross brush: 8 pixels of a 96-dpi screen between lines, as a hatch shows there.
constexpr double kHatchStepTenths = 8 * 254.0 / 96.0;
// Hatch lines are 5/960 inch wide, converted through Scale::Pen.
constexpr int kHatchPen = 5;

// Converts tenths of a millimetre to device units at 254 tenths per inch. At 1200 dpi, 100 tenths
// (10 mm) gives 100*1200/254 ≈ 472.4 units. Pen clamps thin pens: width 5 at 96 dpi is 0.5, so it
// becomes 1.
struct Scale {
  double dpi;
  double operator()(double tenths) const { return tenths * dpi / 254.0; }
  // A pen of w/960 inch, at least one device unit.
  double Pen(int w) const { return std::max(1.0, w * dpi / 960.0); }
};

// Square caps and miter joins keep the corners of a stroked rectangle closed.
QPen MakePen(const Scale& s, int width, PenStyle style, const Color& color) {
  QPen pen(ToQColor(color));
  pen.setWidthF(s.Pen(width));
  pen.setStyle(style == PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// The hatch is drawn as lines, so its spacing is fixed in physical units. At 1200 dpi the step is
// kHatchStepTenths*1200/254 = 100 units. The first line sits half a step inside the box. The
// intersecting clip keeps the lines within the box, and save/restore removes that clip again.
void Hatch(QPainter& p, const Scale& s, const QRectF& box, const Color& color) {
  p.save();
  p.setClipRect(box, Qt::IntersectClip);
  p.setPen(MakePen(s, kHatchPen, PenStyle::Solid, color));
  const double step = s(kHatchStepTenths);
  for (double x = box.left() + step / 2; x < box.right(); x += step)
    p.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
  for (double y = box.top() + step / 2; y < box.bottom(); y += step)
    p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
  p.restore();
}

// The op's y is the top of the text, but drawText places text on a baseline, so the font's ascent
// is added. The text arrives as CP932 bytes.
void Paint(QPainter& p, const Scale& s, const PrintText& t) {
  const QFont font = PrintFont(t.points, t.bold, t.underline, s.dpi);
  p.setFont(font);
  p.setPen(ToQColor(t.color));
  const QFontMetricsF metrics(font);
  p.drawText(QPointF(s(t.x), s(t.y) + metrics.ascent()), FromCp932(t.text));
}

// normalized() accepts corners given in either order. The fill or hatch comes first so the outline
// is drawn over it. The brush is cleared so that drawRect only strokes.
void Paint(QPainter& p, const Scale& s, const PrintBox& b) {
  const QRectF box = QRectF(QPointF(s(b.left), s(b.top)), QPointF(s(b.right), s(b.bottom))).normalized();
  if (b.brush == BrushStyle::Solid) p.fillRect(box, ToQColor(b.brush_color));
  if (b.brush == BrushStyle::Cross) Hatch(p, s, box, b.brush_color);
  p.setPen(MakePen(s, b.pen, b.pen_style, b.pen_color));
  p.setBrush(Qt::NoBrush);
  p.drawRect(box);
}

void Paint(QPainter& p, const Scale& s, const PrintLine& l) {
  p.setPen(MakePen(s, l.pen, l.pen_style, l.pen_color));
  p.drawLine(QPointF(s(l.x0), s(l.y0)), QPointF(s(l.x1), s(l.y1)));
}

}  // namespace

// A pixel size ties the glyph height to the given resolution. For example, 10 points at 1200 dpi
// is lround(10*1200/72) = lround(166.67) = 167 pixels; sizes below 1 become 1.
QFont PrintFont(double points, bool bold, bool underline, double dots_per_inch) {
  QFont font(QStringLiteral("IPAGothic"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dots_per_inch / 72.0))));
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

// Each op is dispatched by its variant type to the matching Paint overload. save/restore hands the
// caller back its pen, brush, font, clip and render hints.
void PaintPrintPage(QPainter& painter, const PrintPage& page, double dots_per_inch) {
  const Scale scale{dots_per_inch};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const PrintOp& op : page.ops)
    std::visit([&](const auto& o) { Paint(painter, scale, o); }, op);
  painter.restore();
}

QPageLayout A4PrintLayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

// The PDF is composed in memory. The writer and painter are destroyed at the end of the inner
// block, which finishes the document, and only then is the buffer complete. At resolution 1200,
// one tenth of a millimetre is 1200/254 units.
bool WritePrintPdf(const std::vector<PrintPage>& pages, const QString& file, QString* error) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageLayout(A4PrintLayout());
    writer.setCreator(Tr("Torvane２"));
    QPainter painter(&writer);
    // An inactive painter returns false before any file is touched.
    if (!painter.isActive()) {
      if (error != nullptr) *error = Tr("PDFを作成できません: ") + file;
      return false;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
      if (i > 0) writer.newPage();
      PaintPrintPage(painter, pages[i], writer.resolution());
    }
  }
  const QByteArray bytes = buffer.data();
  std::string write_error;
  // The bytes are written through WriteFileAtomic. The path goes through UTF-16 so non-ASCII file
  // names survive the conversion to std::filesystem::path.
  if (!WriteFileAtomic(std::filesystem::path(file.toStdU16String()),
                       std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                       &write_error)) {
    if (error != nullptr) *error = QString::fromStdString(write_error);
    return false;
  }
  return true;
}

}  // namespace torvane::app
