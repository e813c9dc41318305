// The results window "結果" (TkekkaDlg): a small stay-on-top window with the places 1 to 4 and
// the payoffs of every bet type of the race shown, as the race model's KekkaDlg labels hold them.
// It keeps its position in the settings file ("kekkaDlglocate": read when shown, written when
// closed) and redraws whenever the model changes.
#pragma once

#include <QDialog>
#include <QLabel>
#include <map>
#include <string>
#include <vector>

#include "analysis/race_model.h"
#include "shell/settings_file.h"

namespace torvane::app {

class ResultsWindow final : public QDialog {
  Q_OBJECT

 public:
  ResultsWindow(SettingsFile& settings, QWidget* parent = nullptr);

  // "表示": shown at the stored position.
  void ShowAtStoredPosition();
  // Every label from the model (caption included).
  void Refresh(const RaceModel& model);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  QLabel* Value(const char* family, int index, Qt::Alignment alignment);
  void SavePosition();

  SettingsFile& settings_;
  // Labels by family; entry i shows entry i of the model's family.
  std::map<std::string, std::vector<QLabel*>> families_;
};

}  // namespace torvane::app
