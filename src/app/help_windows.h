// The windows around the main window: the splash shown while the program starts (a picture of
// our own, 309 × 202), the version window and the help window (our Japanese help pages, shipped
// inside the program, in place of the Windows help file).
#pragma once

#include <QDialog>
#include <QSplashScreen>
#include <QTextBrowser>

namespace torvane::app {

// The version text of the program.
inline constexpr const char* kVersionText = "Version.1.32";

// The splash: borderless, centred, 309 × 202, with the title "Torvane 2" and
// "for JRA-VAN Data Lab.".
QPixmap SplashPicture();

// "ﾊﾞｰｼﾞｮﾝ情報": the program's name and the version text, modal.
class VersionWindow final : public QDialog {
 public:
  explicit VersionWindow(QWidget* parent = nullptr);
};

// The help window, opened at the table of contents ("目次").
class HelpWindow final : public QWidget {
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  void ShowContents();

 private:
  QTextBrowser* browser_;
};

}  // namespace torvane::app
