// Printing from the desktop window: the analysis page of the selected race and the odds
// schedule, on the print window's preview, the printer or a PDF. RegisterPrintCommands
// (window_commands.h) registers "印刷", "ﾌﾟﾘﾝﾀの設定" and "ｽｹｼﾞｭｰﾙ印刷"; the functions here serve
// the commands, the headless entries of the executable and the tests.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "app/race_day_controller.h"
#include "export/print_drawing.h"

namespace torvane::app {

// The analysis page of the controller's selected race, or nullopt with the refusal (UTF-8) the
// print command shows: no day loaded, no race selected, no odds.
std::optional<PrintPage> AnalysisPageOf(const RaceDayController& controller, QString* refusal);

// The schedule pages of the loaded day, or nullopt (refusal: no day loaded).
std::optional<std::vector<PrintPage>> SchedulePagesOf(const RaceDayController& controller,
                                                      QString* refusal);

// The selected race's analysis page written to a PDF file (A4). false with the reason (UTF-8).
bool PrintAnalysisPdf(RaceDayController& controller, const QString& file, QString* error);

// The loaded day's odds schedule written to a PDF file (A4). false with the reason (UTF-8).
bool PrintSchedulePdf(RaceDayController& controller, const QString& file, QString* error);

}  // namespace torvane::app
