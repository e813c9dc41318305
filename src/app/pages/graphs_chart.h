// A chart of the graphs page bound to chart series of the race model by name. On every refresh
// whose series differ from what is drawn, the chart is rebuilt from them: title, legend texts,
// colours, and the points' labels (horse numbers or bands) as the categories of the x axis or as
// the slices of a pie. A chart whose series hold no points stays on the page, empty.
#pragma once

#include <QStringList>
#include <QtCharts/QChartView>
#include <vector>

#include "app/model_binder.h"

namespace torvane::app {

// How a model series is drawn.
enum class SeriesKind { Bar, Line, Points, Pie };

struct SeriesBinding {
  const char* name;  // the model's series name, e.g. "BarSeries6"
  SeriesKind kind;
};

struct ChartOptions {
  bool value_labels = false;  // the value above each bar (charts of whole counts)
  bool whole_numbers = false;  // the value axis ticks at whole numbers only
  // Pies: slice colours follow these labels' order (a band keeps its colour when other bands
  // are missing); slices not listed take the colour of their position.
  QStringList slice_keys;
};

// A new, empty chart in the pages' look: no animation, the title in bold 14-pixel type.
QChart* NewPageChart(const QString& title);

// A chart view of the given series (a pie chart takes exactly one series), bound to `binder`.
QChartView* BoundChart(ModelBinder& binder, std::vector<SeriesBinding> series,
                       ChartOptions options = {});

}  // namespace torvane::app
