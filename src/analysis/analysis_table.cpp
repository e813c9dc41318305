#include "analysis/analysis_table.h"
namespace torvane {
void RunAnalysisStep(RaceModel&, const RaceContext&) {}  // PLACEHOLDER: being written
void SortAnalysisTable(RaceModel&, SortKey) {}
}  // namespace torvane
