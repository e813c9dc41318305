#include "analysis/popularity_tables.h"
namespace torvane {
void FillCombinationTables(RaceModel&, const RaceContext&, int) {}  // PLACEHOLDER: being written
}  // namespace torvane
