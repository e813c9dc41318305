// The print window: preview, zoom, print (or PDF) and printer set-up.
#include "app/print_preview_window.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/print_printer.h"
#include "app/print_renderer.h"
#include "app/qt_text.h"
#include "shell/settings_keys.h"

namespace torvane::app {

namespace {

// Zoom indices 0 to 3 map to these percentages; the index, not the percentage, is what gets stored
// in the settings.
constexpr int kZoomPercent[] = {25, 50, 75, 100};
// 210 × 297 mm expressed in tenths of a millimetre.
constexpr double kPageWidth = 2100, kPageHeight = 2970;  // A4, tenths of a millimetre
constexpr int kGap = 12;                                 // pixels around and between pages
// The page is painted at this resolution and scaled down to the screen, so that text keeps its
// proportions at every zoom.
constexpr double kPaintDpi = 720;

}  // namespace

// The pages one under the other at the zoom scale.
class PrintPageView final : public QWidget {
 public:
  // The view holds references to the window's pages, printer and printer check, so it sees every
  // SetPages call without copying anything. The window must therefore outlive the view.
  PrintPageView(const std::vector<PrintPage>& pages, QPrinter& printer,
                const std::function<bool()>& printers_installed)
      : pages_(pages), printer_(printer), printers_installed_(printers_installed) {
    setObjectName("PrevX1");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
  }

  // The view is one page wide plus a gap on each side, and gap plus page per page stacked down. It
  // always reserves at least one page slot. Example at 96 logical dpi and 50%: the page is about
  // 396.9 × 561.3 px, giving a view of 396 + 24 = 420 by (561.3 + 12) × 1 + 12 = 585 pixels.
  void SetPercent(int percent) {
    percent_ = percent;
    const QSizeF page = PagePixels();
    const size_t count = std::max<size_t>(1, pages_.size());
    setFixedSize(static_cast<int>(page.width()) + 2 * kGap,
                 static_cast<int>((page.height() + kGap) * static_cast<double>(count)) + kGap);
    update();
  }
  int percent() const { return percent_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QSizeF page = PagePixels();
    const QRectF printable = PrintableTenths();
    const double pixels_per_tenth = page.width() / kPageWidth;
    for (size_t i = 0; i < pages_.size(); ++i) {
      const QPointF origin(kGap, kGap + static_cast<double>(i) * (page.height() + kGap));
      painter.fillRect(QRectF(origin, page), Qt::white);
      // A pen width of 0 gives a cosmetic one-pixel dotted outline of the printable area at every
      // zoom.
      painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
      painter.drawRect(QRectF(origin + printable.topLeft() * pixels_per_tenth,
                              printable.size() * pixels_per_tenth));
      painter.save();
      painter.translate(origin + printable.topLeft() * pixels_per_tenth);
      // PaintPrintPage draws in 720-dpi units, and one such unit is 254 / 720 tenths of a
      // millimetre. Scaling by that times pixels_per_tenth maps those units onto the screen; for
      // example, 720 units = 1 inch = 254 tenths.
      painter.scale(pixels_per_tenth * 254.0 / kPaintDpi, pixels_per_tenth * 254.0 / kPaintDpi);
      PaintPrintPage(painter, pages_[i], kPaintDpi);
      painter.restore();
    }
  }

 private:
  // The physical page in screen pixels at the zoom.
  QSizeF PagePixels() const {
    // logicalDpiX / 254 gives screen pixels per tenth of a millimetre at 100%, which is then
    // scaled by the zoom.
    const double scale = logicalDpiX() / 254.0 * percent_ / 100.0;
    return {kPageWidth * scale, kPageHeight * scale};
  }
  // The printable area in tenths of a millimetre: the printer's, or the whole page for a PDF.
  QRectF PrintableTenths() const {
    // Without any printer, pages are saved as PDF, so the whole sheet counts as printable.
    if (!printers_installed_()) return {0, 0, kPageWidth, kPageHeight};
    const QRectF mm = printer_.pageLayout().paintRect(QPageLayout::Millimeter);
    // The printer reports the paint rectangle in millimetres; multiplying by 10 converts it to the
    // tenths used everywhere else here.
    return {mm.left() * 10, mm.top() * 10, mm.width() * 10, mm.height() * 10};
  }

  const std::vector<PrintPage>& pages_;
  QPrinter& printer_;
  const std::function<bool()>& printers_installed_;
  // The view shows 50% until SetZoomIndex sets its real value in the constructor.
  int percent_ = 50;
};

PrintPreviewWindow::PrintPreviewWindow(SettingsFile& settings, QPrinter& printer,
                                       Placement placement, QWidget* parent)
    : QDialog(parent), settings_(settings), printer_(printer), placement_(placement),
      printers_installed_(PrintersInstalled) {
  // The two placements get different object names. Only the Kept window restores and saves its
  // geometry and zoom.
  setObjectName(placement == Placement::Kept ? "AllPrintForm" : "SchedulePrintForm");
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);

  // The view is given references to pages_ and printers_installed_, which are members of this
  // window, and it reads them on every paint.
  view_ = new PrintPageView(pages_, printer_, printers_installed_);
  auto* scroll = new QScrollArea;
  scroll->setWidget(view_);
  scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  auto* zoom_box = new QGroupBox(Tr("倍率"));
  zoom_box->setObjectName("RadioGroup1");
  auto* zoom_layout = new QHBoxLayout(zoom_box);
  zoom_ = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(QString::number(kZoomPercent[i]) + "%");
    zoom_->addButton(button, i);
    zoom_layout->addWidget(button);
  }
  // A zoom click takes effect at once, but it is written to the settings only in the Kept
  // placement.
  connect(zoom_, &QButtonGroup::idClicked, this, [this](int index) {
    SetZoomIndex(index);
    if (placement_ == Placement::Kept) Write(settings_, kPrintZoomRatio, index);
  });

  auto* print = new QPushButton(Tr("印刷(&P)"));
  print->setObjectName("BitBtn2");
  connect(print, &QPushButton::clicked, this, &PrintPreviewWindow::Print);
  auto* setup = new QPushButton(Tr("ﾌﾟﾘﾝﾀ設定(&S)"));
  setup->setObjectName("BitBtn3");
  connect(setup, &QPushButton::clicked, this, &PrintPreviewWindow::PrinterSetup);
  auto* close = new QPushButton(Tr("閉じる"));
  close->setObjectName("BitBtn1");
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* bar = new QHBoxLayout;
  bar->addWidget(zoom_box);
  bar->addStretch();
  bar->addWidget(print);
  bar->addWidget(setup);
  bar->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(scroll, 1);

  if (placement_ == Placement::Kept) {
    // The stored position and size are applied exactly as read, with no check against the screen.
    move(Read(settings_, kPrintLocateLeft), Read(settings_, kPrintLocateTop));
    resize(Read(settings_, kPrintLocateWidth), Read(settings_, kPrintLocateHeight));
  } else {
    resize(630, 450);
  }
  // Applies the stored zoom; SetZoomIndex clamps it, so a missing or corrupt value still selects a
  // valid button.
  SetZoomIndex(Read(settings_, kPrintZoomRatio));
}

void PrintPreviewWindow::SetPages(std::vector<PrintPage> pages, const QString& caption) {
  pages_ = std::move(pages);
  setWindowTitle(caption);
  // Reapplies the stored zoom so the view is resized for the new page count. In the non-Kept
  // placement, this also discards any zoom clicked earlier, because that choice was never stored.
  SetZoomIndex(Read(settings_, kPrintZoomRatio));
}

// checkedId is -1 when no button is checked, and this is reported as index 0.
int PrintPreviewWindow::ZoomIndex() const { return std::max(0, zoom_->checkedId()); }

void PrintPreviewWindow::SetZoomIndex(int index) {
  // Clamping keeps an out-of-range stored index from reading past kZoomPercent or reaching a
  // button that does not exist.
  index = std::clamp(index, 0, 3);
  zoom_->button(index)->setChecked(true);
  view_->SetPercent(kZoomPercent[index]);
}

void PrintPreviewWindow::Print() {
  // With no pages, Print does nothing and shows no message.
  if (pages_.empty()) return;
  if (!printers_installed_()) {
    SavePagesAsPdf(pages_, this);
    return;
  }
  QString error;
  if (!PrintPagesOn(printer_, pages_, &error)) {
    QApplication::beep();
    QMessageBox::warning(this, windowTitle(), error);
  }
}

void PrintPreviewWindow::PrinterSetup() {
  if (!printers_installed_()) {
    QApplication::beep();
    QMessageBox::information(this, windowTitle(), NoPrinterMessage());
    return;
  }
  // A confirmed set-up may change the paper layout and its printable area, so the preview is
  // repainted.
  if (ShowPrinterSetup(printer_, this)) view_->update();
}

// Every way of closing passes through done, so the placement is saved and the shared printer is
// reset to A4 portrait before the next use.
void PrintPreviewWindow::done(int result) {
  SavePlacement();
  ResetToA4Portrait(printer_);
  QDialog::done(result);
}

void PrintPreviewWindow::SavePlacement() {
  if (placement_ != Placement::Kept) return;
  // The position is taken from the frame while the size comes from width() and height(), which
  // matches the constructor's move, which places the frame, and its resize, which sizes the
  // contents.
  const QRect frame = frameGeometry();
  Write(settings_, kPrintLocateTop, frame.top());
  Write(settings_, kPrintLocateLeft, frame.left());
  Write(settings_, kPrintLocateWidth, width());
  Write(settings_, kPrintLocateHeight, height());
}

}  // namespace torvane::app
