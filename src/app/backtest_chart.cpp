/*
 * Builds the cumulative-return chart. LineOf turns one signal's running totals into one point per
 * day, plus the rate range left after the first swinging races. CumulativeReturnChart gathers the
 * lines of the chosen signals and of the favourite's win baseline, then sizes a date axis and a
 * value axis. The value axis moves in 20 % steps around the lines and 100 %. A dotted break-even
 * line is added before the signal lines so they are drawn over it.
 */
#include "app/backtest_chart.h"

#include <QDate>
#include <QDateTime>
#include <QPen>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/pages/graphs_chart.h"
#include "app/qt_text.h"

namespace torvane::app {
namespace {

// Races at the start of a line left out of the value axis's range.
constexpr int kSwingingRaces = 10;

// Distinct line colours, by the signal's order.
const QColor kLineColours[] = {
    QColor(0x1F, 0x77, 0xB4), QColor(0xD6, 0x27, 0x28), QColor(0x2C, 0xA0, 0x2C),
    QColor(0xFF, 0x7F, 0x0E), QColor(0x94, 0x67, 0xBD), QColor(0x8C, 0x56, 0x4B),
    QColor(0xE3, 0x77, 0xC2), QColor(0x17, 0xBE, 0xCF), QColor(0xBC, 0xBD, 0x22),
    QColor(0x39, 0x3B, 0x79), QColor(0xAD, 0x49, 0x4A), QColor(0x63, 0x79, 0x39),
    QColor(0x84, 0x3C, 0x39), QColor(0x7B, 0x41, 0x73), QColor(0x00, 0x60, 0x60),
    QColor(0x40, 0x40, 0x40)};

// A yyyymmdd date as the milliseconds of its local midnight: 20240315 gives QDate(2024, 3, 15).
qint64 DayMoment(int yyyymmdd) {
  return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100)
      .startOfDay()
      .toMSecsSinceEpoch();
}

struct Line {
  SignalId signal;
  std::vector<QPointF> points;  // the end of each day
  double low = 0, high = 0;     // the range after the swinging races
  bool ranged = false;
};

Line LineOf(const BacktestResult& result, SignalId signal) {
  Line line{signal, {}, 0, 0, false};
  const std::vector<CumulativePoint> points = CumulativeReturn(result, signal);
  // With more than ten points, indices below ten stay out of the range but are still drawn; with
  // ten or fewer every point counts, so a short line still gets a range.
  const size_t skip = points.size() > kSwingingRaces ? kSwingingRaces : 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const CumulativePoint& p = points[i];
    // A point with no stake has no rate, so it is left out of both the line and the range.
    if (p.stake <= 0) continue;
    const double rate = 100.0 * static_cast<double>(p.returned) / static_cast<double>(p.stake);
    if (i >= skip) {
      line.low = line.ranged ? std::min(line.low, rate) : rate;
      line.high = line.ranged ? std::max(line.high, rate) : rate;
      line.ranged = true;
    }
    const qint64 x = DayMoment(p.date);
    // Points of the same day collapse into one: the later rate overwrites the earlier, so each day
    // keeps its end-of-day figure.
    if (!line.points.empty() && line.points.back().x() == static_cast<double>(x))
      line.points.back().setY(rate);
    else
      line.points.emplace_back(static_cast<double>(x), rate);
  }
  return line;
}

QLineSeries* SeriesOf(const Line& line, const QString& name, const QPen& pen) {
  auto* series = new QLineSeries;
  series->setName(name);
  series->append(QList<QPointF>(line.points.begin(), line.points.end()));
  series->setPen(pen);
  return series;
}

}  // namespace

QChart* CumulativeReturnChart(const BacktestResult& result, const std::set<SignalId>& chosen) {
  QChart* chart = NewPageChart(Tr("累積回収率"));
  std::vector<Line> lines;
  for (SignalId signal : kAllSignals)
    if (chosen.count(signal) || signal == SignalId::FavWin) {
      Line line = LineOf(result, signal);
      if (!line.points.empty()) lines.push_back(std::move(line));
    }
  // Without races, or with no line that has points, the chart stays empty and its title says so.
  if (result.races.empty() || lines.empty()) {
    chart->setTitle(Tr("累積回収率（検証するとここに表示します）"));
    return chart;
  }

  auto* x_axis = new QDateTimeAxis;
  x_axis->setFormat(QStringLiteral("yyyy/MM/dd"));
  x_axis->setTickCount(6);
  const qint64 first = DayMoment(result.races.front().date);
  const qint64 last = DayMoment(result.races.back().date);
  // The range spans at least one day (86,400,000 ms), so a result on a single day does not give a
  // zero-width axis.
  x_axis->setRange(QDateTime::fromMSecsSinceEpoch(first),
                   QDateTime::fromMSecsSinceEpoch(std::max(last, first + 86'400'000LL)));
  auto* y_axis = new QValueAxis;
  y_axis->setLabelFormat(QStringLiteral("%.0f%%"));
  // Starting both bounds at 100 keeps break even inside the axis, whatever the lines do.
  double low = 100, high = 100;
  for (const Line& line : lines)
    if (line.ranged) low = std::min(low, line.low), high = std::max(high, line.high);
  // Widened to 20 % steps with one step of margin, never below 0. Low 73 and high 148 give 3·20−20
  // = 40 and 8·20+20 = 180, which is eight ticks; more than eleven ticks are capped at eleven.
  low = std::max(0.0, std::floor(low / 20.0) * 20.0 - 20.0);
  high = std::ceil(high / 20.0) * 20.0 + 20.0;
  y_axis->setRange(low, high);
  y_axis->setTickCount(static_cast<int>((high - low) / 20.0) + 1 > 11
                           ? 11
                           : static_cast<int>((high - low) / 20.0) + 1);
  chart->addAxis(x_axis, Qt::AlignBottom);
  chart->addAxis(y_axis, Qt::AlignLeft);

  auto add = [&](QLineSeries* series) {
    // A series must be in the chart before axes can be attached to it; the chart takes ownership
    // of the series.
    chart->addSeries(series);
    series->attachAxis(x_axis);
    series->attachAxis(y_axis);
  };
  // Break even first, so that every line is drawn over it.
  Line even{
      SignalId::FavWin,
      {QPointF(static_cast<double>(first), 100.0), QPointF(static_cast<double>(last), 100.0)}};
  // The signal field of this line is only filler; the line's legend marker is hidden below so 100%
  // gets no legend entry.
  QPen even_pen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine);
  QLineSeries* even_series = SeriesOf(even, Tr("100%"), even_pen);
  add(even_series);
  for (QLegendMarker* marker : chart->legend()->markers(even_series)) marker->setVisible(false);
  for (const Line& line : lines) {
    // The favourite's line counts as baseline only when it was not chosen: then it is grey, dashed
    // and suffixed, otherwise it takes its own colour like any other line.
    const bool baseline = line.signal == SignalId::FavWin && !chosen.count(SignalId::FavWin);
    QString name = FromCp932(SignalName(line.signal));
    if (baseline) name += Tr("（基準）");
    QPen pen(baseline ? QColor(0x70, 0x70, 0x70) : kLineColours[static_cast<int>(line.signal)], 2,
             baseline ? Qt::DashLine : Qt::SolidLine);
    add(SeriesOf(line, name, pen));
  }
  return chart;
}

}  // namespace torvane::app
