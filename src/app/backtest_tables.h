// The tables of the 検証 window: the signals' figures (one row a signal, a check box in the name
// column choosing it for the chart), the same figures by month, venue or surface, the return rates
// of a sweep over the second snapshot's timing, and the race list behind one signal (a model, as a
// signal may have fired in a hundred thousand races).
//
// Every table sorts on every column: numbers by their value, texts by their text, the signals by
// their order. A return rate above 100 % is drawn in bold red on a pale red ground.
#pragma once

#include <QAbstractTableModel>
#include <QTableWidget>
#include <set>
#include <vector>

#include "backtest/backtest.h"

namespace torvane::app {

// The role holding the value a cell sorts by (a number or a text).
inline constexpr int kSortRole = Qt::UserRole + 1;
// The role of the signals table's name cell holding the signal (int of SignalId).
inline constexpr int kSignalRole = Qt::UserRole + 2;

// "12,345" (yen and counts) and "85.3%".
QString GroupedNumber(long long value);
QString Percent(double value);

// The signals table's columns and, for each signal, its row: the name (checked when in
// `charted`), races, tickets, stake, return, hits, hit rate, return rate, its 95 % interval, the
// largest drawdown and the longest losing run. Sorting is kept as the user set it.
void SetUpSignalTable(QTableWidget& table);
void FillSignalTable(QTableWidget& table, const BacktestResult& result,
                     const std::set<SignalId>& charted);
// The signals whose name cell is checked.
std::set<SignalId> CheckedSignals(const QTableWidget& table);

// A table of figures by group: the group, the signal and its figures without the interval, one
// row for every signal that fired in the group.
void SetUpGroupTable(QTableWidget& table);
void FillGroupTable(QTableWidget& table, const std::vector<FigureGroup>& groups);

// The sweep's table: a row per signal, a column per minute count ("20分前") with the return rate
// at that second snapshot (the races in its tip); each row's best return rate in bold (ties too).
void FillSweepTable(QTableWidget& table, const BacktestSweep& sweep);

// The races in which one signal fired: date, race, tickets, stake, return and the tickets with
// what each returned ("馬連  3- 5 1,230円"). Rows with a return are tinted.
class RaceListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Date, Race, Tickets, Stake, Return, Detail, ColumnCount };

  explicit RaceListModel(QObject* parent = nullptr);
  // The result must outlive the model's use of it (until the next Show or Clear).
  void Show(const BacktestResult* result, SignalId signal);
  void Clear();

  // The race (an index into result.races) of a model row.
  std::uint32_t RaceOf(int row) const;
  SignalId signal() const { return signal_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const BacktestResult* result_ = nullptr;
  SignalId signal_ = SignalId::Honmei;
  std::vector<std::uint32_t> rows_;  // indices into result.rows
};

}  // namespace torvane::app
