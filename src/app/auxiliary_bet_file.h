// The bet file of the trio simulation's tickets ("買い目ﾌｧｲﾙ") and the notation window
// "買い目ﾌｧｲﾙ表記設定" (TSetSRFForm) that chooses how the bet files spell 三連複. The file, its
// name, lines and message are the core's (simulation/bet_file.h, bet_notation.h).
#pragma once

#include <QComboBox>
#include <QDialog>
#include <filesystem>
#include <string_view>

#include "app/window_commands.h"

namespace torvane::app {

// "買い目ﾌｧｲﾙ": writes the selected race's tickets and shows the confirmation, or the refusal
// ("ﾃﾞｰﾀを読み込んでください。", "買い目が作成されていません。") after a beep.
void WriteBetFileCommand(WindowServices& services);

class NotationWindow final : public QDialog {
  Q_OBJECT

 public:
  // Selects the item the notation file holds (none when it holds no item).
  explicit NotationWindow(std::filesystem::path app_dir, QWidget* parent = nullptr);

  // "設定を保存": the chosen item becomes the notation file's only line; nothing is written
  // without a choice. The window stays open.
  void Save();

 private:
  std::filesystem::path app_dir_;
  QComboBox* items_;
};

// "買い目ﾌｧｲﾙ表記設定": the notation window, modal.
void OpenNotationWindow(WindowServices& services);

}  // namespace torvane::app
