#include "analysis/vote_share_views.h"
namespace torvane {
void FillVoteShareTab(RaceModel&, const RaceContext&) {}  // PLACEHOLDER: being written
}  // namespace torvane
