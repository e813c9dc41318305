/*
 * Implements the load-progress callbacks as a small on-top window: Begin resets and shows the bar,
 * Step moves the bar and relabels the window, and End hides it. Begin and Step pump pending events
 * while holding back user input, so the window repaints during a blocking load while clicks and
 * key presses wait.
 */
#include "app/please_wait_window.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/qt_text.h"

namespace torvane::app {

PleaseWaitWindow::PleaseWaitWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      label_(new QLabel(Tr("【読込処理中】少々お待ちください。"), this)),
      bar_(new QProgressBar(this)) {
  setFixedSize(256, 54);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(Color::InfoBackground()));
  setPalette(p);
  QFont bold = label_->font();
  bold.setBold(true);
  label_->setFont(bold);
  label_->setStyleSheet("color: red;");
  label_->setAlignment(Qt::AlignCenter);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(12);
  bar_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen();
  // Centres the window on the parent's screen, or on the primary screen if there is no parent; if
  // there is no screen at all, the window keeps its default position.
  if (screen) move(screen->availableGeometry().center() - rect().center());
}

void PleaseWaitWindow::Begin(int maximum) {
  // A zero or negative maximum becomes 1, so the bar still gets a valid range.
  bar_->setRange(0, std::max(maximum, 1));
  bar_->setValue(0);
  bar_->show();
  show();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PleaseWaitWindow::Step(int n, std::string_view label) {
  bar_->setValue(n);
  // The label text arrives in CP932 and is converted before it is shown.
  label_->setText(FromCp932(label));
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PleaseWaitWindow::End() { hide(); }

}  // namespace torvane::app
