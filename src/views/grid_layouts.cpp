#include "views/grid_layouts.h"
namespace torvane {
void InitGrids(RaceModel&) {}  // PLACEHOLDER: being written
}  // namespace torvane
