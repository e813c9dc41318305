#include "simulation/trio_simulation.h"
namespace torvane {
void RunTrioSimulation(RaceModel&, const RaceContext&, int, int) {}  // PLACEHOLDER: being written
}  // namespace torvane
