// The stored-data download window "ＪＶデータ取込" (TGetDataForm): the from-date picker filled
// from LastTime, the option radio buttons, the two progress bars, the list of stored records, the
// start and cancel buttons and "JVLink設定". It is the view of StoredDataDownload; the 10-ms
// status timer is a wait in a local event loop, so the window stays responsive while files come.
#pragma once

#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <functional>

#include "acquire/stored_data_download.h"
#include "app/busy_cursor.h"

namespace torvane::app {

class DownloadWindow final : public QDialog, public StoredDataDownloadView {
  Q_OBJECT

 public:
  // guard runs a download unless another JV-Link cycle runs (then false): the one-cycle rule of
  // the main window.
  using Guard = std::function<bool(const std::function<void()>&)>;
  DownloadWindow(JvLink& link, SettingsFile& settings, const Clock& clock,
                 std::filesystem::path data_dir, Guard guard, QWidget* parent = nullptr);

  // "データ取込み開始" (also the button's click).
  void StartDownload();
  // "データ取込み中止": asks "データ取込を中止します。実行しますか？" first.
  void AskCancel();
  const StoredDataDownloadOutcome& last_outcome() const { return outcome_; }

  // StoredDataDownloadView
  void Beep() override;
  void Message(std::string_view text) override;
  void Label(std::string_view text) override;
  void DownloadBar(int position, int maximum) override;
  void ReadBar(int position, int maximum) override;
  void ClearList() override;
  void AddListLine(std::string_view line) override;
  void BusyCursor(bool busy) override { busy_cursor_.Set(busy); }
  void ShowLastTime(std::string_view text) override;
  void ProcessMessages() override;
  void WaitForTick() override;

 protected:
  void reject() override;  // no closing while a run goes on

 private:
  StoredDataDownload download_;
  Guard guard_;
  StoredDataDownloadOutcome outcome_;
  QPushButton* start_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* progress_label_ = nullptr;
  QProgressBar* download_bar_ = nullptr;
  QProgressBar* read_bar_ = nullptr;
  QListWidget* list_ = nullptr;
  QDateTimeEdit* picker_ = nullptr;
  QRadioButton* normal_ = nullptr;
  QRadioButton* this_week_ = nullptr;
  QLabel* last_time_ = nullptr;  // Label5, hidden
  BusyCursorState busy_cursor_;
};

}  // namespace torvane::app
