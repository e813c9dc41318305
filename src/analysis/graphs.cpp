#include "analysis/graphs.h"
namespace torvane {
void RunGraphsStep(RaceModel&, const RaceContext&) {}  // PLACEHOLDER: being written
void FillVoteShareChart(RaceModel&, const RaceContext&, int) {}
}  // namespace torvane
