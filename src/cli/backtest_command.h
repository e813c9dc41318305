// `backtest`: what following each signal and bet proposal would have cost and returned over the
// stored days (docs/backtest.md), as JSON or as CSV in CP932; with --sweep, the return rates at
// several second snapshots from the odds archive in one table. Every option and JSON name is in
// docs/cli.md.
#pragma once

#include <CLI/CLI.hpp>

namespace torvane::cli {

void RegisterBacktestCommand(CLI::App& app);

}  // namespace torvane::cli
