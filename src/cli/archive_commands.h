// The command-line tool's odds-archive commands: the archive's figures ("archive stats"), its
// check ("archive check") and the announcements of one race and kind ("series"), read from
// AppDir/odds.sqlite (docs/archive.md). Registered like the file commands: each runs in its
// subcommand's callback.
#pragma once

#include <CLI/CLI.hpp>

namespace torvane::cli {

// `archive stats`: {"announcements", "races", "raw_bytes", "disk_bytes"} as one JSON line.
// `archive check`: every problem found, one a line, and exit 1; or one OK line.
void RegisterArchiveCommand(CLI::App& app);

// `series --day E --race I [--kind K] [--format json|csv]`: every announcement of race-list
// position I and kind K (tanfuku waku umaren wide umatan srf; default tanfuku) kept in the
// archive, as JSON (UTF-8, default) or as CSV for Excel (CP932, CR LF).
void RegisterSeriesCommand(CLI::App& app);

// Both.
void RegisterArchiveCommands(CLI::App& app);

}  // namespace torvane::cli
