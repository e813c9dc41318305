/*
 * Turns a race's parsed HR record into a RacePayoffs and scores tickets against it. PayoffsOfRace
 * collects each paid win, place, quinella and trio slot plus the refund flags; ScoreTicket first
 * checks the refund flags, then sums every entry equal to the ticket.
 */
#include "backtest/ticket_scoring.h"

#include "racing/bytes.h"

namespace torvane {
namespace {

constexpr int kRefundedHorses = 59;  // HR: 返還馬番情報, one flag per horse number 1..28

// "%2d-%2d" / "%2d-%2d-%2d" combination texts of the parsed payoffs.
bool ReadNumbers(std::string_view label, int* out, int count) {
  for (int i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i) * 3;
    if (label.size() < at + 2) return false;
    const long long h = ReadInt(label.substr(at, 2));
    if (h < 1 || h > kMaxHorses) return false;
    out[i] = static_cast<int>(h);
  }
  return true;
}

}  // namespace

RacePayoffs PayoffsOfRace(const DayData& day, int n) {
  RacePayoffs p;
  const RaceSlot& r = day.Slots[n];
  auto horse = [](int h) { return h >= 1 && h <= kMaxHorses; };
  // The payout arrays are read from index 1: three win slots (dead heats), five place slots, three
  // quinella and trio slots. An unused slot has no horse in range or no positive yen.
  for (int k = 1; k <= 3; ++k)
    if (horse(r.HaraiTanUmaban[k]) && r.HaraiTanYen[k] > 0)
      p.entries.push_back({WinTicket(r.HaraiTanUmaban[k]), r.HaraiTanYen[k]});
  for (int k = 1; k <= 5; ++k)
    if (horse(r.HaraiFukuUmaban[k]) && r.HaraiFukuYen[k] > 0)
      p.entries.push_back({PlaceTicket(r.HaraiFukuUmaban[k]), r.HaraiFukuYen[k]});
  int h[3];
  for (int k = 1; k <= 3; ++k)
    if (r.HaraiUmarenYen[k] > 0 && ReadNumbers(r.HaraiUmarenKumi[k].view(), h, 2) && h[0] != h[1])
      p.entries.push_back({QuinellaTicket(h[0], h[1]), r.HaraiUmarenYen[k]});
  for (int k = 1; k <= 3; ++k)
    if (r.HaraiSRFYen[k] > 0 && ReadNumbers(r.HaraiSRFKumi[k].view(), h, 3))
      p.entries.push_back({TrioTicket(h[0], h[1], h[2]), r.HaraiSRFYen[k]});
  const std::string_view flags = FieldAt(day.RawHR[n].view(), kRefundedHorses, kMaxHorses);
  // Flag i belongs to horse number i + 1, so a '1' in the third position marks horse 3 as
  // refunded.
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i] == '1') p.refunded.set(i + 1);
  return p;
}

bool HasPayoffs(const DayData& day, int n) {
  // A race whose record was loaded but lists no positive win payout still counts as having no
  // payoffs.
  if (!day.Analysis[n].HaraiLoaded) return false;
  for (int k = 1; k <= 3; ++k)
    if (day.Slots[n].HaraiTanYen[k] > 0) return true;
  return false;
}

TicketScore ScoreTicket(const RacePayoffs& payoffs, const Ticket& ticket) {
  TicketScore score;
  // Refunds are checked before payouts, and the 0 in b or c of a single-horse ticket fails the
  // range test. A place ticket on a refunded horse 5 scores 100 with refunded set, so hit() is
  // false even though payoff is positive.
  for (int h : {ticket.a, ticket.b, ticket.c})
    if (h >= 1 && h <= kMaxHorses && payoffs.refunded.test(static_cast<size_t>(h))) {
      score.payoff = kTicketStake;
      score.refunded = true;
      return score;
    }
  for (const PayoffEntry& e : payoffs.entries)
    if (e.combination == ticket) score.payoff += e.yen;
  return score;
}

}  // namespace torvane
