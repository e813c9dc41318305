#include "analysis/odds_tables.h"
namespace torvane {
void FillOddsTab(RaceModel&, const RaceContext&, int) {}  // PLACEHOLDER: being written
void FillTrioTable(RaceModel&, const RaceContext&, int, int) {}
}  // namespace torvane
