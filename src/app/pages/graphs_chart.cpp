#include "app/pages/graphs_chart.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/qt_text.h"

namespace torvane::app {
namespace {

// One series as last drawn (absent: the model has no series of that name).
using Drawn = std::vector<std::optional<ChartSeries>>;

bool SameSeries(const ChartSeries& a, const ChartSeries& b) {
  return a.title == b.title && a.legend == b.legend && a.color == b.color && a.points == b.points;
}

bool SameDrawing(const Drawn& a, const Drawn& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].has_value() != b[i].has_value()) return false;
    if (a[i] && !SameSeries(*a[i], *b[i])) return false;
  }
  return true;
}

// Slice colours of the pies (the model gives none): distinct hues, one per slice, in turn.
QColor SliceColor(size_t i) {
  static constexpr std::array<QRgb, 18> kPalette = {
      0xFF0000, 0x008000, 0xFFFF00, 0x0000FF, 0xFF8000, 0x808080, 0xFF00FF, 0x008080, 0x000080,
      0x800000, 0x00FF00, 0x808000, 0x800080, 0xC0C0C0, 0x00FFFF, 0xFF80C0, 0x804000, 0x404040};
  return QColor::fromRgb(kPalette[i % kPalette.size()]);
}

QString PointLabel(const std::string& label) { return FromCp932(label).trimmed(); }

QString ValueText(double value) { return QString::number(value, 'g', 6); }

// The x categories of an XY chart: every point label of every series, in the order of the
// series' points (a label a later series adds goes after the label it follows in that series).
QStringList Categories(const Drawn& data) {
  QStringList categories;
  for (const auto& series : data) {
    if (!series) continue;
    qsizetype at = 0;
    for (const auto& point : series->points) {
      const QString label = PointLabel(point.first);
      const qsizetype found = categories.indexOf(label);
      if (found >= 0) {
        at = found + 1;
      } else {
        categories.insert(at, label);
        ++at;
      }
    }
  }
  return categories;
}

// Arm lengths of the outside slice labels (fractions of the pie's radius) so that labels on the
// same side of the pie stand apart: a label sits on a level line at the end of its arm, so each
// label takes the shortest arm whose end is far enough above or below the labels placed before it.
std::vector<qreal> LabelArms(const std::vector<double>& values) {
  static constexpr std::array<qreal, 5> kArms = {0.08, 0.2, 0.32, 0.44, 0.56};
  constexpr double kLabelHeight = 0.16;  // a label's height, in pie radii
  const double pi = std::acos(-1.0);
  double total = 0;
  for (double v : values) total += std::max(v, 0.0);
  std::vector<qreal> arms(values.size(), kArms.front());
  std::array<std::vector<double>, 2> placed;  // heights of the labels placed, right and left
  double start = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] <= 0 || total <= 0) continue;
    const double share = values[i] / total;
    const double angle = (start + share / 2) * 2 * pi;  // clockwise from twelve o'clock
    start += share;
    auto& side = placed[angle < pi ? 0 : 1];
    double best_gap = -1;
    for (qreal arm : kArms) {
      const double height = -(1 + arm) * std::cos(angle);
      double gap = 10;
      for (double other : side) gap = std::min(gap, std::abs(height - other));
      if (gap > best_gap) {
        best_gap = gap;
        arms[i] = arm;
      }
      if (gap >= kLabelHeight) break;
    }
    side.push_back(-(1 + arms[i]) * std::cos(angle));
  }
  return arms;
}

void DrawPie(QChart* chart, const ChartSeries* data, const ChartOptions& options) {
  auto* pie = new QPieSeries;
  pie->setPieSize(0.6);
  chart->addSeries(pie);
  if (data) {
    std::vector<double> values;
    for (const auto& point : data->points) values.push_back(point.second);
    const std::vector<qreal> arms = LabelArms(values);
    // A long legend (the horses of a race) lists only the slices that are drawn.
    const bool long_legend = data->points.size() > 10;
    for (size_t i = 0; i < data->points.size(); ++i) {
      const auto& [label, value] = data->points[i];
      const QString text = PointLabel(label);
      QPieSlice* slice = pie->append(text + QStringLiteral("  ") + ValueText(value), value);
      const qsizetype key = options.slice_keys.indexOf(text);
      slice->setColor(SliceColor(static_cast<size_t>(key >= 0 ? key : qsizetype(i))));
      slice->setBorderColor(Qt::black);
      slice->setLabelPosition(QPieSlice::LabelOutside);
      slice->setLabelArmLengthFactor(arms[i]);
      slice->setLabelVisible(value > 0);  // an empty slice keeps its legend entry only
      if (value <= 0 && long_legend) chart->legend()->markers(pie).back()->setVisible(false);
    }
  }
  chart->legend()->setAlignment(Qt::AlignRight);
}

// The value axis: from the smallest to the largest value, zero always inside.
QValueAxis* ValueAxis(const Drawn& data, const ChartOptions& options) {
  double low = 0;
  double high = 0;
  for (const auto& series : data)
    if (series)
      for (const auto& point : series->points) {
        low = std::min(low, point.second);
        high = std::max(high, point.second);
      }
  if (high - low <= 0) high = low + 1;
  if (options.value_labels) {  // room for the labels above (and below) the bars
    const double pad = (high - low) * 0.1;
    high += pad;
    if (low < 0) low -= pad;
  }
  auto* axis = new QValueAxis;
  if (options.whole_numbers) {
    static constexpr std::array<double, 8> kSteps = {1, 2, 5, 10, 20, 50, 100, 200};
    double step = kSteps.back();
    for (double s : kSteps)
      if ((high - low) / s <= 10) {
        step = s;
        break;
      }
    if (!options.value_labels) high += step / 2;  // points at the top stay whole
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    axis->setRange(low, high);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat(QStringLiteral("%d"));
  } else {
    axis->setRange(low, high);
    axis->applyNiceNumbers();
  }
  return axis;
}

void DrawXY(QChart* chart, const std::vector<SeriesBinding>& bindings, const Drawn& data,
            const ChartOptions& options) {
  const QStringList categories = Categories(data);
  auto* x_axis = new QBarCategoryAxis;
  x_axis->append(categories);
  QValueAxis* y_axis = ValueAxis(data, options);
  chart->addAxis(x_axis, Qt::AlignBottom);
  chart->addAxis(y_axis, Qt::AlignLeft);

  auto attach = [&](QAbstractSeries* series) {
    chart->addSeries(series);
    series->attachAxis(x_axis);
    series->attachAxis(y_axis);
  };
  // Every bar series of the chart stands side by side in one group per category; the bars come
  // first in the legend, as the charts list them first.
  QBarSeries* bars = nullptr;
  if (std::any_of(bindings.begin(), bindings.end(),
                  [](const SeriesBinding& b) { return b.kind == SeriesKind::Bar; })) {
    bars = new QBarSeries;
    bars->setBarWidth(0.8);
    if (options.value_labels) {
      bars->setLabelsVisible(true);
      bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
      bars->setLabelsFormat(QStringLiteral("@value"));
    }
    attach(bars);
  }
  for (size_t i = 0; i < bindings.size(); ++i) {
    const ChartSeries empty;
    const ChartSeries& series = data[i] ? *data[i] : empty;
    const QString legend = series.legend ? FromCp932(*series.legend) : QString();
    const std::optional<QColor> color =
        series.color ? std::optional<QColor>(ToQColor(*series.color)) : std::nullopt;
    switch (bindings[i].kind) {
      case SeriesKind::Bar: {
        auto* set = new QBarSet(legend);
        QList<qreal> values(categories.size(), 0.0);
        for (const auto& [label, value] : series.points)
          values[categories.indexOf(PointLabel(label))] = value;
        set->append(values);
        if (color) {
          set->setColor(*color);
          set->setBorderColor(color->darker(150));
        }
        set->setLabelColor(Qt::black);
        QFont label_font = set->labelFont();
        label_font.setPixelSize(10);
        set->setLabelFont(label_font);
        bars->append(set);
        break;
      }
      case SeriesKind::Line:
      case SeriesKind::Points: {
        QXYSeries* xy = nullptr;
        if (bindings[i].kind == SeriesKind::Line) {
          auto* line = new QLineSeries;
          line->setPointsVisible(true);
          if (color) line->setPen(QPen(*color, 2));
          xy = line;
        } else {
          auto* points = new QScatterSeries;
          points->setMarkerSize(10);
          if (color) {
            points->setColor(*color);
            points->setBorderColor(color->darker(150));
          }
          xy = points;
        }
        xy->setName(legend);
        for (const auto& [label, value] : series.points)
          xy->append(static_cast<qreal>(categories.indexOf(PointLabel(label))), value);
        attach(xy);
        break;
      }
      case SeriesKind::Pie:
        break;  // a pie is a chart of its own
    }
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
}

}  // namespace

QChart* NewPageChart(const QString& title) {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  QFont title_font = chart->titleFont();
  title_font.setPixelSize(14);
  title_font.setBold(true);
  chart->setTitleFont(title_font);
  chart->setTitle(title);
  return chart;
}

namespace {

// A new chart of the series (charts are rebuilt whole: removing axes from a chart that has been
// drawn leaves traces of them in the scene).
QChart* NewChart(const std::vector<SeriesBinding>& bindings, const Drawn& data,
                 const ChartOptions& options) {
  QString title;
  for (const auto& series : data)
    if (series && !series->title.empty()) {
      title = FromCp932(series->title);
      break;
    }
  QChart* chart = NewPageChart(title);
  if (!bindings.empty() && bindings.front().kind == SeriesKind::Pie)
    DrawPie(chart, data.front() ? &*data.front() : nullptr, options);
  else
    DrawXY(chart, bindings, data, options);
  chart->legend()->setVisible(true);
  return chart;
}

void Show(QChartView* view, QChart* chart) {
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
}

// A chart view that draws new series only when it is on screen: a race switch redraws the chart
// the user sees at once and the hidden ones when their page is shown.
class LazyChartView final : public QChartView {
 public:
  using QChartView::QChartView;
  std::function<void()> when_shown;

 protected:
  void showEvent(QShowEvent* event) override {
    QChartView::showEvent(event);
    if (when_shown) when_shown();
  }
};

}  // namespace

QChartView* BoundChart(ModelBinder& binder, std::vector<SeriesBinding> series,
                       ChartOptions options) {
  // Before the first refresh: the empty chart with its axes.
  auto* view = new LazyChartView(NewChart(series, Drawn(series.size()), options));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(480, 320);

  auto drawn = std::make_shared<std::optional<Drawn>>();
  auto pending = std::make_shared<std::optional<Drawn>>();
  auto draw = [view, series, options, drawn, pending] {
    if (!*pending) return;
    if (!(*drawn && SameDrawing(**drawn, **pending)))
      Show(view, NewChart(series, **pending, options));
    *drawn = std::move(*pending);
    pending->reset();
  };
  view->when_shown = draw;
  binder.Custom([view, series, pending, draw](const RaceModel& model, const RaceContext&) {
    Drawn data;
    data.reserve(series.size());
    for (const SeriesBinding& binding : series) {
      const auto found = model.charts.find(binding.name);
      data.push_back(found == model.charts.end() ? std::nullopt
                                                 : std::optional<ChartSeries>(found->second));
    }
    *pending = std::move(data);
    if (view->isVisible()) draw();
  });
  return view;
}

}  // namespace torvane::app
