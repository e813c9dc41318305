// The labels of the results window (TkekkaDlg, caption "結果" until filled), which the analysis
// step fills last for a race that has snapshots. The model holds them as:
//
//   KekkaDlgCaption   label: year "年" month "月" day "日" + venue name + race number (RA record)
//   KekkaDlgChakujun  family of 4: entry k is the place k + 1 ("1" … "4") when a horse finished
//                     there, else empty
//   KekkaDlgUmaban    family of 4: entry k is that horse's number (PadInt of SE 29-30)
//   KekkaDlgTan       family of 3: the win payoffs, "%7d" when above 0
//   KekkaDlgFuku      family of 4: the first four place payoffs, "%7d" when above 0
//   KekkaDlgWaku, KekkaDlgUmaren, KekkaDlgUmatan, KekkaDlgSRF
//                     families of 4: combination 1, payoff 1, combination 2, payoff 2
//   KekkaDlgWide      family of 8: combination and payoff of entries 1 to 4, in that order
//
// The combinations and their payoffs are copied as the results tab shows them (KekkaWaku /
// HaraiWaku and so on, filled earlier by the race selection). The window's fixed headings are not
// part of the model.
#pragma once

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

// Empties every label of the window; the caption keeps its text ("結果" before any race).
void ClearResultsWindow(RaceModel& model);

// Fills the window's labels for the selected race.
void FillResultsWindow(RaceModel& model, const RaceContext& ctx);

}  // namespace torvane
