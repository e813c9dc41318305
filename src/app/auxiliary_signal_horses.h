// The signal-horse window "Myシグナル馬" (TmemoForm): a registration page that ticks horses of the
// race on screen and registers their names, and a deletion page that removes names from the list.
// The list is the one the start-up loaded (StartupState::signal_horses, which the analysis table
// marks against); every change is saved to "memoba.mem" at once and the race on screen is
// selected again, so the analysis table shows the marks of the new list.
#pragma once

#include <QDialog>
#include <QTabWidget>
#include <QTableWidget>
#include <string>
#include <vector>

#include "app/window_commands.h"

namespace torvane::app {

class SignalHorseWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit SignalHorseWindow(WindowServices& services, QWidget* parent = nullptr);

  // Refills both pages for an opening and chooses the active page; false (after its message)
  // when the window is not to be shown.
  bool Prepare();

  // A click on body row `row` (0-based) of the registration table: "1" and empty swap.
  void ToggleRow(int row);
  // "登録(&R)": the ticked names added to the list and saved, with the confirmation.
  void Register();
  // "削除(&D)": data rows first..last (0-based) of the registered-name table deleted, the list
  // rebuilt from the rows left and saved.
  void DeleteRows(int first, int last);
  // "削除(&D)" on the table's selection.
  void DeleteSelection();

  QTabWidget* pages() const { return pages_; }
  QTableWidget* registration() const { return registration_; }  // StringGrid1
  QTableWidget* registered() const { return registered_; }      // StringGrid2

 private:
  QWidget* BuildRegistrationPage();
  QWidget* BuildDeletionPage();
  void FillRegistration();
  // The registered-name table from the list; numbers "%5d" or plain decimals.
  void FillRegistered(bool padded_numbers);
  bool SaveList();
  void ReselectRace();

  WindowServices& services_;
  QTabWidget* pages_;
  QWidget* registration_page_ = nullptr;
  QWidget* deletion_page_ = nullptr;
  QTableWidget* registration_ = nullptr;
  QTableWidget* registered_ = nullptr;
  // The horse names of the registration rows as the analysis table holds them (CP932).
  std::vector<std::string> names_;
};

// The button "Myｼｸﾞﾅﾙ馬": the window (made at the first opening and kept) shown modally.
void OpenSignalHorseWindow(WindowServices& services);

}  // namespace torvane::app
