// The copy window "クリップボードへコピー" (TClipForm): the nine tables of any race of the loaded
// day copied to the clipboard as tab-separated text for spreadsheets, each copy shown in the
// window with its confirmation. The texts are the core's (export/clipboard_texts.h); the window
// only picks the race and kind and carries the text to the clipboard.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/window_commands.h"
#include "export/clipboard_texts.h"
#include "racing/day_data.h"

namespace torvane::app {

class CopyWindow final : public QDialog {
  Q_OBJECT

 public:
  // day: the loaded day; day_text the day list's entry (D), races the race list's entries (R), all
  // CP932; selected: the race-list position to show first.
  CopyWindow(const DayData& day, std::string day_text, std::vector<std::string> races,
             int selected, QWidget* parent = nullptr);

  // A press of the button of `kind`: the text of the race chosen in DateCombo on the clipboard
  // and in RichEdit1, the confirmation in Label1 and the hint in Label2.
  void Copy(CopyKind kind);

 private:
  const DayData& day_;
  std::string day_text_;
  std::vector<std::string> races_;
  QLabel* date_label_;      // DateLabel
  QComboBox* race_combo_;   // DateCombo
  QLabel* confirmation_;    // Label1
  QLabel* hint_;            // Label2
  QPlainTextEdit* text_;    // RichEdit1
};

// The menu item "クリップボードへコピー(&C)": refuses without a loaded day ("データが読み込まれて
// いません。") or when the current race has no win/place snapshot ("オッズが未取得です。"),
// otherwise shows the copy window modally.
void OpenCopyWindow(WindowServices& services);

}  // namespace torvane::app
