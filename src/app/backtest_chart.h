// The 検証 window's chart: the cumulative return rate (return ÷ stake × 100 of every race so far)
// of each chosen signal over the days, one point at the end of each day on which it fired; the
// baseline (the favourite's win ticket in every race) as a grey dashed line, and 100 % (break
// even) as a dotted line. The value axis leaves out each line's first ten races, whose rates
// swing widely, unless a line has no more.
#pragma once

#include <QtCharts/QChart>
#include <set>

#include "backtest/backtest.h"

namespace torvane::app {

// A new chart (the caller owns it, or hands it to a chart view).
QChart* CumulativeReturnChart(const BacktestResult& result, const std::set<SignalId>& chosen);

}  // namespace torvane::app
