// The backtest's tables as CSV for Excel: CP932, CR LF after every line, cells as the analysis
// table's CSV export writes them (CsvCell).
//
//   signals:  ID,名称,レース数,点数,投資額,払戻額,的中数,的中率,回収率,回収率95%下限,回収率95%上限,
//             最大ドローダウン,最長連敗 — one line per signal, then one per market pool
//             ("market_win" …: only レース数 and 回収率)
//   grouped:  区分 first, then the signals' columns without the interval, one line per group and
//             signal that fired in it
//   sweep:    ID,名称, then the return rate at each minute count ("20分前")
//   per race: 日付,レース,キー,ID,名称,券種,組番,払戻 — one line per ticket (the tickets must have
//             been kept)
// Rates are written with two decimals, amounts in yen.
#pragma once

#include <string>
#include <vector>

#include "backtest/backtest.h"

namespace torvane {

std::string BacktestSignalsCsv(const BacktestResult& result);
std::string BacktestGroupsCsv(const std::vector<FigureGroup>& groups);
std::string BacktestRacesCsv(const BacktestResult& result);
std::string BacktestSweepCsv(const BacktestSweep& sweep);

}  // namespace torvane
