// The trio simulation: result table StringGrid15 and the labels SRFtoushiLabel (stake),
// SRFkaishugakuLabel (amount returned) and SRFkaishurituLabel (return rate).
//
// The tickets are the trio combinations whose odds lie strictly above the target payout divided
// by 100 (remainder dropped), taken in the order of the keys "%8.1f" odds + label, cheapest first.
// Odds fields hold at most 99999.9, so "%8.1f" always fills eight characters and the text order
// of the keys is the order of the odds in tenths with ties falling to the label, which is the
// index order: CombinationOrder sorts exactly that without building the texts.
#include "simulation/trio_simulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/popularity_order.h"
#include "racing/bytes.h"
#include "racing/records.h"

namespace torvane {
namespace {

inline constexpr char kResultGrid[] = "StringGrid15";
inline constexpr char kStakeLabel[] = "SRFtoushiLabel";
inline constexpr char kReturnedLabel[] = "SRFkaishugakuLabel";
inline constexpr char kRateLabel[] = "SRFkaishurituLabel";
inline constexpr size_t kResultColumns = 3;  // "No.", "買い目", "オッズ"

// Odds in tenths; the values come from one-decimal fields, so the rounding is exact.
int Tenths(double odds) { return static_cast<int>(odds * 10.0 + 0.5); }

// value right-aligned in width characters, a decimal point before the last digit when tenths.
void AssignNumber(std::string& out, long long value, size_t width, bool tenths) {
  char text[24];
  size_t at = sizeof text;
  int digits = 0;
  do {
    if (tenths && digits == 1) text[--at] = '.';
    text[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
    ++digits;
  } while (value != 0 || (tenths && digits < 2));
  const size_t len = sizeof text - at;
  out.assign(len < width ? width - len : 0, ' ');
  out.append(text + at, len);
}

// "%8.1f" of the odds. Every odds value is an exact tenth (a one-decimal field), which is written
// from its digits; anything else goes through printf.
void AssignOdds(std::string& out, double odds) {
  const long long tenths = std::llround(odds * 10.0);
  if (tenths >= 0 && tenths <= 9999999 && static_cast<double>(tenths) / 10.0 == odds)
    AssignNumber(out, tenths, 8, true);
  else
    out = Format("%8.1f", odds);
}

struct TrioPayoff {
  std::string label;  // " 3-11-14": each two-digit number "%2d", joined by "-"
  long long yen = 0;  // per 100 yen
};

// The three trio entries of the race's stored HR record (blank entries read as 0 and match no
// ticket).
std::array<TrioPayoff, 3> TrioPayoffs(std::string_view hr_record) {
  std::array<TrioPayoff, 3> out;
  for (int k = 0; k < hr::kSRF.entries; ++k) {
    const int at = hr::kSRF.combination + hr::kSRF.step * k;
    out[static_cast<size_t>(k)].label =
        Format("%2lld-%2lld-%2lld", ReadIntAt(hr_record, at, 2), ReadIntAt(hr_record, at + 2, 2),
               ReadIntAt(hr_record, at + 4, 2));
    out[static_cast<size_t>(k)].yen =
        ReadIntAt(hr_record, hr::kSRF.payoff + hr::kSRF.step * k, hr::kPayoffLen);
  }
  return out;
}

}  // namespace

void RunTrioSimulation(RaceModel& model, const RaceContext& ctx, int target_payout,
                       int ticket_count) {
  if (ctx.Horses() < 5) return;  // the table and labels keep their contents

  model.trio_result_slot = ctx.slot;
  Grid& grid = model.GridNamed(kResultGrid);
  for (size_t row = 1; row < grid.size(); ++row)
    for (std::string& cell : grid[row]) cell.clear();
  std::string& stake = model.Label(kStakeLabel);
  std::string& returned = model.Label(kReturnedLabel);
  std::string& rate = model.Label(kRateLabel);
  stake.clear();
  returned.clear();
  rate.clear();

  const RaceSlot& race = ctx.race();
  const int s = race.OzPresent[kO5][2] ? 2 : race.OzPresent[kO5][1] ? 1 : 0;
  if (s == 0) return;

  const int threshold = target_payout / 100;
  const double(&odds)[kSRFCount + 1] = race.SRFOz[s];
  CombinationOrder order;
  for (int c = 1; c <= kSRFCount; ++c)
    if (odds[c] > threshold) order.Add(Tenths(odds[c]), c);
  order.Sort();

  const int n = std::clamp(ticket_count, 0, order.size());
  const size_t columns = grid.empty() ? kResultColumns : std::max(kResultColumns, grid[0].size());
  ResizeGrid(grid, static_cast<size_t>(n) + 1, columns);

  const std::array<TrioPayoff, 3> payoffs = TrioPayoffs(ctx.day.RawHR[ctx.slot].view());
  long long amount = 0;
  for (int i = 1; i <= n; ++i) {
    const int c = order.IndexAt(i - 1);
    std::string_view label = SRFLabel(c);
    std::vector<std::string>& row = grid[static_cast<size_t>(i)];
    AssignNumber(row[0], i, 3, false);  // "%3d"
    row[1].assign(label);
    AssignOdds(row[2], odds[c]);
    for (const TrioPayoff& p : payoffs)
      if (p.label == label) amount += p.yen;  // a dead heat can make several rows hit
  }

  if (n >= 1) {
    stake = Format("%8d", n * 100);
    returned = Format("%8lld", amount);
    rate = Format("%8.2f", static_cast<double>(amount) / n);
  }
}

}  // namespace torvane
