/*
 * Runs the companion odds import and the choice of its folder for the main window.
 * ImportCompanionOddsCommand fills a CompanionImportRequest from the controller and startup state
 * and runs ImportCompanionOdds under a wait cursor. It then shows the outcome message, puts any
 * archive error in the status label, shows any per-file errors in one warning, and reloads the
 * current day entry. ChooseCompanionFolderCommand stores a chosen folder as CP932 under the
 * settings key kDirJikeiretu and mirrors it in the startup state.
 */
#include "app/auxiliary_companion.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <string>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "auxiliary/companion_odds_import.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/settings_keys.h"

namespace torvane::app {
namespace {

// A CP932 message with CR LF line ends as a message box shows it.
QString BoxText(const std::string& cp932) {
  QString text = FromCp932(cp932);
  // Each CR LF pair becomes a single LF, so the box shows one line break per line end.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace

void ImportCompanionOddsCommand(WindowServices& services) {
  RaceDayController& controller = services.controller;
  MainWindow& window = services.window;
  StartupState& startup = controller.startup();

  CompanionImportRequest request;
  // Without a loaded day the request carries a null day pointer.
  request.day = controller.day_loaded() ? &controller.day() : nullptr;
  request.day_entry = controller.day_entry();
  request.app_dir = startup.app_dir;
  request.data_dir = DataDir(startup.app_dir);
  request.folder_setting = Read(startup.settings, kDirJikeiretu);
  request.capture = services.odds_capture;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  const CompanionImportOutcome outcome = ImportCompanionOdds(request);
  QApplication::restoreOverrideCursor();
  // Any status other than Imported shows only the message and skips the reload.
  if (outcome.status != CompanionImportStatus::Imported) {
    window.ShowMessage(BoxText(outcome.message));
    return;
  }
  QMessageBox::information(&window, window.windowTitle(), BoxText(outcome.message));
  if (!outcome.archive_error.empty()) {  // already in the error log
    QApplication::beep();
    window.SetStatusLabel(FromCp932(outcome.archive_error));
  }
  if (!outcome.file_errors.empty()) {
    QString errors;
    for (const std::string& error : outcome.file_errors)
      errors += (errors.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(error);
    QApplication::beep();
    QMessageBox::warning(&window, window.windowTitle(), errors);
  }
  // The new snapshots show after the day is read again.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The entry is copied into a local string before LoadDay is called with it.
  const std::string day_entry = controller.day_entry();
  window.LoadDay(day_entry);
  QApplication::restoreOverrideCursor();
}

void ChooseCompanionFolderCommand(WindowServices& services) {
  MainWindow& window = services.window;
  StartupState& startup = services.controller.startup();
  const std::string stored = Read(startup.settings, kDirJikeiretu);
  // A blank stored value starts the dialog in the application folder; otherwise it starts at the
  // stored folder, converted from CP932.
  const QString start = IsBlank(stored) ? QString::fromStdString(startup.app_dir.string())
                                        : FromCp932(stored);
  const QString chosen =
      QFileDialog::getExistingDirectory(&window, Tr("時系列ｵｯｽﾞﾃﾞｰﾀﾌｫﾙﾀﾞの指定"), start);
  if (chosen.isEmpty()) return;
  // A folder name containing characters that CP932 cannot hold is refused rather than stored.
  const std::optional<std::string> folder = Utf8ToCp932(chosen.toStdString());
  std::string error;
  if (!folder) {
    error = "フォルダ名に使えない文字があります：" + chosen.toStdString();
  } else if (Write(startup.settings, kDirJikeiretu, *folder, &error)) {
    startup.companion_folder = *folder;
    return;
  }
  QApplication::beep();
  QMessageBox::warning(&window, window.windowTitle(), QString::fromStdString(error));
}

}  // namespace torvane::app
