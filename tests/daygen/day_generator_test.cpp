// The day generator: layout of the day files it makes, determinism, and whether its odds,
// scratches, results and payoffs hang together the way real ones do.
#include "day_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/combinations.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

// A generated day read back the way the loader reads day files.
struct ReadDay {
  std::map<std::string, std::vector<std::string>> files;  // lines by UTF-8 name
  std::vector<std::string> races;                         // RA lines that hold a race, in order
  std::string day_part;

  // The members are filled in this order because Lines() needs day_part, and races is built from
  // Lines(".jvRA").
  explicit ReadDay(const std::vector<GeneratedFile>& generated) {
    for (const GeneratedFile& f : generated) files[f.name_utf8] = SplitLines(f.bytes);
    for (const auto& [name, lines] : files) {
      // ".jvRA" is five characters, so the day part is the name with the extension cut off; for
      // example "2026年06月07日.jvRA" gives "2026年06月07日". Every other file is then looked up as
      // day_part plus its extension.
      if (name.ends_with(".jvRA")) day_part = name.substr(0, name.size() - 5);
    }
    for (const std::string& line : Lines(".jvRA")) {
      // Padding lines of the RA file have a blank year field and are dropped, so a slot index
      // counts only real races, in file order.
      if (!IsBlank(FieldAt(line, head::kYear, head::kYearLen))) races.push_back(line);
    }
  }
  // A missing file yields a shared empty vector rather than an error, so callers can compare sizes
  // or loop without checking first.
  const std::vector<std::string>& Lines(const std::string& ext) const {
    static const std::vector<std::string> kNone;
    auto it = files.find(day_part + ext);
    return it == files.end() ? kNone : it->second;
  }
  // Registered count comes from the RA line of the race slot, not from counting SE lines; SeLine
  // and the bracket checks rely on it.
  int Registered(size_t slot) const {
    return static_cast<int>(ReadIntAt(races[slot], ra::kHorseCount, ra::kHorseCountLen));
  }
  std::string SeLine(size_t slot, int h) const {
    const std::string& ra_line = races[slot];
    const std::string ext =
        Cp932ToUtf8Lossy(TrackName2(FieldAt(ra_line, head::kTrackCode, 2))) + ".jvSEr";
    const int r = static_cast<int>(ReadIntAt(ra_line, head::kRaceNumber, 2));
    return Lines(ext).at(static_cast<size_t>((r - 1) * 18 + h - 1));
  }
  // Odds line of kind 1..5 and snapshot 1..2 (empty when blank).
  std::string Odds(int kind, size_t slot, int snapshot) const {
    const std::string& line = Lines(Format(".jvO%d", kind)).at(2 * slot + snapshot - 1);
    return IsBlank(line) ? std::string() : line;
  }
};

// Odds fields are compared as integer tenths; the checks below treat a positive value as a price
// and -10 or -20 as markers.
int Tenths(const std::string& line, int pos, int len) {
  return ParseOddsTenths(FieldAt(line, pos, len));
}
// A horse counts as running whenever this is positive; see Running().
int Win(const std::string& o1, int h) { return Tenths(o1, odds::TanPos(h), odds::kTanLen); }

// A fixed seed makes every test that uses these options see the same day, one with scratches, some
// missing second snapshots and a mix of finished and unfinished races.
DayGenOptions Busy() {
  DayGenOptions o;
  o.seed = 7;
  o.scratch_rate = 0.15;
  o.missing_second_rate = 0.2;
  o.finished_rate = 0.6;
  o.min_runners = 5;
  return o;
}

TEST(DayGenerator, SameSeedGivesSameBytesAndAnotherSeedAnotherDay) {
  const DayGenOptions a = Busy();
  DayGenOptions b = a;
  b.seed = 8;
  // GenerateDay is called twice with the same options, and the byte-for-byte comparison below
  // shows that nothing outside the options and the seed changes its output.
  const auto first = GenerateDay(a);
  const auto again = GenerateDay(a);
  const auto other = GenerateDay(b);
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name_utf8, again[i].name_utf8);
    EXPECT_TRUE(first[i].bytes == again[i].bytes) << first[i].name_utf8;
  }
  // Only the first file is compared for the other seed; a single differing file is enough to show
  // that the seed is used.
  EXPECT_NE(first.front().bytes, other.front().bytes);
}

// what becomes the test name; pad asks for a 36-line RA file, and pad_first puts its blank lines
// before the races instead of after them.
struct LayoutCase {
  const char* what;
  int venues, races;
  bool pad, pad_first;
};

class DayLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(DayLayout, EveryFileIsLaidOutAsTheDayFilesAreKept) {
  const LayoutCase& c = GetParam();
  DayGenOptions o = Busy();
  o.venues = c.venues;
  o.races_per_venue = c.races;
  o.pad_ra_to_36 = c.pad;
  o.pad_ra_first = c.pad_first;
  o.finished_rate = 0.5;
  const auto generated = GenerateDay(o);
  for (const GeneratedFile& f : generated) {
    // The CRLF ending is checked on the raw bytes, before SplitLines takes the files apart into
    // lines.
    ASSERT_TRUE(f.bytes.ends_with("\r\n")) << f.name_utf8;
  }
  const ReadDay day(generated);
  // Busy() sets no date, so the day part is that of the default options.
  ASSERT_EQ(day.day_part, "2026年06月07日");
  // For example, 3 venues times 12 races gives 36 race lines, and 2 venues times 11 races gives
  // 22.
  const size_t race_count = static_cast<size_t>(c.venues * c.races);
  ASSERT_EQ(day.races.size(), race_count);

  // RA: sorted, positions 3-11 zero, padded to 36 lines when asked (blanks first or last).
  const auto& ra = day.Lines(".jvRA");
  // With padding the file always has 36 lines: one venue of 12 races adds 24 blank lines, and two
  // venues of 11 add 14.
  EXPECT_EQ(ra.size(), c.pad ? 36u : race_count);
  EXPECT_TRUE(std::is_sorted(day.races.begin(), day.races.end()));
  if (c.pad) {
    EXPECT_EQ(IsBlank(ra.front()), c.pad_first);
  }
  for (const std::string& line : day.races) EXPECT_EQ(FieldAt(line, 3, 9), "000000000");

  // Names: one SE file per venue, named with the venue's track name; every line its width.
  std::set<std::string> expected = {".jvRA", ".jvHR", ".jvO1", ".jvO2", ".jvO3", ".jvO4", ".jvO5"};
  for (const std::string& line : day.races) {
    expected.insert(Cp932ToUtf8Lossy(TrackName2(FieldAt(line, head::kTrackCode, 2))) + ".jvSEr");
  }
  std::set<std::string> names;
  for (const auto& [name, lines] : day.files) {
    ASSERT_TRUE(name.starts_with(day.day_part)) << name;
    const std::string ext = name.substr(day.day_part.size());
    names.insert(ext);
    // An odds extension ends in its kind digit, so ".jvO3" uses kWidthO[3].
    const size_t width = ext == ".jvRA"            ? kWidthRA
                         : ext == ".jvHR"          ? kWidthHR
                         : ext.ends_with(".jvSEr") ? kWidthSE
                                                   : static_cast<size_t>(kWidthO[ext.back() - '0']);
    for (const std::string& line : lines) ASSERT_EQ(line.size(), width) << name;
    if (ext.ends_with(".jvSEr")) {
      // Each SE file always has 216 lines, which is 12 blocks of 18, even when the venue runs
      // fewer races.
      EXPECT_EQ(lines.size(), 216u);
    }
    if (ext.starts_with(".jvO")) {
      // Each odds file has two lines for each RA line, padding lines included.
      EXPECT_EQ(lines.size(), 2 * ra.size());
    }
  }
  // Comparing the whole set also rules out any file that was not expected.
  EXPECT_EQ(names, expected);
  const auto& hr = day.Lines(".jvHR");
  EXPECT_TRUE(std::is_sorted(hr.begin(), hr.end()));
  for (const std::string& line : hr) EXPECT_EQ(FieldAt(line, 3, 9), "000000000");

  // SE line (r - 1) * 18 + (h - 1) holds race r, horse h; the rest of the race's block is blank.
  for (size_t s = 0; s < day.races.size(); ++s) {
    const std::string_view key = FieldAt(day.races[s], head::kRaceKey, head::kRaceKeyLen);
    for (int h = 1; h <= 18; ++h) {
      const std::string se = day.SeLine(s, h);
      // Lines past the registered count stay blank inside the race's block.
      if (h > day.Registered(s)) {
        EXPECT_TRUE(IsBlank(se));
        continue;
      }
      EXPECT_EQ(FieldAt(se, head::kRaceKey, head::kRaceKeyLen), key);
      EXPECT_EQ(ReadIntAt(se, se::kHorseNumber, 2), h);
      EXPECT_EQ(ReadIntAt(se, se::kBracket, 1), BracketOf(day.Registered(s), h));
      // The first four digits of the registration number are read as a year; 2026 minus that year
      // must lie between 2 and 8.
      const int age = 2026 - static_cast<int>(ReadIntAt(se, se::kRegNo, 4));
      EXPECT_TRUE(age >= 2 && age <= 8) << age;
    }
    // Odds lines 2s and 2s + 1 belong to slot s.
    for (int kind = 1; kind <= 5; ++kind) {
      for (int snapshot = 1; snapshot <= 2; ++snapshot) {
        const std::string line = day.Odds(kind, s, snapshot);
        // A blank snapshot reads back as empty and has no key to check.
        if (!line.empty()) {
          EXPECT_EQ(FieldAt(line, head::kRaceKey, head::kRaceKeyLen), key);
        }
      }
    }
  }
  if (c.races == 11) {  // a venue with 11 races leaves the twelfth race's block blank
    for (const auto& [name, lines] : day.files) {
      if (!name.ends_with(".jvSEr")) continue;
      for (size_t i = 198; i < 216; ++i) EXPECT_TRUE(IsBlank(lines[i])) << name << " " << i;
    }
  }
}

// The name lambda turns "padded, blanks first" into "padded_blanks_first", because test names may
// not hold blanks or commas.
INSTANTIATE_TEST_SUITE_P(Days, DayLayout,
                         testing::Values(LayoutCase{"full day", 3, 12, false, false},
                                         LayoutCase{"one venue padded", 1, 12, true, false},
                                         LayoutCase{"padded, blanks first", 2, 11, true, true}),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           std::erase(name, ',');
                           return name;
                         });

// Pairs, triples and brackets of the running horses, for the checks below.
std::vector<int> Running(const std::string& o1, int registered) {
  // Scratched horses carry a marker in the win field, which parses as non-positive and leaves them
  // out.
  std::vector<int> out;
  for (int h = 1; h <= registered; ++h) {
    if (Win(o1, h) > 0) out.push_back(h);
  }
  return out;
}

TEST(DayGenerator, OddsAreThoseOfAPlausibleMarket) {
  DayGenOptions o = Busy();
  // Few scratches and no missing second snapshot, so every slot has both odds lines for the ASSERT
  // below.
  o.scratch_rate = 0.03;
  o.missing_second_rate = 0.0;
  const ReadDay day(GenerateDay(o));
  int long_exacta = 0, long_trio = 0;
  for (size_t s = 0; s < day.races.size(); ++s) {
    const int n = day.Registered(s);
    const int post = static_cast<int>(ReadIntAt(day.races[s], ra::kPostTime, 4));
    // The array is indexed by snapshot number 1 or 2, so element 0 is never used.
    int announced[3] = {};
    for (int snapshot = 1; snapshot <= 2; ++snapshot) {
      const std::string o1 = day.Odds(1, s, snapshot);
      ASSERT_FALSE(o1.empty());
      const std::string o2 = day.Odds(2, s, snapshot), o3 = day.Odds(3, s, snapshot);
      const std::string o4 = day.Odds(4, s, snapshot), o5 = day.Odds(5, s, snapshot);
      // The time is read as an HHMM integer, for example 9:40 reads as 940.
      announced[snapshot] = static_cast<int>(ReadIntAt(o1, odds::kHourMinute, 4));
      const std::vector<int> run = Running(o1, n);

      // Win shares (80 / odds) add up to about 100% over the runners.
      double share = 0.0;
      // Win is in tenths, so 800 / tenths is 80 / odds as a percentage: odds of 4.0 are 40 tenths,
      // which is a 20% share. The sum over runners must land between 98 and 106.
      for (int h : run) share += 800.0 / Win(o1, h);
      EXPECT_GT(share, 98.0);
      EXPECT_LT(share, 106.0);
      // Place and wide ranges are ordered; a place pays less than a win (but for an odds-on
      // favourite, whose place price can reach its win price).
      for (int h : run) {
        const int low = Tenths(o1, odds::FukuLowPos(h), 4),
                  high = Tenths(o1, odds::FukuHighPos(h), 4);
        // A non-positive low value means the place field holds no price, so the horse is skipped.
        if (low <= 0) continue;
        EXPECT_LE(low, high);
        // Only horses at 2.0 or more (20 tenths) must have a place price below their win price.
        if (Win(o1, h) >= 20) {
          EXPECT_LT(low, Win(o1, h));
        }
      }
      // Quinella odds follow the strengths the win odds show: pairs ordered by the product of
      // their win odds are mostly ordered the same way by quinella odds (Kendall's tau), and an
      // exacta pays more than the quinella of the same two horses.
      std::vector<std::pair<double, int>> pairs;
      int exacta_above = 0, exacta_total = 0;
      for (int i : run) {
        for (int j : run) {
          if (j <= i) continue;
          // One combination index addresses both the quinella field and the wide fields of a pair.
          const int c = UmarenIndexOf(i, j);
          const int q = Tenths(o2, odds::UmarenPos(c), 6);
          pairs.push_back({1.0 * Win(o1, i) * Win(o1, j), q});
          EXPECT_LE(Tenths(o3, odds::WideLowPos(c), 5), Tenths(o3, odds::WideHighPos(c), 5));
          // Both orders of the pair are checked against the same quinella price q, and at least
          // 90% must be at or above it (see below).
          for (int e : {UmatanIndexOf(i, j), UmatanIndexOf(j, i)}) {
            const int x = Tenths(o4, odds::UmatanPos(e), 6);
            exacta_above += x >= q ? 1 : 0;
            ++exacta_total;
            // Exacta and trio prices over 1000.0 (10000 tenths) are counted across the whole day,
            // not per race.
            long_exacta += x > 10000 ? 1 : 0;
          }
        }
      }
      int concordant = 0, discordant = 0;
      for (size_t a = 0; a < pairs.size(); ++a) {
        for (size_t b = a + 1; b < pairs.size(); ++b) {
          // The product of the two differences is positive when both orderings agree and negative
          // when they disagree; a tie on either side counts as neither.
          const double x = (pairs[a].first - pairs[b].first) * (pairs[a].second - pairs[b].second);
          concordant += x > 0 ? 1 : 0;
          discordant += x < 0 ? 1 : 0;
        }
      }
      // This requires a tau above 0.6: 85 concordant and 15 discordant gives 70 > 60 and passes,
      // while 80 and 20 gives 60 > 60 and fails.
      EXPECT_GT(concordant - discordant, 0.6 * (concordant + discordant)) << "slot " << s;
      // Integer division rounds down, so with 30 exactas 27 must pay at least the quinella price.
      EXPECT_GE(exacta_above, exacta_total * 9 / 10) << "slot " << s;
      for (int c = 1; c <= kSRFCount; ++c) {
        const int t = Tenths(o5, odds::SRFPos(c), 6);
        long_trio += t > 10000 ? 1 : 0;
        EXPECT_LT(t, 100000);  // 10000.0 and more only when asked for
      }
    }
    // First snapshot in the morning, the second shortly before the post time.
    EXPECT_GE(announced[1], 937);
    EXPECT_LE(announced[1], 942);
    EXPECT_GT(announced[2], announced[1]);
    // The post time read from the RA line is compared as HHMM too.
    EXPECT_LT(announced[2], post);
  }
  EXPECT_GT(long_exacta, 0);
  EXPECT_GT(long_trio, 0);
}

TEST(DayGenerator, ScratchedHorsesAreWithdrawnInEveryBetThatHoldsThem) {
  DayGenOptions o = Busy();
  // A high scratch rate with at least 10 runners, so races keep enough horses while both kinds of
  // scratch marker turn up.
  o.scratch_rate = 0.3;
  o.min_runners = 10;
  o.missing_second_rate = 0.0;
  const ReadDay day(GenerateDay(o));
  int early = 0, late = 0;
  for (size_t s = 0; s < day.races.size(); ++s) {
    const int n = day.Registered(s);
    std::set<int> out_first;
    for (int snapshot = 1; snapshot <= 2; ++snapshot) {
      const std::string o1 = day.Odds(1, s, snapshot);
      std::set<int> out;
      for (int h = 1; h <= n; ++h) {
        // The raw four characters are read so that the marker itself can be checked, not just its
        // parsed value.
        const std::string_view field = FieldAt(o1, odds::TanPos(h), 4);
        if (Win(o1, h) > 0) continue;
        ASSERT_TRUE(field == "----" || field == "****") << field;
        out.insert(h);
        // Before the first snapshot "----" throughout; "****" only for a later scratch.
        if (out_first.count(h)) {
          EXPECT_EQ(field, "----");
        }
        if (snapshot == 1) {
          EXPECT_EQ(field, "----");
        }
        (field == "----" ? early : late) += 1;
      }
      // At snapshot 1 the includes() check holds trivially; at snapshot 2 it shows that no
      // scratched horse comes back.
      if (snapshot == 1) out_first = out;
      EXPECT_TRUE(std::includes(out.begin(), out.end(), out_first.begin(), out_first.end()));
      auto holds_out = [&](std::initializer_list<int> horses) {
        return std::any_of(horses.begin(), horses.end(), [&](int h) { return out.count(h) > 0; });
      };
      // A combination holding a scratched horse must read -10 tenths; every other combination must
      // have a price.
      auto expect = [&](bool withdrawn, int tenths, const char* what, int c) {
        if (withdrawn) {
          EXPECT_EQ(tenths, -10) << what << " " << c << " slot " << s;
        } else {
          EXPECT_GT(tenths, 0) << what << " " << c << " slot " << s;
        }
      };
      // Place prices are checked only while at least 5 horses still run.
      const bool place_sold = n - static_cast<int>(out.size()) >= 5;
      for (int h = 1; h <= n; ++h) {
        if (place_sold) expect(out.count(h), Tenths(o1, odds::FukuLowPos(h), 4), "place", h);
      }
      for (int c = 1; c <= kUmarenCount; ++c) {
        const Pair p = UmarenPair(c);
        // Combinations that name a horse beyond the registered count are not checked.
        if (p.second > n) continue;
        expect(holds_out({p.first, p.second}),
               Tenths(day.Odds(2, s, snapshot), odds::UmarenPos(c), 6), "quinella", c);
        expect(holds_out({p.first, p.second}),
               Tenths(day.Odds(3, s, snapshot), odds::WideHighPos(c), 5), "wide", c);
      }
      for (int c = 1; c <= kUmatanCount; ++c) {
        const Pair p = UmatanPair(c);
        if (p.first > n || p.second > n) continue;
        expect(holds_out({p.first, p.second}),
               Tenths(day.Odds(4, s, snapshot), odds::UmatanPos(c), 6), "exacta", c);
      }
      for (int c = 1; c <= kSRFCount; ++c) {
        const Triple t = SRFTriple(c);
        if (t.third > n) continue;
        expect(holds_out({t.first, t.second, t.third}),
               Tenths(day.Odds(5, s, snapshot), odds::SRFPos(c), 6), "trio", c);
      }
      // Bracket quinella: out only when a whole bracket is out; a same-bracket pair needs two
      // runners of the bracket.
      for (int c = 1; c <= kWakuCount; ++c) {
        const Pair w = WakuPair(c);
        int members[2] = {}, running[2] = {};
        for (int h = 1; h <= n; ++h) {
          for (int k = 0; k < 2; ++k) {
            // k = 0 counts the first bracket and k = 1 the second; for a same-bracket pair both
            // counts see the same horses.
            if (BracketOf(n, h) != (k == 0 ? w.first : w.second)) continue;
            ++members[k];
            running[k] += out.count(h) ? 0 : 1;
          }
        }
        // -20 marks a bracket combination that the field cannot form at all, while -10 marks one
        // withdrawn by scratches.
        const int tenths = Tenths(o1, odds::WakuPos(c), 5);
        if (w.first == w.second) {
          if (members[0] < 2) {
            EXPECT_EQ(tenths, -20) << c;
          } else {
            expect(running[0] < 2, tenths, "same bracket", c);
          }
        } else if (members[0] == 0 || members[1] == 0) {
          EXPECT_EQ(tenths, -20) << c;
        } else {
          expect(running[0] == 0 || running[1] == 0, tenths, "bracket", c);
        }
      }
    }
  }
  EXPECT_GT(early, 0);
  EXPECT_GT(late, 0);
}

// Winning combinations read from the SE places, every way a dead heat can be read.
struct Winners {
  // Each set holds every combination that could be paid; a dead heat can put two entries in a set.
  std::set<std::vector<int>> win, place, bracket, quinella, wide, exacta, trio;
};
Winners WinnersFromPlaces(const std::map<int, int>& place_of, const std::map<int, int>& bracket_of,
                          int places_paid) {
  std::vector<int> order;
  for (const auto& [h, place] : place_of) order.push_back(h);
  // The sort does not fix the order of horses with equal places; the readings below cover both
  // orders.
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return place_of.at(a) < place_of.at(b); });
  Winners w;
  // A dead heat reads both ways: try the orders that swap two horses of equal place.
  std::vector<std::vector<int>> readings = {order};
  // Each adjacent pair of equal places adds one reading with only that pair swapped from the base
  // order. For example, places {3:1, 7:2, 5:2} read as [3,7,5] and [3,5,7], so exacta pays 3-7 and
  // 3-5.
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    if (place_of.at(order[i]) != place_of.at(order[i + 1])) continue;
    std::vector<int> swapped = order;
    std::swap(swapped[i], swapped[i + 1]);
    readings.push_back(swapped);
  }
  auto sorted = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  for (const std::vector<int>& o : readings) {
    w.win.insert({o[0]});
    // With places_paid at 0 no place winner is added.
    for (int k = 0; k < places_paid; ++k) w.place.insert({o[static_cast<size_t>(k)]});
    w.quinella.insert(sorted({o[0], o[1]}));
    w.exacta.insert({o[0], o[1]});
    w.bracket.insert(sorted({bracket_of.at(o[0]), bracket_of.at(o[1])}));
    // o[2] needs at least three finishers, which the caller asserts.
    w.trio.insert(sorted({o[0], o[1], o[2]}));
    // Wide pays every pair among the first three.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
      w.wide.insert(sorted({o[static_cast<size_t>(a)], o[static_cast<size_t>(b)]}));
    }
  }
  return w;
}

// Payoff entries of one bet type of an HR line: the combinations, each a list of numbers.
std::set<std::vector<int>> PaidCombinations(const std::string& hr, const PayoffLayout& layout,
                                            int digits, std::vector<int>* yen = nullptr) {
  // The layout gives entries slots spaced step bytes apart; blank slots are skipped. A field is
  // split into numbers of digits width, so "0305" with width 2 gives {3, 5}.
  std::set<std::vector<int>> out;
  for (int k = 0; k < layout.entries; ++k) {
    const std::string_view field =
        FieldAt(hr, layout.combination + layout.step * k, layout.combination_len);
    if (IsBlank(field)) continue;
    std::vector<int> numbers;
    for (size_t i = 0; i < field.size(); i += static_cast<size_t>(digits)) {
      numbers.push_back(static_cast<int>(ReadInt(field.substr(i, static_cast<size_t>(digits)))));
    }
    out.insert(numbers);
    // Payoffs are pushed in slot order, so win_yen.at(0) is the first paid entry.
    if (yen) yen->push_back(static_cast<int>(ReadIntAt(hr, layout.payoff + layout.step * k, 9)));
  }
  return out;
}

TEST(DayGenerator, PayoffsMatchTheFinishingOrder) {
  // Runs once without dead heats and once with every race forced to have one.
  for (double dead_heat : {0.0, 1.0}) {
    SCOPED_TRACE(dead_heat);
    DayGenOptions o = Busy();
    // Every race finishes, so each race has an HR line and the sizes below match.
    o.finished_rate = 1.0;
    o.dead_heat_rate = dead_heat;
    const ReadDay day(GenerateDay(o));
    std::map<std::string, std::string> hr_of;
    for (const std::string& line : day.Lines(".jvHR")) {
      hr_of[std::string(FieldAt(line, head::kRaceKey, head::kRaceKeyLen))] = line;
    }
    ASSERT_EQ(hr_of.size(), day.races.size());
    int two_trio_payoffs = 0;
    for (size_t s = 0; s < day.races.size(); ++s) {
      const std::string& hr =
          hr_of[std::string(FieldAt(day.races[s], head::kRaceKey, head::kRaceKeyLen))];
      std::map<int, int> place_of, bracket_of;
      std::map<int, std::pair<int, int>> final_odds;  // horse -> odds tenths, popularity
      for (int h = 1; h <= day.Registered(s); ++h) {
        const std::string se = day.SeLine(s, h);
        // SE lines of the finished races carry data category "7".
        EXPECT_EQ(FieldAt(se, head::kDataCategory, 1), "7");
        const int place = static_cast<int>(ReadIntAt(se, se::kFinalPlace, 2));
        // Place 0 marks a horse without a finishing place, and it is left out of every
        // combination.
        if (place == 0) continue;
        place_of[h] = place;
        bracket_of[h] = static_cast<int>(ReadIntAt(se, se::kBracket, 1));
        final_odds[h] = {static_cast<int>(ReadIntAt(se, se::kFinalOdds, 4)),
                         static_cast<int>(ReadIntAt(se, se::kFinalPopularity, 2))};
      }
      const int starters = static_cast<int>(place_of.size());
      ASSERT_GE(starters, 3);
      // The HR line holds the starter count at position 30, two digits wide.
      EXPECT_EQ(ReadIntAt(hr, 30, 2), starters);
      // Final popularity follows the final odds.
      for (const auto& [a, x] : final_odds) {
        for (const auto& [b, y] : final_odds) {
          if (x.first < y.first) {
            EXPECT_LT(x.second, y.second);
          }
        }
      }
      // 8 or more starters pay three places, 5 to 7 pay two, and fewer pay none; 6 starters gives
      // 2.
      const int places_paid = starters >= 8 ? 3 : starters >= 5 ? 2 : 0;
      const Winners w = WinnersFromPlaces(place_of, bracket_of, places_paid);
      std::vector<int> win_yen;
      EXPECT_EQ(PaidCombinations(hr, hr::kTan, 2, &win_yen), w.win);
      EXPECT_EQ(PaidCombinations(hr, hr::kFuku, 2), w.place);
      EXPECT_EQ(PaidCombinations(hr, hr::kWaku, 1), w.bracket);
      EXPECT_EQ(PaidCombinations(hr, hr::kUmaren, 2), w.quinella);
      EXPECT_EQ(PaidCombinations(hr, hr::kWide, 2), w.wide);
      EXPECT_EQ(PaidCombinations(hr, hr::kUmatan, 2), w.exacta);
      EXPECT_EQ(PaidCombinations(hr, hr::kSRF, 2), w.trio);
      // Only the dead-heat run requires a race with two trio payoffs.
      two_trio_payoffs += w.trio.size() == 2 ? 1 : 0;
      // Place entries follow the finishing order; a lone winner pays its final odds.
      for (int k = 1; k < places_paid; ++k) {
        // Place entries are read 13 bytes apart, and their finishing places must not decrease.
        EXPECT_LE(
            place_of[static_cast<int>(ReadIntAt(hr, hr::kFuku.combination + 13 * (k - 1), 2))],
            place_of[static_cast<int>(ReadIntAt(hr, hr::kFuku.combination + 13 * k, 2))]);
      }
      if (w.win.size() == 1) {
        const int winner = w.win.begin()->front();
        // The yen payoff is the odds in tenths times 10, so odds of 4.5 (45 tenths) pay 450.
        EXPECT_EQ(win_yen.at(0), final_odds[winner].first * 10);
        EXPECT_EQ(ReadIntAt(hr, hr::kTan.popularity, 2), final_odds[winner].second);
      }
    }
    if (dead_heat > 0) {
      EXPECT_GT(two_trio_payoffs, 0);
    }
  }
}

TEST(DayGenerator, ForcedCasesAppearWhenAskedFor) {
  DayGenOptions o = Busy();
  // No scratches, and every forced case is set to rate 1.0, so each race must show all of them.
  o.scratch_rate = 0.0;
  o.min_runners = 10;
  o.tie_rate = 1.0;
  o.huge_trio_rate = 1.0;
  o.missing_first_rate = 1.0;
  o.missing_second_rate = 0.0;
  o.early_card_rate = 1.0;
  const ReadDay day(GenerateDay(o));
  for (size_t s = 0; s < day.races.size(); ++s) {
    EXPECT_TRUE(day.Odds(1, s, 1).empty());
    const std::string o1 = day.Odds(1, s, 2);
    ASSERT_FALSE(o1.empty());
    // The early card is marked by data category "1" on the SE line.
    EXPECT_EQ(FieldAt(day.SeLine(s, 1), head::kDataCategory, 1), "1");
    std::multiset<int> win, quinella;
    for (int h : Running(o1, day.Registered(s))) win.insert(Win(o1, h));
    const std::string o2 = day.Odds(2, s, 2);
    for (int c = 1; c <= kUmarenCount; ++c) {
      const int q = Tenths(o2, odds::UmarenPos(c), 6);
      if (q > 0) quinella.insert(q);
    }
    auto has_tie = [](const std::multiset<int>& v) {
      // In a multiset equal values sit next to each other, so adjacent_find reports a duplicate
      // price.
      return std::adjacent_find(v.begin(), v.end()) != v.end();
    };
    EXPECT_TRUE(has_tie(win)) << s;
    EXPECT_TRUE(has_tie(quinella)) << s;
    int huge = 0;
    const std::string o5 = day.Odds(5, s, 2);
    // Trio prices of 10000.0 or more (100000 tenths) must appear at least twice in each race.
    for (int c = 1; c <= kSRFCount; ++c) huge += Tenths(o5, odds::SRFPos(c), 6) >= 100000 ? 1 : 0;
    EXPECT_GE(huge, 2) << s;
  }
}

TEST(DayGenerator, OldDaysWithSmallFieldsHaveOneHorsePerBracket) {
  DayGenOptions o;
  o.year = 2003;
  o.month = 1;
  o.day = 5;
  o.min_runners = 5;
  o.max_runners = 8;
  o.scratch_rate = 0.0;
  const ReadDay day(GenerateDay(o));
  ASSERT_EQ(day.day_part, "2003年01月05日");
  for (size_t s = 0; s < day.races.size(); ++s) {
    const int n = day.Registered(s);
    ASSERT_LE(n, 8);
    // With 8 runners or fewer on this older date, horse h is always in bracket h.
    for (int h = 1; h <= n; ++h) EXPECT_EQ(ReadIntAt(day.SeLine(s, h), se::kBracket, 1), h);
    const std::string o1 = day.Odds(1, s, 1);
    for (int c = 1; c <= kWakuCount; ++c) {
      const Pair w = WakuPair(c);
      // A same-bracket pair cannot exist when each bracket has one horse, and a bracket above the
      // field size has no horse.
      const bool exists = w.first != w.second && w.second <= n;
      EXPECT_EQ(Tenths(o1, odds::WakuPos(c), 5) > 0, exists) << c;
    }
  }
}

TEST(DayGenerator, WritesTheFilesIntoTheDataFolder) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / "daygen_write" / "Data";
  // Removes anything left by an earlier run so the written files are the only ones checked.
  std::filesystem::remove_all(dir.parent_path());
  DayGenOptions o;
  o.venues = 1;
  const auto files = GenerateDay(o);
  std::string error;
  ASSERT_TRUE(WriteDay(files, dir, &error)) << error;
  for (const GeneratedFile& f : files) {
    // The UTF-8 name goes through std::u8string so the path is built from UTF-8 whatever the
    // narrow encoding is.
    const auto bytes = ReadFileBytes(
        dir / std::filesystem::path(std::u8string(
                  reinterpret_cast<const char8_t*>(f.name_utf8.data()), f.name_utf8.size())));
    ASSERT_TRUE(bytes.has_value()) << f.name_utf8;
    EXPECT_TRUE(*bytes == f.bytes) << f.name_utf8;
  }
  // A data folder that cannot be created is reported.
  EXPECT_FALSE(WriteDay(files, dir / PathFromUtf8(files.front().name_utf8) / "below", &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir.parent_path());
}

TEST(DayGenerator, OptionsOutOfRangeAreReported) {
  // Default options must pass the check with no message.
  EXPECT_EQ(CheckDayGenOptions(DayGenOptions{}), "");
  const std::vector<std::pair<const char*, void (*)(DayGenOptions&)>> bad = {
      {"date", [](DayGenOptions& o) { o.day = 31; }},
      {"venues", [](DayGenOptions& o) { o.venues = 4; }},
      {"track count", [](DayGenOptions& o) { o.track_codes = {"05"}; }},
      {"track twice",
       [](DayGenOptions& o) {
         // Each track code may appear only once.
         o.track_codes = {"05", "05", "09"};
       }},
      {"local track",
       [](DayGenOptions& o) {
         o.track_codes = {"05", "09", "44"};
       }},
      {"races", [](DayGenOptions& o) { o.races_per_venue = 13; }},
      {"runners", [](DayGenOptions& o) { o.min_runners = 12, o.max_runners = 10; }},
      {"rate", [](DayGenOptions& o) { o.scratch_rate = 1.5; }},
  };
  for (const auto& [what, spoil] : bad) {
    DayGenOptions o;
    // June has 30 days, so setting day to 31 is out of range; the other changes start from the
    // same date.
    o.month = 6;
    spoil(o);
    EXPECT_NE(CheckDayGenOptions(o), "") << what;
  }
}

}  // namespace
}  // namespace torvane
