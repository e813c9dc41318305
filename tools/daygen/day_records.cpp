// Laying a generated race into the fixed positions of the stored records.
#include "day_records.h"

#include <chrono>
#include <cmath>

#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"
#include "racing/records.h"

namespace torvane::daygen {
namespace {

// A record line of spaces with fields written at 1-based byte positions.
class RecordLine {
 public:
  explicit RecordLine(int width) : text_(static_cast<size_t>(width), ' ') {}

  void Put(int pos, std::string_view bytes) {
    const size_t at = static_cast<size_t>(pos - 1);
    if (at >= text_.size()) return;
    text_.replace(at, std::min(bytes.size(), text_.size() - at),
                  bytes.substr(0, text_.size() - at));
  }
  // Zero-padded decimal number in len digits (printf's "%0*lld"; written directly when it fits,
  // as most of the odds fields of a day are).
  void PutNumber(int pos, int len, long long value) {
    const size_t at = static_cast<size_t>(pos - 1);
    if (value >= 0 && len > 0 && at + static_cast<size_t>(len) <= text_.size()) {
      long long rest = value;
      for (size_t i = at + static_cast<size_t>(len); i > at; --i, rest /= 10)
        text_[i - 1] = static_cast<char>('0' + rest % 10);
      if (rest == 0) return;
    }
    Put(pos, Format("%0*lld", len, value));
  }
  // Full-width text padded with full-width spaces to len bytes.
  void PutWide(int pos, int len, std::string_view cp932) {
    // Cut at a character boundary: a CP932 lead byte starts a two-byte character.
    size_t end = 0;
    while (end < cp932.size()) {
      const unsigned char c = static_cast<unsigned char>(cp932[end]);
      const size_t width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
      if (end + width > static_cast<size_t>(len)) break;
      end += width;
    }
    std::string field(cp932.substr(0, end));
    const std::string_view wide_space = CP932("　");
    while (field.size() + wide_space.size() <= static_cast<size_t>(len)) field += wide_space;
    Put(pos, FitWidth(field, static_cast<size_t>(len)));
  }
  // A field of len copies of one character (the withdrawn marks "-" and "*").
  void PutRun(int pos, int len, char ch) { Put(pos, std::string(static_cast<size_t>(len), ch)); }

  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// The key is the eight-digit date, the track code as given, then meeting, day number and race
// number in two digits each; for example 2026-06-07, track "05", meeting 3, day 4, race 11 gives
// "2026060705030411".
std::string RaceKey(const Day& day, const Race& race) {
  return Format("%04d%02d%02d%s%02d%02d%02d", day.year, day.month, day.day, race.track_code.c_str(),
                race.meeting, race.day_number, race.race_number);
}

// Subtracting from sys_days lets std::chrono roll over month and year ends, so 2026-03-01 with
// days_before 1 gives "20260228". The result is always eight digits, YYYYMMDD.
std::string DateText(const Day& day, int days_before) {
  using namespace std::chrono;
  const sys_days date = sys_days{year{day.year} / month{static_cast<unsigned>(day.month)} /
                                 static_cast<unsigned>(day.day)} -
                        days{days_before};
  const year_month_day ymd{date};
  return Format("%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
}

// Kind, data category, creation date and race key.
void PutHead(RecordLine& line, std::string_view kind, char category, const std::string& created,
             const std::string& key) {
  // All four header fields sit at the fixed head:: positions, so every record kind shares the same
  // first bytes.
  line.Put(head::kKind, kind);
  line.Put(head::kDataCategory, std::string(1, category));
  line.Put(head::kCreationDate, created);
  line.Put(head::kRaceKey, key);
}

// A horse withdrawn early fills its fields with '-'. Every other state reaching this function is a
// late withdrawal and gets '*'. Absent and sold entries are handled before Mark is called.
char Mark(EntryState state) { return state == EntryState::kWithdrawnEarly ? '-' : '*'; }

// Odds field (and its popularity field) of one entry; absent entries stay blank.
void PutQuote(RecordLine& line, const Quote& q, int odds_pos, int odds_len, int pop_pos,
              int pop_len) {
  // An absent entry leaves both fields as spaces. A sold entry gets its odds in tenths and its
  // popularity rank, zero-padded. A withdrawn entry gets both fields filled with its mark.
  switch (q.state) {
    case EntryState::kAbsent:
      return;
    case EntryState::kSold:
      line.PutNumber(odds_pos, odds_len, q.low);
      line.PutNumber(pop_pos, pop_len, q.popularity);
      return;
    default:
      line.PutRun(odds_pos, odds_len, Mark(q.state));
      line.PutRun(pop_pos, pop_len, Mark(q.state));
  }
}

// The low field is written as PutQuote writes it. The high field then follows the same rule: a
// number when sold, the mark when withdrawn, spaces when absent.
void PutRange(RecordLine& line, const Quote& q, int low_pos, int high_pos, int len, int pop_pos,
              int pop_len) {
  PutQuote(line, q, low_pos, len, pop_pos, pop_len);
  if (q.state == EntryState::kSold) line.PutNumber(high_pos, len, q.high);
  if (q.state == EntryState::kWithdrawnEarly || q.state == EntryState::kWithdrawnLate) {
    line.PutRun(high_pos, len, Mark(q.state));
  }
}

// This decides whether the place and bracket quinella pools are flagged "7" in O1 and whether they
// get a vote total. When it returns false they get "0" and a zero total.
bool AnySold(const std::vector<Quote>& quotes) {
  for (const Quote& q : quotes) {
    if (q.state == EntryState::kSold) return true;
  }
  return false;
}

}  // namespace

// RA lines carry data category '0' and an all-zero creation date, unlike SE lines.
std::string RaLine(const Day& day, const Race& race) {
  RecordLine line(kWidthRA);
  PutHead(line, "RA", '0', "00000000", RaceKey(day, race));
  line.PutWide(ra::kRaceName, ra::kRaceNameLen, race.name);
  line.PutWide(ra::kShortName10, ra::kShortName10Len, race.name);  // cut to ten characters
  line.Put(ra::kGrade, std::string(1, race.grade));
  line.Put(ra::kWeightRule, std::string(1, race.weight_rule));
  line.Put(ra::kCondition, race.condition);
  line.PutNumber(ra::kDistance, ra::kDistanceLen, race.distance);
  line.PutNumber(ra::kTrackType, ra::kTrackTypeLen, race.track_type);
  // Post time is stored as minutes after midnight and written as HHMM. For example, 930 minutes
  // gives 15 * 100 + 30 = 1530.
  line.PutNumber(ra::kPostTime, ra::kPostTimeLen,
                 (race.post_minutes / 60) * 100 + race.post_minutes % 60);
  // The horse count is the number of registered horses, scratched ones included.
  line.PutNumber(ra::kHorseCount, ra::kHorseCountLen, static_cast<long long>(race.horses.size()));
  return line.Take();
}

std::string SeLine(const Day& day, const Race& race, const Horse& horse, const Finish* finish,
                   const Quotes* close) {
  RecordLine line(kWidthSE);
  // An early card forces category '1' even for a finished race. Otherwise a finished race is '7'
  // and an unfinished one '2'. The creation date is the race day for results and the day before
  // for entries.
  const char category = race.early_card ? '1' : finish ? '7' : '2';
  PutHead(line, "SE", category, DateText(day, finish ? 0 : 1), RaceKey(day, race));
  line.Put(se::kBracket, std::to_string(horse.bracket));
  line.PutNumber(se::kHorseNumber, se::kHorseNumberLen, horse.number);
  line.Put(se::kRegNo, horse.reg_no);
  line.PutWide(se::kHorseName, se::kHorseNameLen, horse.name);
  line.Put(se::kSex, std::to_string(horse.sex));
  line.PutNumber(se::kSex + 4, 2, horse.age);  // age, after breed and coat colour
  line.Put(se::kTrainerCode, horse.trainer.code);
  line.PutWide(se::kTrainerName, se::kTrainerNameLen, horse.trainer.name);
  line.PutNumber(se::kWeight, se::kWeightLen, horse.weight);
  line.Put(se::kJockeyCode, horse.jockey.code);
  line.PutWide(se::kJockeyName, se::kJockeyNameLen, horse.jockey.name);
  // Place, odds and popularity are written as zeros, not spaces, unless both finish and close are
  // given. A scratched horse's win quote is not sold, so its odds and popularity stay zero while
  // its place still comes from finish.
  int place = 0, odds = 0, popularity = 0;
  if (finish && close) {
    // Finish places are indexed by horse number; index 0 is not used.
    place = finish->place[static_cast<size_t>(horse.number)];
    const Quote& q = close->of(Bet::kTan)[static_cast<size_t>(horse.number)];
    if (q.state == EntryState::kSold) {
      odds = q.low;
      popularity = q.popularity;
    }
  }
  line.PutNumber(se::kFinalPlace, se::kFinalPlaceLen, place);
  line.PutNumber(se::kFinalOdds, se::kFinalOddsLen, odds);
  line.PutNumber(se::kFinalPopularity, se::kFinalPopularityLen, popularity);
  return line.Take();
}

std::string HrLine(const Day& day, const Race& race, const Book& close, const Payoffs& payoffs) {
  RecordLine line(kWidthHR);
  PutHead(line, "HR", '0', "00000000", RaceKey(day, race));
  // Registered horses and starters come from the closing book, in two digits each.
  line.PutNumber(28, 2, close.registered);
  line.PutNumber(30, 2, close.starters);
  // Flags per bet type (not established, special payout, refunds) and the refunded horses.
  line.Put(32, std::string(27, '0'));
  // Refund flags are set only when some registered horse did not start. Bracket quinella is
  // flagged only when the closing bracket pool has a withdrawn combination. For example, a lone
  // scratch in a bracket whose other horse still runs leaves no bracket combination withdrawn, so
  // the flags are "110110111".
  if (close.starters < close.registered) {
    bool bracket_refund = false;
    for (EntryState state : close.pool(Bet::kWaku).state) {
      if (state == EntryState::kWithdrawnEarly || state == EntryState::kWithdrawnLate) {
        bracket_refund = true;
      }
    }
    // win, place, bracket quinella, quinella, wide, (unused), exacta, trio, trifecta
    line.Put(50, bracket_refund ? "111110111" : "110110111");
  }
  // There is one byte per horse number 1..28, and '1' marks any scratched horse, early or late.
  // Horse 3 sets index 2.
  std::string refunded(28, '0');
  for (const Horse& horse : race.horses) {
    if (horse.scratch != Scratch::kNone) refunded[static_cast<size_t>(horse.number - 1)] = '1';
  }
  line.Put(59, refunded);
  line.Put(87, std::string(16, '0'));

  // Each bet type writes at most layout.entries payoffs, each shifted by layout.step bytes;
  // payoffs beyond that count are dropped. With combination_len 2, bracket quinella is written as
  // two single digits (e.g. "36") while win and place use one two-digit horse number.
  auto put = [&](Bet bet, const PayoffLayout& layout) {
    const std::vector<Payoff>& entries = payoffs.of(bet);
    for (size_t k = 0; k < entries.size() && static_cast<int>(k) < layout.entries; ++k) {
      const Payoff& p = entries[k];
      const int step = layout.step * static_cast<int>(k);
      std::string combination;
      switch (layout.combination_len) {
        case 2:
          combination =
              bet == Bet::kWaku ? Format("%d%d", p.first, p.second) : Format("%02d", p.first);
          break;
        case 4:
          combination = Format("%02d%02d", p.first, p.second);
          break;
        default:
          combination = Format("%02d%02d%02d", p.first, p.second, p.third);
      }
      line.Put(layout.combination + step, combination);
      line.PutNumber(layout.payoff + step, hr::kPayoffLen, p.yen);
      line.PutNumber(layout.popularity + step, layout.popularity_len, p.popularity);
    }
  };
  put(Bet::kTan, hr::kTan);
  put(Bet::kFuku, hr::kFuku);
  put(Bet::kWaku, hr::kWaku);
  put(Bet::kUmaren, hr::kUmaren);
  put(Bet::kWide, hr::kWide);
  put(Bet::kUmatan, hr::kUmatan);
  put(Bet::kSRF, hr::kSRF);
  return line.Take();
}

std::array<std::string, 5> OddsLines(const Day& day, const Race& race, const Book& book,
                                     const Quotes& quotes, int minutes, double volume) {
  // Key, creation date and announcement time are computed once and shared by all five lines of the
  // snapshot.
  const std::string key = RaceKey(day, race);
  const std::string created = DateText(day, 0);
  // The announcement time is MMDDHHMM. For example, 620 minutes on June 7 gives "06071020".
  const std::string announced =
      Format("%02d%02d%02d%02d", day.month, day.day, minutes / 60, minutes % 60);
  const int registered = book.registered;
  // Every Ox line starts alike: kind "O1".."O5", category '1', the announcement time, then
  // registered horses at 36 and starters at 38, both from this snapshot's book.
  auto start = [&](int kind) {
    RecordLine line(kWidthO[kind]);
    PutHead(line, Format("O%d", kind), '1', created, key);
    line.Put(odds::kAnnounced, announced);
    line.PutNumber(36, 2, registered);
    line.PutNumber(38, 2, book.starters);
    return line;
  };
  // Vote totals are volume times a fixed share per pool, rounded. With volume 1000000: win
  // 1000000, place 800000, bracket 400000, quinella 2000000, wide 700000, exacta 1200000, trio
  // 3000000.
  auto total = [&](double share) { return static_cast<long long>(std::llround(volume * share)); };
  std::array<std::string, 5> lines;

  // O1: win, place and bracket quinella.
  {
    RecordLine line = start(1);
    const bool place_sold = AnySold(quotes.of(Bet::kFuku));
    const bool bracket_sold = AnySold(quotes.of(Bet::kWaku));
    // Position 40 is always "7" for win. Positions 41 and 42 show whether place and bracket
    // quinella have any sold entry. Position 43 is places paid: 0, 2 or 3.
    line.Put(40, "7");
    line.Put(41, place_sold ? "7" : "0");
    line.Put(42, bracket_sold ? "7" : "0");
    line.Put(43, std::to_string(book.places_paid));
    for (int h = 1; h <= kMaxHorses; ++h) {
      const Quote& win = quotes.of(Bet::kTan)[static_cast<size_t>(h)];
      if (win.state != EntryState::kAbsent) {
        // The horse number goes in the two bytes before its odds field and only for registered
        // horses, so unregistered numbers stay blank.
        line.PutNumber(odds::TanPos(h) - 2, 2, h);
        PutQuote(line, win, odds::TanPos(h), odds::kTanLen, odds::TanPos(h) + odds::kTanLen, 2);
      }
      const Quote& place = quotes.of(Bet::kFuku)[static_cast<size_t>(h)];
      if (place.state != EntryState::kAbsent) {
        line.PutNumber(odds::FukuLowPos(h) - 2, 2, h);
        PutRange(line, place, odds::FukuLowPos(h), odds::FukuHighPos(h), odds::kFukuLen,
                 odds::FukuHighPos(h) + odds::kFukuLen, 2);
      }
    }
    for (int c = 1; c <= kWakuCount; ++c) {
      const Quote& q = quotes.of(Bet::kWaku)[static_cast<size_t>(c)];
      if (q.state == EntryState::kAbsent) continue;
      const Pair pair = WakuPair(c);
      // A bracket pair is written as two single digits, the smaller bracket first as WakuPair
      // gives it.
      line.Put(odds::WakuPos(c) - 2, Format("%d%d", pair.first, pair.second));
      PutQuote(line, q, odds::WakuPos(c), odds::kWakuLen, odds::WakuPos(c) + odds::kWakuLen, 2);
    }
    // Place and bracket totals are zero when nothing in those pools is sold.
    line.PutNumber(928, 11, total(1.0));
    line.PutNumber(939, 11, place_sold ? total(0.8) : 0);
    line.PutNumber(950, 11, bracket_sold ? total(0.4) : 0);
    lines[0] = line.Take();
  }
  // O2 quinella and O3 wide.
  {
    RecordLine quinella = start(2);
    RecordLine wide = start(3);
    quinella.Put(40, "7");
    wide.Put(40, "7");
    for (int c = 1; c <= kUmarenCount; ++c) {
      const Pair pair = UmarenPair(c);
      // Quinella and wide share the pair index, so one loop fills both lines. The two horse
      // numbers take the four bytes before each field.
      const auto put_members = [&](RecordLine& line, int pos) {
        line.PutNumber(pos, 2, pair.first);
        line.PutNumber(pos + 2, 2, pair.second);
      };
      const Quote& q = quotes.of(Bet::kUmaren)[static_cast<size_t>(c)];
      if (q.state != EntryState::kAbsent) {
        put_members(quinella, odds::UmarenPos(c) - 4);
        PutQuote(quinella, q, odds::UmarenPos(c), odds::kUmarenLen,
                 odds::UmarenPos(c) + odds::kUmarenLen, 3);
      }
      const Quote& w = quotes.of(Bet::kWide)[static_cast<size_t>(c)];
      if (w.state != EntryState::kAbsent) {
        put_members(wide, odds::WideLowPos(c) - 4);
        PutRange(wide, w, odds::WideLowPos(c), odds::WideHighPos(c), odds::kWideLen,
                 odds::WideHighPos(c) + odds::kWideLen, 3);
      }
    }
    // Position width - 10 with eleven digits ends exactly at the last byte of the line. The same
    // layout is used for O3 to O5.
    quinella.PutNumber(kWidthO[2] - 10, 11, total(2.0));
    wide.PutNumber(kWidthO[3] - 10, 11, total(0.7));
    lines[1] = quinella.Take();
    lines[2] = wide.Take();
  }
  // O4 exacta.
  {
    RecordLine line = start(4);
    line.Put(40, "7");
    for (int c = 1; c <= kUmatanCount; ++c) {
      const Quote& q = quotes.of(Bet::kUmatan)[static_cast<size_t>(c)];
      if (q.state == EntryState::kAbsent) continue;
      const Pair pair = UmatanPair(c);
      // Exacta keeps finishing order, so first and second are written as UmatanPair gives them,
      // not sorted.
      line.PutNumber(odds::UmatanPos(c) - 4, 2, pair.first);
      line.PutNumber(odds::UmatanPos(c) - 2, 2, pair.second);
      PutQuote(line, q, odds::UmatanPos(c), odds::kUmatanLen, odds::UmatanPos(c) + odds::kUmatanLen,
               3);
    }
    line.PutNumber(kWidthO[4] - 10, 11, total(1.2));
    lines[3] = line.Take();
  }
  // O5 trio.
  {
    RecordLine line = start(5);
    line.Put(40, "7");
    for (int c = 1; c <= kSRFCount; ++c) {
      const Quote& q = quotes.of(Bet::kSRF)[static_cast<size_t>(c)];
      if (q.state == EntryState::kAbsent) continue;
      const Triple t = SRFTriple(c);
      // The three trio horse numbers fill the six bytes before the odds field.
      line.PutNumber(odds::SRFPos(c) - 6, 2, t.first);
      line.PutNumber(odds::SRFPos(c) - 4, 2, t.second);
      line.PutNumber(odds::SRFPos(c) - 2, 2, t.third);
      PutQuote(line, q, odds::SRFPos(c), odds::kSRFLen, odds::SRFPos(c) + odds::kSRFLen, 3);
    }
    line.PutNumber(kWidthO[5] - 10, 11, total(3.0));
    lines[4] = line.Take();
  }
  return lines;
}

}  // namespace torvane::daygen
