// The main window "Torvane２ for JRA-VAN Data Lab.": toolbar with the race header, the list panel
// (day list, race list, download label), the status panel (acquisition times, arrows, signal and
// results groups), the analysis pages and the status bar. It loads days and selects races
// through the controller and refreshes every bound widget when the model changes.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <string>

#include "acquire/odds_capture.h"
#include "app/jvlink_connection_window.h"
#include "app/model_binder.h"
#include "app/pages/pages.h"
#include "app/race_day_controller.h"
#include "app/window_commands.h"
#include "archive/odds_archive.h"

namespace torvane::app {

class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // link: JV-Link, initialised by the window when it is first shown; clock: the program's clock.
  MainWindow(RaceDayController& controller, JvLink& link, const Clock& clock,
             QWidget* parent = nullptr);

  // What the window tells of its JV-Link (the settings window "JV-Link接続設定" and a failed
  // JVInit's message); before the first show. Without it the window names it "エミュレータ".
  void SetJvLinkInUse(JvLinkInUse in_use) { jvlink_in_use_ = std::move(in_use); }

  // Runs a window command by name (window_commands.h); a command not built yet says so.
  void Run(const QString& command);
  // The check box "ｵｯｽﾞ自動取得" (AutoOzCheck) and the button "ｵｯｽﾞ手動取得" (OzGetBtn).
  QCheckBox* AutoCheck() const { return auto_check_; }
  QPushButton* ManualOddsButton() const { return manual_odds_button_; }
  // The status label's text.
  QString StatusLabel() const { return download_label_->text(); }
  // The status label DLlabel.
  void SetStatusLabel(const QString& text);
  // "リスト作成": the day list read again from the data folder (the race list emptied).
  void RefillDayList();
  // A modal information box after a beep.
  void ShowMessage(const QString& text);
  // The race list's selected position; -1 when none.
  int SelectedRace() const;

  // Loads a day entry (CP932) as choosing it in the day list does; false when the load stopped
  // (its message was shown).
  bool LoadDay(const std::string& day_entry);
  // Selects race-list position i as a click on the race list does.
  void SelectRace(int position);
  // Shows the analysis page of a caption path ("グラフ/得票率グラフ"); false when there is none.
  bool ShowTab(const QString& path);
  // The day list's entries as shown.
  QStringList DayListEntries() const;
  // The analysis at another pair of times: the shown day loaded again with the odds archive's
  // odds at the pair (the day files untouched), or with the recorded snapshots (nullopt); the
  // selected race stays selected. What the pair bar's buttons do.
  void ShowOddsPair(const std::optional<OddsPair>& pair);
  // The caption of the odds shown, above the analysis pages.
  QString OddsCaption() const;

  // "連続読込" (developer marker only): every day of the list loaded in turn, the window disabled
  // meanwhile. Returns the number of days that loaded.
  int LoadEveryDay();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool LoadDayNow(const std::string& day_entry);
  // Opens the odds archive; a failure (or a read-only archive) goes to the error log and the
  // status bar, and the window works on without capture.
  void OpenOddsArchive();
  QWidget* BuildToolbar();
  QWidget* BuildListPanel();
  QWidget* BuildStatusPanel();
  QTabWidget* BuildPages();
  // The pair bar above the pages: the caption, the first time of day, the minutes before post,
  // "この時刻で分析" and "記録したｽﾅｯﾌﾟｼｮｯﾄ".
  QWidget* BuildPairBar();
  // Fills the two lists with the selected race's recorded announcements when that race is not the
  // one listed already (or `force`), in the second form only.
  void RefillAnnouncementLists(bool force);
  void BuildMenus();
  void Refresh();
  void NotYetAvailable(const QString& command);
  void RestorePlacement();
  void SavePlacement();
  void ShowHelp();
  void ShowVersion();
  void ShowJvLinkSettings();
  // "分析表をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ" and "分析表をＣＳＶﾌｧｲﾙに出力" on the two horse tables.
  void AddTableContextMenus();
  void CopyTableToClipboard();
  void ExportTableCsv();

  RaceDayController& controller_;
  JvLink& link_;
  const Clock& clock_;
  ModelBinder binder_;
  // What the pages hold on to for the window's lifetime (their buttons call through it).
  PageContext page_context_{controller_, binder_, [this](const QString& c) { Run(c); }};
  DayReloadGate reload_gate_;
  // AppDir/odds.sqlite, opened once at start; its capture is off when it could not be opened.
  OddsArchive odds_archive_;
  OddsCapture odds_capture_{&odds_archive_, controller_.startup().error_log, clock_};
  WindowServices services_{*this, controller_, link_, clock_, reload_gate_, &odds_capture_};
  CommandTable commands_;
  QCheckBox* auto_check_ = nullptr;
  QPushButton* manual_odds_button_ = nullptr;
  bool link_initialised_ = false;
  JvLinkInUse jvlink_in_use_{QString::fromUtf8("エミュレータ"), QString(), {}};
  QComboBox* day_list_ = nullptr;     // DateCombo
  QListWidget* race_list_ = nullptr;  // DatList
  QLabel* download_label_ = nullptr;  // DLlabel
  QWidget* list_panel_ = nullptr;     // Panel5
  QTabWidget* pages_ = nullptr;       // PageControl1
  class StartPanel* start_panel_ = nullptr;  // in the pages' place while no race is shown
  QLabel* odds_caption_ = nullptr;
  QTimeEdit* pair_first_ = nullptr;
  QSpinBox* pair_minutes_ = nullptr;
  // The second form of the pair: two of the selected race's recorded announcements.
  QComboBox* pair_mode_ = nullptr;
  QWidget* pair_by_minutes_ = nullptr;        // the first time of day and the minutes
  QWidget* pair_by_announcements_ = nullptr;  // the two lists of announcements
  QComboBox* pair_first_announcement_ = nullptr;
  QComboBox* pair_second_announcement_ = nullptr;
  std::string listed_race_key_;  // the race whose announcements the lists hold
  QPushButton* pair_show_ = nullptr;
  QPushButton* pair_recorded_ = nullptr;
  QToolButton* previous_race_ = nullptr;  // UpDown1
  QToolButton* next_race_ = nullptr;
  QAction* close_list_action_ = nullptr;  // N5
  bool refilling_ = false;
  class HelpWindow* help_ = nullptr;
};

}  // namespace torvane::app
