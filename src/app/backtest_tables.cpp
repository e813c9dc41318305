/*
 * Fills the 検証 window's tables and serves its race list. Every cell is a SortedItem holding a sort
 * key beside its text. Refill wraps each fill so rows go in unsorted and the user's column order
 * is reapplied afterwards. The signal, group and sweep fillers build rows from the backtest's
 * figures. RaceListModel keeps only indices of one signal's rows and reads the result on each
 * request.
 */
#include "app/backtest_tables.h"

#include <QBrush>
#include <QFont>
#include <QHeaderView>

#include "app/qt_text.h"

namespace torvane::app {
namespace {

// A cell that sorts by kSortRole rather than by its text.
class SortedItem final : public QTableWidgetItem {
 public:
  SortedItem(const QString& text, const QVariant& key) : QTableWidgetItem(text) {
    setData(kSortRole, key);
    // Enabled and selectable only, so cells are never editable; the signals table adds the check
    // flag itself.
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  // Compares sort keys as text if either is a string, otherwise as numbers, so numeric cells do
  // not sort by their grouped text ("9" after "10,000").
  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant a = data(kSortRole), b = other.data(kSortRole);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
      return a.toString() < b.toString();
    return a.toDouble() < b.toDouble();
  }
};

SortedItem* Number(long long value) {
  auto* item = new SortedItem(GroupedNumber(value), static_cast<double>(value));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

SortedItem* Rate(double value) {
  auto* item = new SortedItem(Percent(value), value);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

const QColor kProfitText(0xC0, 0x00, 0x00);
const QColor kProfitGround(0xFF, 0xE4, 0xE4);

// The return rate's cell, marked above 100 %.
SortedItem* ReturnRate(const SignalFigures& f) {
  SortedItem* item = Rate(f.return_rate);
  // Only a signal that staked anything is marked, so an empty row is never highlighted.
  if (f.stake > 0 && f.return_rate > 100.0) {
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setForeground(kProfitText);
    item->setBackground(kProfitGround);
    item->setToolTip(Tr("回収率が100%を超えています"));
  }
  return item;
}

// The figures common to both tables from column `at` on: races … return rate.
void SetFigures(QTableWidget& table, int row, int at, const SignalFigures& f) {
  // Seven cells from `at`: races, tickets, stake, return, hits, hit rate and return rate.
  table.setItem(row, at++, Number(f.races));
  table.setItem(row, at++, Number(f.tickets));
  table.setItem(row, at++, Number(f.stake));
  table.setItem(row, at++, Number(f.returned));
  table.setItem(row, at++, Number(f.hits));
  table.setItem(row, at++, Rate(f.hit_rate));
  table.setItem(row, at, ReturnRate(f));
}

QStringList Captions(std::initializer_list<const char*> utf8) {
  QStringList out;
  for (const char* caption : utf8) out << Tr(caption);
  return out;
}

void SetUpTable(QTableWidget& table, const QStringList& captions) {
  table.setColumnCount(static_cast<int>(captions.size()));
  table.setHorizontalHeaderLabels(captions);
  table.setSelectionBehavior(QAbstractItemView::SelectRows);
  table.setSelectionMode(QAbstractItemView::SingleSelection);
  table.setEditTriggers(QAbstractItemView::NoEditTriggers);
  table.verticalHeader()->setVisible(false);
  table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
  table.setAlternatingRowColors(true);
  table.setSortingEnabled(true);
}

// Refills a sorted table: sorting is switched off while the rows go in, then the user's order is
// applied again.
template <typename Fill>
void Refill(QTableWidget& table, int rows, Fill fill) {
  const int column = table.horizontalHeader()->sortIndicatorSection();
  const Qt::SortOrder order = table.horizontalHeader()->sortIndicatorOrder();
  // With sorting on, each setItem would re-sort and move rows, so later cells meant for the same
  // row would land in other rows.
  table.setSortingEnabled(false);
  table.clearContents();
  table.setRowCount(rows);
  fill();
  table.setSortingEnabled(true);
  // The set-up functions leave the indicator at -1, so until the user clicks a header the rows
  // keep their filling order.
  if (column >= 0 && column < table.columnCount()) table.sortItems(column, order);
  table.resizeColumnsToContents();
}

QString SignalCaption(SignalId signal) {
  QString name = FromCp932(SignalName(signal));
  if (IsBaseline(signal)) name += Tr("（基準）");
  return name;
}

SortedItem* SignalItem(SignalId signal) {
  // Sorts by the signal's enum order rather than its name; the tooltip shows SignalIdText.
  auto* item = new SortedItem(SignalCaption(signal), static_cast<int>(signal));
  item->setData(kSignalRole, static_cast<int>(signal));
  item->setToolTip(QString::fromLatin1(SignalIdText(signal).data(),
                                       static_cast<int>(SignalIdText(signal).size())));
  if (IsBaseline(signal)) item->setForeground(QColor(0x60, 0x60, 0x60));
  return item;
}

}  // namespace

QString GroupedNumber(long long value) {
  QString digits = QString::number(value < 0 ? -value : value);
  // Commas go in from the right on the digits of the magnitude: 1234567 becomes "1234,567" at 4,
  // then "1,234,567" at 1; the sign is put in front afterwards.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ',');
  return value < 0 ? QStringLiteral("-") + digits : digits;
}

// One decimal: 85.27 becomes "85.3%".
QString Percent(double value) { return QString::number(value, 'f', 1) + QStringLiteral("%"); }

void SetUpSignalTable(QTableWidget& table) {
  SetUpTable(table, Captions({"ｼｸﾞﾅﾙ", "ﾚｰｽ数", "点数", "投資額", "払戻額", "的中数", "的中率",
                              "回収率", "回収率95%区間", "最大ﾄﾞﾛｰﾀﾞｳﾝ", "最長連敗"}));
  table.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void FillSignalTable(QTableWidget& table, const BacktestResult& result,
                     const std::set<SignalId>& charted) {
  // Every signal gets a row, fired or not, in kAllSignals order.
  Refill(table, kSignalCount, [&] {
    int row = 0;
    for (SignalId signal : kAllSignals) {
      const SignalFigures& f = result.totals[static_cast<size_t>(signal)];
      SortedItem* name = SignalItem(signal);
      name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
      name->setCheckState(charted.count(signal) ? Qt::Checked : Qt::Unchecked);
      table.setItem(row, 0, name);
      SetFigures(table, row, 1, f);
      auto* interval = new SortedItem(
          f.races > 0 ? Percent(f.ci_low) + Tr("〜") + Percent(f.ci_high) : QString(), f.ci_low);
      interval->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table.setItem(row, 8, interval);
      table.setItem(row, 9, Number(f.max_drawdown));
      table.setItem(row, 10, Number(f.longest_losing_run));
      ++row;
    }
  });
}

std::set<SignalId> CheckedSignals(const QTableWidget& table) {
  std::set<SignalId> out;
  for (int row = 0; row < table.rowCount(); ++row)
    if (const QTableWidgetItem* item = table.item(row, 0);
        item && item->checkState() == Qt::Checked)
      out.insert(static_cast<SignalId>(item->data(kSignalRole).toInt()));
  return out;
}

void SetUpGroupTable(QTableWidget& table) {
  SetUpTable(table, Captions({"区分", "ｼｸﾞﾅﾙ", "ﾚｰｽ数", "点数", "投資額", "払戻額", "的中数",
                              "的中率", "回収率", "最大ﾄﾞﾛｰﾀﾞｳﾝ", "最長連敗"}));
  table.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void FillGroupTable(QTableWidget& table, const std::vector<FigureGroup>& groups) {
  // Rows are counted with the same races > 0 test the filler uses, so the row count matches the
  // rows filled.
  int rows = 0;
  for (const FigureGroup& group : groups)
    for (const SignalFigures& f : group.figures) rows += f.races > 0 ? 1 : 0;
  Refill(table, rows, [&] {
    int row = 0, order = 0;
    for (const FigureGroup& group : groups) {
      for (SignalId signal : kAllSignals) {
        const SignalFigures& f = group.figures[static_cast<size_t>(signal)];
        if (f.races == 0) continue;
        // Groups keep the engine's order (months in time order) when sorted by their column.
        table.setItem(row, 0, new SortedItem(FromCp932(group.key), order));
        table.setItem(row, 1, SignalItem(signal));
        SetFigures(table, row, 2, f);
        table.setItem(row, 9, Number(f.max_drawdown));
        table.setItem(row, 10, Number(f.longest_losing_run));
        ++row;
      }
      // order advances once per group, so every row of a group shares one key.
      ++order;
    }
  });
}

void FillSweepTable(QTableWidget& table, const BacktestSweep& sweep) {
  QStringList captions{Tr("ｼｸﾞﾅﾙ")};
  for (int minutes : sweep.minutes) captions << Tr("%1分前").arg(minutes);
  // Set up again on every fill, since the columns follow sweep.minutes.
  SetUpTable(table, captions);
  // With no minute counts there are no rows.
  Refill(table, sweep.minutes.empty() ? 0 : kSignalCount, [&] {
    int row = 0;
    for (SignalId signal : kAllSignals) {
      const size_t s = static_cast<size_t>(signal);
      table.setItem(row, 0, SignalItem(signal));
      int best = -1;
      for (size_t i = 0; i < sweep.minutes.size(); ++i) {
        // Entries missing for a minute count are read as no races and a rate of 0.
        const int races = i < sweep.races[s].size() ? sweep.races[s][i] : 0;
        const double rate = i < sweep.return_rates[s].size() ? sweep.return_rates[s][i] : 0.0;
        // best is the first index with the highest rate among those that fired: rates 92, 105, 105
        // give best 1.
        if (races > 0 && (best < 0 || rate > sweep.return_rates[s][static_cast<size_t>(best)]))
          best = static_cast<int>(i);
        SignalFigures f;
        f.races = races;
        f.stake = races;  // only whether it fired: the cell is marked above 100 %
        f.return_rate = rate;
        // A minute count at which the signal never fired gets an empty cell with sort key -1,
        // below any rate.
        SortedItem* item = races > 0 ? ReturnRate(f) : new SortedItem(QString(), -1.0);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (races > 0) item->setToolTip(Tr("%1ﾚｰｽ").arg(races));
        table.setItem(row, static_cast<int>(i) + 1, item);
      }
      // The best timing in bold; equal rates are equally best.
      for (size_t i = 0; best >= 0 && i < sweep.minutes.size(); ++i) {
        // Every fired cell equal to the best rate is bolded: with 92, 105, 105 both 105 cells.
        if (sweep.races[s][i] == 0 ||
            sweep.return_rates[s][i] != sweep.return_rates[s][static_cast<size_t>(best)])
          continue;
        QTableWidgetItem* item = table.item(row, static_cast<int>(i) + 1);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
      }
      ++row;
    }
  });
}

// ---- the race list ---------------------------------------------------------------------------

RaceListModel::RaceListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RaceListModel::Show(const BacktestResult* result, SignalId signal) {
  // A full reset, since both the result and the row set may change entirely.
  beginResetModel();
  result_ = result;
  signal_ = signal;
  rows_.clear();
  // A null result leaves the model empty; rows_ keeps positions in result.rows, so no row is
  // copied.
  if (result_)
    for (size_t i = 0; i < result_->rows.size(); ++i)
      if (result_->rows[i].signal == signal) rows_.push_back(static_cast<std::uint32_t>(i));
  endResetModel();
}

// The signal is kept, so signal() still answers after clearing.
void RaceListModel::Clear() { Show(nullptr, signal_); }

// No bounds or null check: the row must come from the current model while a result is shown.
std::uint32_t RaceListModel::RaceOf(int row) const {
  return result_->rows[rows_[static_cast<size_t>(row)]].race;
}

int RaceListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RaceListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant RaceListModel::data(const QModelIndex& index, int role) const {
  if (!result_ || !index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const SignalRow& row = result_->rows[rows_[static_cast<size_t>(index.row())]];
  const BacktestRace& race = result_->races[row.race];
  const RaceOutcome& o = row.outcome;
  // A row that returned more than it staked gets the stronger tint, one with some return up to its
  // stake the lighter tint, one with no return none.
  if (role == Qt::BackgroundRole)
    return o.returned > o.stake ? QVariant(QBrush(QColor(0xFF, 0xE4, 0xE4)))
           : o.returned > 0     ? QVariant(QBrush(QColor(0xFF, 0xF6, 0xE0)))
                                : QVariant();
  if (role == Qt::TextAlignmentRole)
    return index.column() >= Tickets && index.column() <= Return
               ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
               : QVariant();
  if (role == kSortRole) {
    switch (index.column()) {
      case Date:
      case Race:
        return static_cast<qulonglong>(row.race);  // race order
      case Tickets:
        return o.tickets;
      case Stake:
        return o.stake;
      case Return:
        return o.returned;
      // The detail column sorts by profit, returned minus stake.
      default:
        return o.returned - o.stake;
    }
  }
  // The tooltip carries the same text as the cell, so a cut-off ticket list can be read in full.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case Date:
      // 20240315 becomes "2024/03/15", with month and day padded to two digits.
      return QStringLiteral("%1/%2/%3")
          .arg(race.date / 10000)
          .arg(race.date / 100 % 100, 2, 10, QChar('0'))
          .arg(race.date % 100, 2, 10, QChar('0'));
    case Race:
      return FromCp932(race.race_entry).trimmed();
    case Tickets:
      return GroupedNumber(o.tickets);
    case Stake:
      return GroupedNumber(o.stake);
    case Return:
      return GroupedNumber(o.returned);
    default: {
      QStringList parts;
      for (const ScoredTicket& t : result_->TicketsOf(row)) {
        QString part =
            FromCp932(BetTypeName(t.ticket.bet)) + QChar(' ') + FromCp932(TicketLabel(t.ticket));
        // The payoff is appended only to tickets that paid.
        if (t.payoff > 0) part += QChar(' ') + GroupedNumber(t.payoff) + Tr("円");
        parts << part;
      }
      return parts.join(Tr("、"));
    }
  }
}

QVariant RaceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kCaptions[] = {"日付",   "ﾚｰｽ",    "点数",
                                          "投資額", "払戻額", "買い目（払戻）"};
  // Sections outside the columns get no caption.
  return section >= 0 && section < ColumnCount ? Tr(kCaptions[section]) : QVariant();
}

}  // namespace torvane::app
