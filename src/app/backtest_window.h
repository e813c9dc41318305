// The 検証 window: what following each signal and bet proposal would have returned over the stored
// days (backtest/backtest.h). The conditions on the left (period, venues, surfaces, distance,
// class, runners, bet types, the pair of times), "検証開始" and "中止" with a progress bar; on the
// right the signals' table (and the same by month, venue and surface), the cumulative return rate
// of the signals checked in the table with the baseline, and the races behind the selected
// signal — a double-click opens that race in the main window. "ﾀｲﾐﾝｸﾞ比較" replays the same
// conditions from the odds archive at several second snapshots and puts each signal's return
// rates side by side. "CSV出力" writes any of the tables as CP932 CSV for Excel, atomically.
//
// The run goes on a thread of its own (backtest_job.h); the window stays usable and can be closed
// meanwhile (closing cancels the run).
#pragma once

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QWidget>
#include <QtCharts/QChartView>
#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/backtest_job.h"
#include "app/backtest_tables.h"
#include "app/window_commands.h"

namespace torvane::app {

class BacktestWindow final : public QWidget {
  Q_OBJECT

 public:
  // The tables CSV出力 writes.
  enum class Table { Signals, ByMonth, ByVenue, BySurface, Races, Sweep };

  BacktestWindow(WindowServices& services, QWidget* parent);

  // "検証開始": the options from the fields, checked (a message box for a refused condition),
  // and the run started; false when refused or already running.
  bool Start();
  // "ﾀｲﾐﾝｸﾞ比較": the same options, replayed from the odds archive once per minute count of the
  // field (the second snapshot that many minutes before post); false when refused or running.
  bool StartSweep();
  // "中止".
  void Cancel();
  // The period's bounds follow the stored days (days downloaded since): a bound still at the
  // first or last stored day moves with it; a bound the user chose stays.
  void FollowStoredDays();
  bool running() const { return job_.running(); }
  // The last finished run and the options it ran with.
  const BacktestResult& result() const { return job_.result(); }
  // The options the fields stand for; nullopt with the message (Japanese) when refused.
  std::optional<BacktestOptions> OptionsFromFields(QString& problem) const;

  // Writes a table as CP932 CSV to path, atomically; false with the message.
  bool ExportCsv(Table table, const std::filesystem::path& path, QString& error) const;
  // Opens the race of the race list's row (as shown, sorted) in the main window.
  void OpenRace(int row);

  QTableWidget* signal_table() const { return signal_table_; }
  QTableWidget* sweep_table() const { return sweep_table_; }
  QTableView* race_list() const { return race_list_; }
  QChartView* chart() const { return chart_; }
  QLabel* summary() const { return summary_; }
  QProgressBar* progress() const { return progress_; }
  QPlainTextEdit* messages() const { return messages_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildConditions();
  QWidget* BuildResults();
  void SetRunning(bool running);
  void Finished();
  void ShowResult();
  void ShowSweep();
  void Redraw();
  void ShowRacesOf(SignalId signal);
  void ChooseCsv(Table table);
  void Refuse(const QString& text);

  WindowServices& services_;
  BacktestJob job_;
  std::optional<OddsPair> ran_pair_;  // the pair of the run shown
  bool filling_ = false;
  // The conditions.
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QDate stored_first_, stored_last_;  // the stored days' bounds when last followed
  QToolButton* venues_ = nullptr;
  QToolButton* classes_ = nullptr;
  std::array<QCheckBox*, kSurfaceCount - 1> surfaces_{};  // 芝, ダート, 障害
  QSpinBox* min_distance_ = nullptr;
  QSpinBox* max_distance_ = nullptr;
  QSpinBox* min_runners_ = nullptr;
  QSpinBox* max_runners_ = nullptr;
  std::array<QCheckBox*, kBetTypeCount> bets_{};
  QCheckBox* use_pair_ = nullptr;
  QTimeEdit* pair_first_ = nullptr;
  QSpinBox* pair_minutes_ = nullptr;
  QLineEdit* sweep_minutes_ = nullptr;
  QPushButton* sweep_start_ = nullptr;
  int sweep_first_hhmm_ = 0;  // the first time of the sweep shown
  QWidget* conditions_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QToolButton* csv_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPlainTextEdit* messages_ = nullptr;
  // The results.
  QLabel* summary_ = nullptr;
  QTableWidget* signal_table_ = nullptr;
  std::array<QTableWidget*, 3> group_tables_{};  // month, venue, surface
  QTableWidget* sweep_table_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QChartView* chart_ = nullptr;
  QLabel* races_caption_ = nullptr;
  RaceListModel races_;
  QSortFilterProxyModel sorted_races_;
  QTableView* race_list_ = nullptr;
  std::set<SignalId> charted_{SignalId::Honmei};
};

}  // namespace torvane::app
