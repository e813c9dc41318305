/*
 * Turns a backtest result or sweep into CSV text, one string per table, with every line built by
 * AddLine. The signal and group tables share Header and FigureCells, which must add the same
 * columns in the same order. The interval columns are added by both only when asked for, so
 * headings and cells stay aligned. Japanese headings are CP932 literals.
 */
#include "backtest/backtest_csv.h"

#include "export/csv_export.h"
#include "racing/bytes.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

// Each cell goes through CsvCell and cells are joined by commas; the line always ends in CR LF,
// even for an empty cell list.
void AddLine(std::string& out, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvCell(cells[i]);
  }
  out += "\r\n";
}

// Two decimals: a rate of 87.456 is written "87.46".
std::string Rate(double rate) { return Format("%.2f", rate); }

// The cells in Header's order: nine fixed cells, the two interval bounds when interval is set,
// then drawdown and losing run. That makes 13 cells with the interval and 11 without.
std::vector<std::string> FigureCells(SignalId signal, const SignalFigures& f, bool interval) {
  std::vector<std::string> cells = {std::string(SignalIdText(signal)),
                                    SignalName(signal),
                                    std::to_string(f.races),
                                    std::to_string(f.tickets),
                                    std::to_string(f.stake),
                                    std::to_string(f.returned),
                                    std::to_string(f.hits),
                                    Rate(f.hit_rate),
                                    Rate(f.return_rate)};
  if (interval) {
    cells.push_back(Rate(f.ci_low));
    cells.push_back(Rate(f.ci_high));
  }
  cells.push_back(std::to_string(f.max_drawdown));
  cells.push_back(std::to_string(f.longest_losing_run));
  return cells;
}

// Must match FigureCells column for column; changing one means changing the other.
std::vector<std::string> Header(bool interval) {
  std::vector<std::string> h = {"ID",
                                std::string(CP932("名称")),
                                std::string(CP932("レース数")),
                                std::string(CP932("点数")),
                                std::string(CP932("投資額")),
                                std::string(CP932("払戻額")),
                                std::string(CP932("的中数")),
                                std::string(CP932("的中率")),
                                std::string(CP932("回収率"))};
  if (interval) {
    h.emplace_back(CP932("回収率95%下限"));
    h.emplace_back(CP932("回収率95%上限"));
  }
  h.emplace_back(CP932("最大ドローダウン"));
  h.emplace_back(CP932("最長連敗"));
  return h;
}

}  // namespace

std::string BacktestSignalsCsv(const BacktestResult& result) {
  std::string out;
  AddLine(out, Header(true));
  for (SignalId signal : kAllSignals)
    AddLine(out, FigureCells(signal, result.totals[static_cast<size_t>(signal)], true));
  // A market pool fills only ID, name, レース数 and 回収率 (index 8) of the 13 columns the interval
  // header has. The other cells stay empty so the rate lands under its heading.
  for (const MarketFigure& m : result.market) {
    std::vector<std::string> cells(13);
    cells[0] = "market_" + std::string(BetTypeId(m.bet));
    cells[1] = std::string(CP932("市場 ")) + BetTypeName(m.bet);
    cells[2] = std::to_string(m.races);
    cells[8] = Rate(m.return_rate);
    AddLine(out, cells);
  }
  return out;
}

std::string BacktestGroupsCsv(const std::vector<FigureGroup>& groups) {
  std::string out;
  std::vector<std::string> header = Header(false);
  // The group key is also put in front of each data line, keeping 区分 as the first column.
  header.insert(header.begin(), std::string(CP932("区分")));
  AddLine(out, header);
  for (const FigureGroup& group : groups)
    for (SignalId signal : kAllSignals) {
      const SignalFigures& f = group.figures[static_cast<size_t>(signal)];
      // A signal that never fired in the group gets no line.
      if (f.races == 0) continue;
      std::vector<std::string> cells = FigureCells(signal, f, false);
      cells.insert(cells.begin(), group.key);
      AddLine(out, cells);
    }
  return out;
}

std::string BacktestRacesCsv(const BacktestResult& result) {
  std::string out;
  AddLine(out,
          {std::string(CP932("日付")), std::string(CP932("レース")), std::string(CP932("キー")),
           "ID", std::string(CP932("名称")), std::string(CP932("券種")), std::string(CP932("組番")),
           std::string(CP932("払戻"))});
  for (const SignalRow& row : result.rows) {
    const BacktestRace& race = result.races[row.race];
    // TicketsOf is empty when the tickets were not kept, so the table then has only its heading.
    for (const ScoredTicket& t : result.TicketsOf(row))
      AddLine(out, {result.days[race.day], race.race_entry, race.key,
                    std::string(SignalIdText(row.signal)), SignalName(row.signal),
                    BetTypeName(t.ticket.bet), TicketLabel(t.ticket), std::to_string(t.payoff)});
  }
  return out;
}

std::string BacktestSweepCsv(const BacktestSweep& sweep) {
  std::string out;
  std::vector<std::string> header = {"ID", std::string(CP932("名称"))};
  for (int m : sweep.minutes) header.push_back(std::to_string(m) + std::string(CP932("分前")));
  AddLine(out, header);
  for (SignalId signal : kAllSignals) {
    std::vector<std::string> cells = {std::string(SignalIdText(signal)), SignalName(signal)};
    // One cell per minute count, in sweep.minutes order to match the header; the sweep's race
    // counts are not written.
    for (double rate : sweep.return_rates[static_cast<size_t>(signal)]) cells.push_back(Rate(rate));
    AddLine(out, cells);
  }
  return out;
}

}  // namespace torvane
