/*
 * Builds the splash picture in code, the fixed-size version dialog that shows it with the version
 * texts, and a help window that browses pages compiled into the program as Qt resources. The
 * resource registration runs in the help window's constructor, before the browser is pointed at
 * ":/help".
 */
#include "app/help_windows.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "torvane_version.h"

// The help pages are compiled into the library; a static library registers them by hand.
static void RegisterHelpPages() { Q_INIT_RESOURCE(help); }

namespace torvane::app {

QPixmap SplashPicture() {
  // The size matches the one the splash is declared with; the gradient runs top to bottom over the
  // full 202 px height.
  QPixmap picture(309, 202);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, 202);
  sky.setColorAt(0, QColor(20, 60, 40));
  sky.setColorAt(1, QColor(60, 140, 80));
  painter.fillRect(picture.rect(), sky);
  // A turf course: two white rails bending round the final corner.
  painter.setPen(QPen(QColor(240, 240, 240), 3));
  // Angles are in sixteenths of a degree: each arc starts at 30° and sweeps 120°. The rectangles
  // extend past the picture, so only the upper part of each ellipse shows.
  painter.drawArc(QRect(-120, 120, 560, 200), 30 * 16, 120 * 16);
  painter.drawArc(QRect(-90, 140, 500, 170), 30 * 16, 120 * 16);
  painter.setPen(Qt::white);
  QFont title = painter.font();
  title.setPixelSize(36);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(0, 40, 309, 50), Qt::AlignCenter, "Torvane 2");
  QFont line = painter.font();
  line.setPixelSize(16);
  line.setBold(false);
  painter.setFont(line);
  painter.drawText(QRect(0, 92, 309, 24), Qt::AlignCenter, "for JRA-VAN Data Lab.");
  painter.setPen(QColor(220, 230, 220));
  line.setPixelSize(11);
  painter.setFont(line);
  // The version text is right-aligned in a 300 px box, leaving a 9 px margin at the right edge.
  painter.drawText(QRect(0, 176, 300, 20), Qt::AlignRight | Qt::AlignVCenter, kVersionText);
  return picture;
}

VersionWindow::VersionWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Tr("ﾊﾞｰｼﾞｮﾝ情報"));
  auto* layout = new QVBoxLayout(this);
  auto* picture = new QLabel(this);
  picture->setPixmap(SplashPicture());
  layout->addWidget(picture, 0, Qt::AlignCenter);
  layout->addWidget(new QLabel(Tr("Torvane２ for JRA-VAN Data Lab."), this), 0, Qt::AlignCenter);
  auto* version = new QLabel(kVersionText, this);
  version->setObjectName("VersionLabel");
  layout->addWidget(version, 0, Qt::AlignCenter);
  // The release of this build (the package's version), beside the fixed version text.
  auto* release = new QLabel(QStringLiteral("torvane %1").arg(kProgramVersion), this);
  release->setObjectName("ProgramVersionLabel");
  layout->addWidget(release, 0, Qt::AlignCenter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  // Fixing the size to the hint must stay after every widget is added; otherwise the dialog would
  // lock to a smaller layout.
  setFixedSize(sizeHint());
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  // Registered before setSearchPaths so that ":/help" and the qrc index page resolve.
  RegisterHelpPages();
  setWindowTitle(Tr("Torvane２ ヘルプ"));
  // The search path lets relative links inside the help pages resolve within the compiled-in
  // pages.
  browser_->setSearchPaths({":/help"});
  browser_->setOpenLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(640, 520);
}

void HelpWindow::ShowContents() {
  browser_->setSource(QUrl("qrc:/help/index.html"));
  show();
  // raise and activateWindow bring a window that is already open to the front, rather than leaving
  // it behind the main window.
  raise();
  activateWindow();
}

}  // namespace torvane::app
