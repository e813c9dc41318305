/*
 * Connects the core's bet file and notation functions to the main window. WriteBetFileCommand
 * passes the selected race, if there is one, to WriteBetFile and picks how to show the result
 * message by its outcome. NotationWindow lists the notation items, preselects the one
 * InitialNotationItem finds in the application folder, and saves the chosen index with
 * SaveNotation. Every message from the core arrives as CP932 and is converted with FromCp932
 * before display.
 */
#include "app/auxiliary_bet_file.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "racing/bytes.h"
#include "simulation/bet_file.h"
#include "simulation/bet_notation.h"

namespace torvane::app {

void WriteBetFileCommand(WindowServices& services) {
  RaceDayController& controller = services.controller;
  MainWindow& window = services.window;
  std::optional<RaceContext> selection;
  // A race context is passed only when a day is loaded, its day entry is not blank and a race is
  // current; otherwise WriteBetFile receives a null context.
  if (controller.day_loaded() && !IsBlank(controller.day_entry()) &&
      controller.current_race() >= 0)
    selection.emplace(controller.Context());

  const BetFileResult result = WriteBetFile(controller.model(), selection ? &*selection : nullptr,
                                            controller.startup().app_dir);
  // Success gets an information box and the two refusals go through the window's ShowMessage; only
  // a failed write beeps before its warning.
  switch (result.outcome) {
    case BetFileOutcome::Written:
      QMessageBox::information(&window, window.windowTitle(), FromCp932(result.message_cp932));
      break;
    case BetFileOutcome::NoRaceSelected:
    case BetFileOutcome::NoTickets:
      window.ShowMessage(FromCp932(result.message_cp932));
      break;
    case BetFileOutcome::WriteFailed:
      QApplication::beep();
      QMessageBox::warning(&window, window.windowTitle(), FromCp932(result.message_cp932));
      break;
  }
}

NotationWindow::NotationWindow(std::filesystem::path app_dir, QWidget* parent)
    : QDialog(parent), app_dir_(std::move(app_dir)) {
  setObjectName("SetSRFForm");
  setWindowTitle(Tr("買い目ﾌｧｲﾙ表記設定"));

  auto* text = new QLabel(
      Tr("買い目ﾌｧｲﾙの「三連複」の表記を設定できます。投票ｿﾌﾄによって対応する表記が違う場合が"
         "ありますので、それに応じて変更してください。"),
      this);
  text->setWordWrap(true);

  items_ = new QComboBox(this);
  items_->setObjectName("ComboBox1");
  for (std::string_view item : NotationItems()) items_->addItem(FromCp932(item));
  // With no item chosen the list shows the default word.
  items_->setPlaceholderText(FromCp932(DefaultBetTypeWord()));
  // An index of -1 leaves no item current, which makes the combo box show the placeholder text.
  items_->setCurrentIndex(InitialNotationItem(app_dir_).value_or(-1));

  auto* save = new QPushButton(Tr("設定を保存"), this);
  save->setObjectName("SaveBtn");
  save->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, &NotationWindow::Save);

  auto* row = new QHBoxLayout;
  row->addWidget(items_, 1);
  row->addWidget(save);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(row);
  resize(380, 130);
}

void NotationWindow::Save() {
  const int index = items_->currentIndex();
  std::string error;
  // A negative index, meaning no choice, is passed as nullopt. A failure beeps and warns, but the
  // window stays open either way.
  if (!SaveNotation(app_dir_, index >= 0 ? std::optional<int>(index) : std::nullopt, &error)) {
    QApplication::beep();
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
  }
}

void OpenNotationWindow(WindowServices& services) {
  // The window is created on the stack and run modally, so it is destroyed as soon as exec
  // returns.
  NotationWindow window(services.controller.startup().app_dir, &services.window);
  window.exec();
}

}  // namespace torvane::app
