/*
 * Shows the odds history of one race as three line charts and two tables of win-odds moves.
 * BuildOddsChartPage registers a binder callback that passes each RaceContext to Refresh, which
 * only records the day and slot and defers Update until the page is visible. Update reads the
 * race's movement from the archive and returns early when both the movement and the error equal
 * what is drawn. Otherwise it either shows the empty message (an error or no data) or fills the
 * caption, the charts and the tables. Each chart is rebuilt whole on every draw, and the span
 * combo redraws the charts from the stored movement.
 */
#include "app/pages/odds_chart_page.h"

#include <QCursor>
#include <QDateTime>
#include <QHeaderView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "analysis/odds_movement.h"
#include "app/pages/graphs_chart.h"
#include "app/qt_text.h"
#include "views/grid_styles.h"

namespace torvane::app {
namespace {

// The numeric value a table cell sorts by (absent for a gap).
constexpr int kSortRole = Qt::UserRole + 1;

// `t` is a yyyymmddhhmm number: dividing by 10^8 leaves the year, and each further pair of digits
// is taken with `/ 10^k % 100`; a stamp ending in 1530 gives 15:30.
QDateTime TimeOf(std::int64_t t) {
  const int y = static_cast<int>(t / 100000000);
  const int mo = static_cast<int>(t / 1000000 % 100);
  const int d = static_cast<int>(t / 10000 % 100);
  const int h = static_cast<int>(t / 100 % 100);
  const int mi = static_cast<int>(t % 100);
  return QDateTime(QDate(y, mo, d), QTime(h, mi));
}
// The charts' x values are milliseconds since the epoch, so chart points and axis labels share one
// scale.
qreal X(std::int64_t t) { return static_cast<qreal>(TimeOf(t).toMSecsSinceEpoch()); }
// Inverse of TimeOf: packs the date and time back into yyyymmddhhmm, dropping the seconds.
std::int64_t Stamp(const QDateTime& t) {
  const QDate d = t.date();
  return ((static_cast<std::int64_t>(d.year()) * 100 + d.month()) * 100 + d.day()) * 10000 +
         t.time().hour() * 100 + t.time().minute();
}

// The spans of time the charts can show: every announcement, the race's date (a race sold from
// the evening before starts its chart at midnight, its line coming in from the left), or the
// last minutes before post.
struct ShownSpan {
  const char* caption;
  // Minutes before post time at which the span starts.
  int minutes_before_post;  // 0: not measured from post
  // True when the span starts at midnight of the race's date.
  bool race_date;
};
constexpr ShownSpan kShownSpans[] = {
    {"全発表", 0, false}, {"当日", 0, true}, {"発走前60分", 60, false}, {"発走前30分", 30, false}};
// Index into kShownSpans: the race-date span is chosen at start.
constexpr int kDefaultSpan = 1;
QString HourMinute(std::int64_t t) { return TimeOf(t).toString(QStringLiteral("hh:mm")); }

// The colour of a horse's line: its bracket's colour, black for the white bracket and a deeper
// yellow for the yellow one (both would vanish on the chart's white); grey without a bracket.
QColor LineColor(int bracket) {
  // Brackets without a background colour, and horses without a bracket, draw dark grey.
  const std::optional<Color> background = BracketBackground(bracket);
  if (!background) return Qt::darkGray;
  QColor color = ToQColor(*background);
  if (color == QColor(Qt::white)) return Qt::black;
  if (color == QColor(Qt::yellow)) return QColor(0xD0, 0xB0, 0x00);
  return color;
}

// Gaps sort after every value in either order; equal values keep the horses' order.
class GapsLastProxy final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  // Cells sort by their kSortRole data: strings compare as text and anything else compares as a
  // number. When exactly one side is a gap, the result depends on the sort order: ascending
  // reports the gap as not less, so it goes last; descending reports it as less, and Qt's reversal
  // then puts it last too.
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    const QVariant l = left.data(kSortRole);
    const QVariant r = right.data(kSortRole);
    if (l.isValid() != r.isValid())
      return !l.isValid() ? sortOrder() == Qt::DescendingOrder
                          : sortOrder() == Qt::AscendingOrder;
    if (l.isValid()) {
      const bool text = l.typeId() == QMetaType::QString;
      if (text && l.toString() != r.toString()) return l.toString() < r.toString();
      if (!text && l.toDouble() != r.toDouble()) return l.toDouble() < r.toDouble();
    }
    // Equal values and two gaps stay in horse-number order (the rows' order) either way.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row()
                                             : left.row() > right.row();
  }
};

// The time axis over the given times (yyyymmddhhmm): labels "hh:mm" at round minutes, about
// eight of them, and grid lines there.
QCategoryAxis* TimeAxis(const std::vector<std::int64_t>& span) {
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setTitleText(Tr("発表時刻"));
  // With no times the axis has no range and no labels.
  if (span.empty()) return axis;
  const auto [first, last] = std::minmax_element(span.begin(), span.end());
  const QDateTime from = TimeOf(*first);
  QDateTime to = TimeOf(*last);
  // A single announcement would make a zero-width axis, so the range is widened to one minute.
  if (to <= from) to = from.addSecs(60);
  axis->setRange(X(*first), static_cast<qreal>(to.toMSecsSinceEpoch()));
  axis->setStartValue(X(*first));
  const qint64 minutes = from.secsTo(to) / 60;
  static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360};
  // Picks the smallest step that leaves at most 8 intervals, falling back to 360 minutes. For
  // example, 95 minutes gives 95/10 = 9, too many, then 95/15 = 6, so the step is 15.
  int step = kSteps[std::size(kSteps) - 1];
  for (int s : kSteps)
    if (minutes / s <= 8) {
      step = s;
      break;
    }
  const int of_day = from.time().hour() * 60 + from.time().minute();
  // The first label falls on the next multiple of `step` minutes since midnight. For example,
  // 09:47 with a step of 15 gives 587 % 15 = 2, then (15 − 2) % 15 = 13, so the first label is
  // 10:00. A time already on a multiple gets offset 0.
  QDateTime t = from.addSecs(static_cast<qint64>((step - of_day % step) % step) * 60);
  for (; t <= to; t = t.addSecs(static_cast<qint64>(step) * 60))
    axis->append(t.toString(QStringLiteral("hh:mm")), static_cast<qreal>(t.toMSecsSinceEpoch()));
  return axis;
}

// How a chart's values read.
struct ChartLook {
  // The chart's title text, looked up through Tr.
  const char* title;
  // True: a logarithmic odds axis; false: a linear percentage axis starting at 0.
  bool logarithmic;
  const char* unit;  // after the value in the tooltip
};

// One table of moves with its caption.
struct MovesView {
  // The caption and model are children of the moves page; the view shows the model through a
  // GapsLastProxy.
  QLabel* caption = nullptr;
  QStandardItemModel* model = nullptr;
  QTableView* view = nullptr;
};

class OddsChartPage final : public QWidget {
 public:
  // The stack holds the empty message at index 0 and the body at index 1; ShowEmpty at the end
  // starts the page on the message. `archive` is held by reference and must outlive the page.
  explicit OddsChartPage(const OddsArchive& archive) : archive_(archive) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);

    empty_ = new QLabel(stack_);
    empty_->setObjectName(kOddsChartEmpty);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    QFont font = empty_->font();
    font.setPixelSize(16);
    empty_->setFont(font);
    stack_->addWidget(empty_);

    auto* body = new QWidget(stack_);
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    caption_ = new QLabel(body);
    top->addWidget(caption_, 1);
    top->addWidget(new QLabel(Tr("表示範囲"), body));
    span_ = new QComboBox(body);
    span_->setObjectName(QStringLiteral("OddsChartSpan"));
    for (const ShownSpan& span : kShownSpans) span_->addItem(Tr(span.caption));
    span_->setCurrentIndex(kDefaultSpan);
    // A span change redraws only the charts, from the stored movement, and only when the last
    // update produced data; the caption and tables don't depend on the span.
    QObject::connect(span_, &QComboBox::currentIndexChanged, this, [this] {
      if (drawn_ && drawn_error_.empty() && !drawn_->empty()) DrawCharts(*drawn_);
    });
    top->addWidget(span_);
    body_layout->addLayout(top);
    tabs_ = new QTabWidget(body);
    win_ = NewView(kOddsChartWin);
    share_ = NewView(kOddsChartShare);
    quinella_ = NewView(kOddsChartQuinella);
    tabs_->addTab(win_, Tr("単勝ｵｯｽﾞ"));
    tabs_->addTab(share_, Tr("単勝得票率"));
    tabs_->addTab(quinella_, Tr("馬連ｵｯｽﾞ上位10"));
    tabs_->addTab(NewMovesPage(), Tr("変動表"));
    body_layout->addWidget(tabs_, 1);
    stack_->addWidget(body);
    ShowEmpty(QString());
  }

  // A refresh of the window: the race to show.
  void Refresh(const RaceContext& context) {
    // Keeps a pointer to the context's day, so that day must stay valid until the deferred Update
    // runs.
    day_ = &context.day;
    slot_ = context.slot;
    pending_ = true;
    if (isVisible()) Update();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // Runs the update deferred while the page was hidden, so refreshes of a hidden page never read
    // the archive.
    if (pending_) Update();
  }

 private:
  QChartView* NewView(const char* name) {
    auto* view = new QChartView(new QChart);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(480, 320);
    return view;
  }

  // Builds `snapshot_` and then `late_` the same way; the only difference is the view's object
  // name. Sorting goes through the proxy on kSortRole.
  QWidget* NewMovesPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (MovesView* moves : {&snapshot_, &late_}) {
      moves->caption = new QLabel(page);
      moves->model = new QStandardItemModel(page);
      auto* proxy = new GapsLastProxy(page);
      proxy->setSourceModel(moves->model);
      proxy->setSortRole(kSortRole);
      moves->view = new QTableView(page);
      moves->view->setObjectName(moves == &snapshot_ ? kOddsMovesSnapshot : kOddsMovesLate);
      moves->view->setModel(proxy);
      moves->view->setSortingEnabled(true);
      moves->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
      moves->view->setSelectionBehavior(QAbstractItemView::SelectRows);
      moves->view->verticalHeader()->setVisible(false);
      moves->view->verticalHeader()->setDefaultSectionSize(20);
      layout->addWidget(moves->caption);
      layout->addWidget(moves->view, 1);
    }
    return page;
  }

  void ShowEmpty(const QString& detail) {
    QString text = Tr("このﾚｰｽのｵｯｽﾞ履歴はありません。");
    if (!detail.isEmpty()) text += QStringLiteral("\n") + detail;
    empty_->setText(text);
    stack_->setCurrentWidget(empty_);
  }

  void Update() {
    // The flag is cleared first, so a failed or unchanged update is not retried until the next
    // Refresh; before the first Refresh there is no day to read.
    pending_ = false;
    if (!day_) return;
    OddsMovementRead read;
    // With the archive closed, the read carries only the archive's error and a default movement.
    if (archive_.is_open())
      read = ReadOddsMovement(archive_, *day_, slot_);
    else
      read.error = archive_.error();  // told at start too; empty in a build without the archive
    // An identical result returns here, so refreshes with unchanged data keep the charts, the
    // table sorting and the chosen tab untouched.
    if (drawn_ && *drawn_ == read.movement && drawn_error_ == read.error) return;
    drawn_ = read.movement;
    drawn_error_ = read.error;
    const OddsMovement& m = read.movement;
    // A failed read shows its error text under the empty message; a read without movement shows
    // the message alone.
    if (!read.ok()) return ShowEmpty(FromCp932(read.error));
    if (m.empty()) return ShowEmpty(QString());

    QString caption = Tr("発表 %1回").arg(m.win_times.size());
    if (!m.win_times.empty())
      caption += Tr("（%1～%2）").arg(HourMinute(m.win_times.front()),
                                      HourMinute(m.win_times.back()));
    if (m.post != 0) caption += Tr("　発走 %1").arg(HourMinute(m.post));
    caption += Tr("　1回目 %1　2回目 %2")
                   .arg(m.first_snapshot ? HourMinute(*m.first_snapshot) : Tr("なし"),
                        m.second_snapshot ? HourMinute(*m.second_snapshot) : Tr("なし"));
    if (!m.quinella_times.empty())
      caption += Tr("　馬連の人気順は %1 の発表").arg(HourMinute(m.quinella_times.back()));
    caption_->setText(caption);

    DrawCharts(m);
    FillMoves(snapshot_, m.snapshot_moves, Tr("1回目"), Tr("2回目"));
    FillMoves(late_, m.late_moves, Tr("発走%1分前").arg(kLateMoveMinutes), Tr("最終"));
    // Index 1 is the body built in the constructor.
    stack_->setCurrentIndex(1);
  }

  // The first time (yyyymmddhhmm) of the chosen span; 0 for every announcement.
  std::int64_t ShownFrom(const OddsMovement& m) const {
    // The clamp keeps the index inside the table even when the combo reports -1.
    const ShownSpan& span = kShownSpans[std::clamp(span_->currentIndex(), 0,
                                                   static_cast<int>(std::size(kShownSpans)) - 1)];
    // The first 8 characters of race_key are read as yyyymmdd; multiplying by 10000 appends 0000,
    // which is midnight of that date.
    if (span.race_date && m.race_key.size() >= 8)
      return std::stoll(m.race_key.substr(0, 8)) * 10000;
    // For example, with post time ending 1540 and a 30-minute span, the start is 1510. A race
    // without a post time falls through to 0, every announcement.
    if (span.minutes_before_post > 0 && m.post != 0)
      return Stamp(TimeOf(m.post).addSecs(-60LL * span.minutes_before_post));
    return 0;
  }

  void DrawCharts(const OddsMovement& m) {
    const std::int64_t from = ShownFrom(m);
    Draw(win_, m, from, m.win_times, m.win_odds, {"単勝ｵｯｽﾞ", true, "倍"});
    Draw(share_, m, from, m.win_times, m.win_share, {"単勝得票率 (%)", false, "%"});
    Draw(quinella_, m, from, m.quinella_times, m.quinella_odds,
         {"馬連ｵｯｽﾞ 人気上位10組", true, "倍"});
  }

  // A chart rebuilt whole (a chart whose axes are replaced keeps traces of the old ones). The
  // time axis shows the announcements from `from` on (all of them when none is that late); the
  // lines keep their earlier points, cut at the chart's edge.
  void Draw(QChartView* view, const OddsMovement& m, std::int64_t from,
            const std::vector<std::int64_t>& times, const std::vector<MovementLine>& lines,
            const ChartLook& look) {
    QChart* chart = NewPageChart(Tr(look.title));
    chart->legend()->setAlignment(Qt::AlignRight);
    // A field of 18 horses and the two snapshots fit the legend in a smaller font.
    QFont legend_font = chart->legend()->font();
    // More than 10 lines switch the legend to 10-pixel type.
    legend_font.setPixelSize(lines.size() > 10 ? 10 : 12);
    chart->legend()->setFont(legend_font);

    // The ranges: the announcements shown and the snapshots among them; their values.
    if (times.empty() || times.back() < from) from = 0;
    std::vector<std::int64_t> span;
    for (std::int64_t t : times)
      if (t >= from) span.push_back(t);
    // Snapshots inside the span widen the time axis so their markers are on screen.
    for (const auto& snapshot : {m.first_snapshot, m.second_snapshot})
      if (snapshot && *snapshot >= from) span.push_back(*snapshot);
    double low = 0;
    double high = 0;
    bool any = false;
    // The value range covers only the points in the span; values beyond the number of times are
    // ignored here and when drawing.
    for (const MovementLine& line : lines)
      for (size_t t = 0; t < times.size() && t < line.values.size(); ++t)
        if (const std::optional<double>& v = line.values[t]; v && times[t] >= from) {
          low = any ? std::min(low, *v) : *v;
          high = any ? std::max(high, *v) : *v;
          any = true;
        }
    chart->addAxis(TimeAxis(span), Qt::AlignBottom);
    // The time axis just added is the chart's only horizontal axis.
    QAbstractAxis* x_axis = chart->axes(Qt::Horizontal).front();
    QAbstractAxis* y_axis = nullptr;
    if (look.logarithmic) {
      // Without visible values the range collapses to 1, which the branches below widen.
      if (!any) low = high = 1;
      auto* axis = new QLogValueAxis;
      axis->setLabelFormat(QStringLiteral("%g"));
      // Base 10 is used when the high value exceeds the low by more than a factor of 1000. The
      // range starts 10% below the low value, never under 1, and ends 15% above the high value.
      if (high / low > 1000) {  // ticks at the powers of ten, the steps between them as minor ticks
        axis->setBase(10);
        axis->setMinorTickCount(8);
        axis->setRange(std::max(1.0, low * 0.9), high * 1.15);
      } else {  // ticks at 1, 2, 4, 8, …: the range spans at least one doubling
        // For example, low 3.2 and high 45: floor(log2 3.2) = 1 gives 2, and 45 × 1.05 = 47.25
        // gives ceil(log2) = 6, so the range is 2 to 64.
        axis->setBase(2);
        axis->setRange(std::max(1.0, std::exp2(std::floor(std::log2(low)))),
                       std::exp2(std::ceil(std::log2(high * 1.05))));
      }
      axis->setTitleText(Tr("倍（対数）"));
      y_axis = axis;
    } else {
      auto* axis = new QValueAxis;
      // The range runs from 0 to 10% above the highest share, and applyNiceNumbers then rounds it
      // to tidy ticks.
      axis->setRange(0, any ? high * 1.1 : 1);
      axis->applyNiceNumbers();
      axis->setLabelFormat(QStringLiteral("%.0f"));
      axis->setTitleText(Tr("％"));
      y_axis = axis;
    }
    chart->addAxis(y_axis, Qt::AlignLeft);
    // Adds each series to the chart and attaches it to both axes, so lines and markers share one
    // scale.
    auto attach = [&](QXYSeries* series) {
      chart->addSeries(series);
      series->attachAxis(x_axis);
      series->attachAxis(y_axis);
    };

    // The horses of a bracket share its colour and differ by the line's dashes.
    std::map<int, int> in_bracket;
    // `in_bracket` counts the lines drawn per bracket: the first is solid, the second dashed, the
    // third dotted, and the fourth solid again.
    for (size_t i = 0; i < lines.size(); ++i) {
      const MovementLine& line = lines[i];
      auto* series = new QLineSeries;
      const QString name = FromCp932(line.label);
      series->setName(name);
      QColor color;
      Qt::PenStyle style = Qt::SolidLine;
      // Lines with a horse number are horse lines; the rest are quinella pairs, coloured by their
      // position in `lines`.
      if (line.horse > 0) {
        color = LineColor(line.bracket);
        static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
        style = kStyles[in_bracket[line.bracket]++ % 3];
      } else {
        // The quinella pairs, most popular first.
        static constexpr QRgb kPalette[kQuinellaLines] = {0xE41A1C, 0x377EB8, 0x4DAF4A, 0x984EA3,
                                                         0xFF7F00, 0xA65628, 0xF781BF, 0x555555,
                                                         0x17BECF, 0xBCBD22};
        color = QColor::fromRgb(kPalette[i % kQuinellaLines]);
      }
      QPen pen(color, 2);
      pen.setStyle(style);
      series->setPen(pen);
      series->setPointsVisible(true);
      // Missing values are skipped, so a line joins its neighbours across a gap. Points before the
      // span stay and are cut off at the axis edge.
      for (size_t t = 0; t < times.size() && t < line.values.size(); ++t)
        if (line.values[t]) series->append(X(times[t]), *line.values[t]);
      attach(series);
      series->setMarkerSize(3);  // a line series draws its points with this radius
      const QString unit = Tr(look.unit);
      // The tooltip shows the point's time as hh:mm, the line's name and its value with one
      // decimal and the unit; leaving the point hides it.
      QObject::connect(series, &QXYSeries::hovered, series,
                       [name, unit](const QPointF& point, bool state) {
                         if (!state) {
                           QToolTip::hideText();
                           return;
                         }
                         const QString time =
                             QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(point.x()))
                                 .toString(QStringLiteral("hh:mm"));
                         QToolTip::showText(QCursor::pos(),
                                            QStringLiteral("%1  %2  %3%4")
                                                .arg(time, name,
                                                     QString::number(point.y(), 'f', 1), unit));
                       });
    }

    // The snapshots: a dashed vertical line across the value axis at each snapshot's time.
    auto add_marker = [&](const std::optional<std::int64_t>& t, const QString& caption,
                          const QColor& color) {
      // A missing snapshot draws no marker and has no legend entry.
      if (!t) return;
      auto* marker = new QLineSeries;
      marker->setName(caption + QStringLiteral(" ") + HourMinute(*t));
      QPen pen(color, 2);
      pen.setStyle(Qt::DashLine);
      marker->setPen(pen);
      // The marker spans the value axis range, which is already set above; with any other axis
      // type it would span 0 to 1.
      qreal bottom = 0;
      qreal top = 1;
      if (auto* log = qobject_cast<QLogValueAxis*>(y_axis)) {
        bottom = log->min();
        top = log->max();
      } else if (auto* linear = qobject_cast<QValueAxis*>(y_axis)) {
        bottom = linear->min();
        top = linear->max();
      }
      marker->append(X(*t), bottom);
      marker->append(X(*t), top);
      marker->setObjectName(QStringLiteral("SnapshotMarker"));
      attach(marker);
    };
    add_marker(m.first_snapshot, Tr("1回目"), QColor(0x40, 0x40, 0x40));
    add_marker(m.second_snapshot, Tr("2回目"), QColor(0x80, 0x00, 0x00));

    // QChartView::setChart releases the previous chart without deleting it, so the old chart is
    // deleted after the swap.
    chart->legend()->setVisible(true);
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
  }

  void FillMoves(MovesView& moves, const MoveTable& table, const QString& before,
                 const QString& after) {
    // Shows a missing end time of the table as the "none" text.
    auto end = [](const std::optional<std::int64_t>& t) {
      return t ? HourMinute(*t) : Tr("なし");
    };
    moves.caption->setText(Tr("単勝ｵｯｽﾞの変動　%1 %2 → %3 %4")
                              .arg(before, end(table.from), after, end(table.to)));
    QStandardItemModel& model = *moves.model;
    // clear() also removes the header labels, so they are set again each time.
    model.clear();
    model.setHorizontalHeaderLabels({Tr("馬番"), Tr("馬名"), before, after, Tr("変化率(%)"),
                                     Tr("得票率差(ﾎﾟｲﾝﾄ)")});
    for (const MoveRow& row : table.rows) {
      QList<QStandardItem*> cells;
      // The text is padded to two digits, while sorting uses the plain number.
      auto* number = new QStandardItem(QStringLiteral("%1").arg(row.horse, 2, 10, QChar('0')));
      number->setData(row.horse, kSortRole);
      number->setTextAlignment(Qt::AlignCenter);
      if (const auto background = BracketBackground(row.bracket))
        number->setBackground(ToQColor(*background));
      if (const auto text = BracketTextColor(row.bracket)) number->setForeground(ToQColor(*text));
      cells << number;
      auto* name = new QStandardItem(FromCp932(row.horse_name));
      name->setData(FromCp932(row.horse_name), kSortRole);
      cells << name;
      // A missing value gets an item without sort data, which GapsLastProxy sorts last. Signed
      // columns show a leading '+' and colour negative values red and positive values blue.
      auto value = [](const std::optional<double>& v, int decimals, bool sign) {
        auto* item = new QStandardItem;
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!v) return item;
        QString text = QString::number(*v, 'f', decimals);
        if (sign && *v > 0) text.prepend('+');
        item->setText(text);
        item->setData(*v, kSortRole);
        if (sign && *v < 0) item->setForeground(QColor(0xC0, 0x00, 0x00));
        if (sign && *v > 0) item->setForeground(QColor(0x00, 0x00, 0xC0));
        return item;
      };
      cells << value(row.before, 1, false) << value(row.after, 1, false)
            << value(row.change_percent, 1, true) << value(row.share_change, 2, true);
      model.appendRow(cells);
    }
    // The biggest fall of the odds first (money coming in).
    moves.view->sortByColumn(4, Qt::AscendingOrder);
    moves.view->resizeColumnsToContents();
  }

  // The archive every Update reads from.
  const OddsArchive& archive_;
  // Null until the first Refresh.
  const DayData* day_ = nullptr;
  int slot_ = -1;
  bool pending_ = false;
  // The movement last drawn, or last shown as empty, compared in Update to skip unchanged
  // refreshes.
  std::optional<OddsMovement> drawn_;
  std::string drawn_error_;

  QStackedWidget* stack_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* caption_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QComboBox* span_ = nullptr;
  QChartView* win_ = nullptr;
  QChartView* share_ = nullptr;
  QChartView* quinella_ = nullptr;
  MovesView snapshot_;
  MovesView late_;
};

}  // namespace

// The page updates only through this binder callback, which passes the RaceContext on; the
// RaceModel is not used.
QWidget* BuildOddsChartPage(PageContext& page, const OddsArchive& archive) {
  auto* widget = new OddsChartPage(archive);
  page.binder.Custom(
      [widget](const RaceModel&, const RaceContext& context) { widget->Refresh(context); });
  return widget;
}

}  // namespace torvane::app
