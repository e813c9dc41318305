// Scoring a ticket against a race's HR record: hits, misses, dead heats, refunds and place races
// with two or three payoffs, from records written field by field.
#include "backtest/ticket_scoring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/payoff_import.h"
#include "racing/bytes.h"
#include "support/records.h"

namespace torvane {
namespace {

struct Entry {
  std::string combination;  // the HR record's digits: "03", "0307", "030711"
  int yen;
};

// Slot 0 of a day holding an HR record with the given entries and refunded horses.
std::unique_ptr<DayData> DayWithPayoffs(const std::vector<Entry>& win,
                                        const std::vector<Entry>& place,
                                        const std::vector<Entry>& quinella,
                                        const std::vector<Entry>& trio,
                                        const std::vector<int>& refunded) {
  std::string hr = test::BlankRecord(RecordKind::HR, test::Key("20260607", "05", 1));
  auto put = [&hr](const PayoffLayout& layout, const std::vector<Entry>& entries) {
    for (size_t k = 0; k < entries.size(); ++k) {
      const int step = layout.step * static_cast<int>(k);
      test::Put(hr, layout.combination + step, entries[k].combination);
      test::Put(hr, layout.payoff + step, Format("%09d", entries[k].yen));
      test::Put(hr, layout.popularity + step,
                std::string(static_cast<size_t>(layout.popularity_len), '1'));
    }
  };
  put(hr::kTan, win);
  put(hr::kFuku, place);
  put(hr::kUmaren, quinella);
  put(hr::kSRF, trio);
  std::string flags(28, '0');
  for (int h : refunded) flags[static_cast<size_t>(h - 1)] = '1';
  test::Put(hr, 59, flags);
  auto day = NewDayData();
  day->RawHR[0].Assign(hr);
  day->Analysis[0].HaraiLoaded = true;
  ParsePayoffs(*day, 0);
  return day;
}

TEST(TicketScoringTest, TicketsPayWhatTheRecordLists) {
  // A dead heat for first (two win payoffs), three place payoffs, two trio payoffs (a dead heat
  // for third) and horse 5 withdrawn.
  const auto day =
      DayWithPayoffs({{"03", 450}, {"07", 380}}, {{"03", 150}, {"07", 140}, {"11", 220}},
                     {{"0307", 1230}}, {{"030711", 5600}, {"030712", 6100}}, {5});
  ASSERT_TRUE(HasPayoffs(*day, 0));
  const RacePayoffs payoffs = PayoffsOfRace(*day, 0);
  struct Case {
    Ticket ticket;
    int payoff;
    bool hit, refunded;
  } cases[] = {
      {WinTicket(3), 450, true, false},          {WinTicket(7), 380, true, false},
      {WinTicket(11), 0, false, false},          {PlaceTicket(11), 220, true, false},
      {PlaceTicket(12), 0, false, false},        {QuinellaTicket(7, 3), 1230, true, false},
      {QuinellaTicket(3, 11), 0, false, false},  {TrioTicket(11, 7, 3), 5600, true, false},
      {TrioTicket(3, 12, 7), 6100, true, false}, {TrioTicket(3, 7, 13), 0, false, false},
      {WinTicket(5), 100, false, true},          {PlaceTicket(5), 100, false, true},
      {QuinellaTicket(3, 5), 100, false, true},  {TrioTicket(3, 5, 7), 100, false, true},
  };
  for (const Case& c : cases) {
    const TicketScore score = ScoreTicket(payoffs, c.ticket);
    EXPECT_EQ(score.payoff, c.payoff) << TicketLabel(c.ticket) << " " << BetTypeId(c.ticket.bet);
    EXPECT_EQ(score.hit(), c.hit) << TicketLabel(c.ticket);
    EXPECT_EQ(score.refunded, c.refunded) << TicketLabel(c.ticket);
  }
}

TEST(TicketScoringTest, PlaceWithTwoPayoffsAndAnEntryListedTwice) {
  // A small field pays two places; a ticket matching two listed entries gets both.
  const auto day = DayWithPayoffs({{"03", 300}}, {{"03", 120}, {"07", 130}},
                                  {{"0307", 500}, {"0307", 700}}, {}, {});
  const RacePayoffs payoffs = PayoffsOfRace(*day, 0);
  EXPECT_EQ(ScoreTicket(payoffs, PlaceTicket(3)).payoff, 120);
  EXPECT_EQ(ScoreTicket(payoffs, PlaceTicket(7)).payoff, 130);
  EXPECT_EQ(ScoreTicket(payoffs, PlaceTicket(11)).payoff, 0);
  EXPECT_EQ(ScoreTicket(payoffs, QuinellaTicket(3, 7)).payoff, 1200);
}

TEST(TicketScoringTest, ARaceWithoutPayoffs) {
  auto day = NewDayData();
  EXPECT_FALSE(HasPayoffs(*day, 0));
  // An imported record without a win payout (a race not run) has none either.
  const auto blank = DayWithPayoffs({}, {}, {}, {}, {});
  EXPECT_FALSE(HasPayoffs(*blank, 0));
}

}  // namespace
}  // namespace torvane
