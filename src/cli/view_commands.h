// The command-line tool's viewing commands: the day list ("days"), the race list ("races"), the
// clipboard copies ("copy KIND") and every view of a race as JSON ("race"). Registered like the
// file commands: each runs in its subcommand's callback.
#pragma once

#include <CLI/CLI.hpp>

namespace torvane::cli {

void RegisterViewCommands(CLI::App& app);

}  // namespace torvane::cli
