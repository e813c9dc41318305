// Paint rules of the main window's grids as pure functions of the cell, the race model and the
// day data of the current race: the shared colour tables (bracket colours, the rank colour rule),
// the owner-drawn horse tables, the text tables and the hit tests against the race's payoffs.
//
// Drawing never changes data; every function here only reads.
#pragma once

#include <optional>
#include <string_view>

#include "analysis/race_context.h"
#include "analysis/race_model.h"
#include "views/cell_style.h"

namespace torvane {

// --- Shared colour tables ---

// Background of bracket w (1..8); none outside 1..8 (the cell keeps the table's background).
std::optional<Color> BracketBackground(int w);
// Text colour on that background (black on white and yellow, white otherwise); none outside 1..8.
std::optional<Color> BracketTextColor(int w);
// The rank colour rule: 1 red, 2 and 3 blue, above 3 black; none below 1 (shown as " ").
std::optional<Color> RankColor(int value);

// --- Hit tests against the raw payoff record of the race ---

enum class BetHit { None, Pink, Red };

// Basic-bet tables: the pair label of a proposed bet (" 1- 2") against the payoffs. With 4 or
// fewer registered horses only the bracket-quinella entries count (Red); otherwise the wide
// entries (Pink) and the quinella entries (Red, winning over Pink).
BetHit BasicBetHit(std::string_view cell, std::string_view raw_hr, int registered_horses);

// Trio simulation result: the trio label (" 3-11-14") equals one of the three trio payoff
// combinations; a blank cell never hits.
bool TrioResultHit(std::string_view cell, std::string_view raw_hr);

// --- Cells ---

// A cell of a text table (every grid but the owner-drawn two). `text` is the cell's text; the
// model supplies other cells a rule looks at, the context the day data of the current race.
CellStyle TextCellStyle(std::string_view grid, int row, int col, std::string_view text,
                        const RaceModel& model, const RaceContext& ctx);

// A cell of an owner-drawn horse table (StringGrid2, StringGrid3), row 0 being the header. The
// snapshot table shows the snapshot of model.buttons.de_snapshot.
CellDrawing HorseCellDrawing(std::string_view grid, int row, int col, const RaceModel& model,
                             const RaceContext& ctx);

}  // namespace torvane
