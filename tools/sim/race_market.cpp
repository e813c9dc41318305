// Announcement times, drifting strengths, scratches and the result of one simulated race.
#include "race_market.h"

#include <algorithm>
#include <cmath>

#include "day_records.h"
#include "market.h"
#include "racing/records.h"
#include "results.h"
#include "rng.h"

namespace torvane::sim {
namespace {

using namespace daygen;

// Stream purposes of the simulator, mixed with the race's own seed; distinct from daygen's.
enum class SimStream : uint64_t { kTiming = 101, kDrift, kBook, kResult };

Rng StreamOf(const Race& race, SimStream purpose, uint64_t index = 0) {
  return Rng(MixSeed({race.stream, static_cast<uint64_t>(purpose), index}));
}

// Log-linear interpolation of the strengths between daygen's stages: the first at the first
// announcement, the second twenty minutes before post, the close at post.
std::vector<double> StrengthsAt(const std::array<std::vector<double>, 3>& stages, Minutes first,
                                Minutes post, Minutes at) {
  const Minutes middle = std::max(first, post - 20);
  int from = 0;
  double w = 1.0;
  if (at <= middle) {
    w = middle > first ? static_cast<double>(at - first) / static_cast<double>(middle - first)
                       : 1.0;
  } else {
    from = 1;
    w = static_cast<double>(at - middle) / static_cast<double>(post - middle);
  }
  w = std::clamp(w, 0.0, 1.0);
  std::vector<double> out(stages[0].size());
  for (size_t h = 0; h < out.size(); ++h) {
    const double a = std::log(stages[static_cast<size_t>(from)][h]);
    const double b = std::log(stages[static_cast<size_t>(from + 1)][h]);
    out[h] = std::exp((1.0 - w) * a + w * b);
  }
  return out;
}

// The day's announcements at the sparse cadence: every 20-30 minutes from the morning, every
// 10-15 in the last hour and a half, the last at post.
void AddSparseAnnouncements(Minutes morning, Minutes post, Rng& timing,
                            std::vector<Minutes>& announced) {
  for (Minutes t = morning + timing.Int(0, 5); t <= post - 10;) {
    announced.push_back(t);
    t += post - t > 90 ? timing.Int(20, 30) : timing.Int(10, 15);
  }
  announced.push_back(post);
}

// The day's announcements at the realistic cadence: every 9-11 minutes from the morning until an
// hour before post, then on minutes counted back from post, which no drawn step moves: every 5
// until 30 minutes before, every 2 until 10 before, every minute, the last at post.
void AddRealisticAnnouncements(Minutes morning, Minutes post, Rng& timing,
                               std::vector<Minutes>& announced) {
  for (Minutes t = morning + timing.Int(0, 4); t < post - 60; t += timing.Int(9, 11)) {
    announced.push_back(t);
  }
  for (Minutes before = 60; before >= 0; before -= before > 30 ? 5 : before > 10 ? 2 : 1) {
    const Minutes t = post - before;
    if (t >= morning && (announced.empty() || t > announced.back())) announced.push_back(t);
  }
}

}  // namespace

std::string WithHead(std::string line, char category, const std::string& created_yyyymmdd) {
  line[head::kDataCategory - 1] = category;
  line.replace(head::kCreationDate - 1, head::kCreationDateLen, created_yyyymmdd);
  return line;
}

int AnnouncementAt(const RaceMarket& market, Minutes at) {
  const auto after = std::upper_bound(market.announced.begin(), market.announced.end(), at);
  return static_cast<int>(after - market.announced.begin()) - 1;
}

RaceMarket SimulateRace(const Day& day, const Race& race, bool day_before_sales,
                        Cadence cadence, std::span<const Minutes> in_force_at) {
  using namespace std::chrono;
  RaceMarket m;
  const sys_days date{year{day.year} / month{static_cast<unsigned>(day.month)} /
                      static_cast<unsigned>(day.day)};
  const Minutes midnight = MinutesAt(date, 0, 0);
  m.post = midnight + race.post_minutes;

  // Sales start, the announcements of the cadence, the last at post time; results out about ten
  // minutes after post.
  Rng timing = StreamOf(race, SimStream::kTiming);
  m.results_out = m.post + timing.Int(9, 12);
  m.sales_start = day_before_sales ? midnight - 6 * 60 : midnight + 9 * 60;
  if (day_before_sales) m.announced.push_back(m.sales_start);
  const Minutes morning = midnight + 9 * 60;
  if (cadence == Cadence::kSparse) AddSparseAnnouncements(morning, m.post, timing, m.announced);
  else AddRealisticAnnouncements(morning, m.post, timing, m.announced);
  const int n = static_cast<int>(m.announced.size());
  std::vector<bool> wanted(static_cast<size_t>(n), in_force_at.empty());
  wanted.back() = true;  // the close: the result and the payoffs come from it
  for (const Minutes at : in_force_at) {
    if (const int k = AnnouncementAt(m, at); k >= 0) wanted[static_cast<size_t>(k)] = true;
  }

  // A horse scratched before sales shows "----" throughout; one scratched later is sold until
  // its scratch and shows "****" from the next announcement on.
  for (const Horse& horse : race.horses) {
    const int from = horse.scratch == Scratch::kEarly  ? 0
                     : horse.scratch == Scratch::kLate ? timing.Int(1, n - 1)
                                                       : -1;
    m.withdrawn_from.push_back(from);
  }

  Rng drift = StreamOf(race, SimStream::kDrift);
  const auto stages = StageStrengths(race, drift);
  const double volume = (race.grade == ' ' ? 1.0 : 2.5) * (30000.0 + 270000.0 * drift.Uniform());

  Race at = race;
  Book close;
  Quotes close_quotes;
  // The bettors' view of each horse wanders about its trend by about 2 %. At the sparse cadence
  // each announcement draws it afresh (the bytes it has always given). At the realistic one it
  // is a path with a memory of half an hour (an Ornstein-Uhlenbeck process): odds a minute apart
  // differ by a fraction of that, odds an hour apart as much as fresh draws, as a market whose
  // money comes in continuously moves.
  std::vector<double> wander(race.horses.size(), 0.0);
  constexpr double kWanderMemoryMinutes = 30.0;
  for (int k = 0; k < n; ++k) {
    const Minutes t = m.announced[static_cast<size_t>(k)];
    const bool last = k == n - 1;
    std::vector<double> strength = StrengthsAt(stages, m.announced.front(), m.post, t);
    const double keep =
        cadence == Cadence::kSparse || k == 0
            ? 0.0
            : std::exp(-static_cast<double>(t - m.announced[static_cast<size_t>(k - 1)]) /
                       kWanderMemoryMinutes);
    for (size_t h = 0; h < strength.size(); ++h) {
      const double noise = drift.Normal();  // drawn at every announcement, the last included
      wander[h] = keep * wander[h] + std::sqrt(1.0 - keep * keep) * noise;
      if (!last) strength[h] *= std::exp(0.02 * wander[h]);
    }
    for (size_t h = 0; h < at.horses.size(); ++h) {
      if (race.horses[h].scratch == Scratch::kLate) {
        at.horses[h].scratch = k >= m.withdrawn_from[h] ? Scratch::kLate : Scratch::kNone;
      }
    }
    if (!wanted[static_cast<size_t>(k)]) {
      m.odds.emplace_back();
      continue;
    }
    // The same vote noise at every announcement: the bettors' leanings persist, and the odds
    // move with the strengths rather than jumping about.
    Rng book_rng = StreamOf(race, SimStream::kBook);
    Book book = MakeBook(at, strength, 2, book_rng);
    Quotes quotes = QuoteBook(book, last);
    // Money comes in through the day: a little the evening before, most of it near post.
    const double w = std::clamp(static_cast<double>(t - morning) /
                                    static_cast<double>(std::max<Minutes>(1, m.post - morning)),
                                0.0, 1.0);
    const double share = t < morning ? 0.01 : 0.02 + 0.98 * w * w;
    std::array<std::string, 5> lines = OddsLines(day, at, book, quotes, 0, volume * share);
    for (std::string& line : lines) {
      line = WithHead(std::move(line), '1', DateText(DateOf(t)));
      line.replace(odds::kAnnounced - 1, odds::kAnnouncedLen, AnnouncementText(t));
    }
    m.odds.push_back(std::move(lines));
    if (last) {
      close = std::move(book);
      close_quotes = std::move(quotes);
    }
  }

  // The result from the closing market (at: every scratch in force).
  Rng result = StreamOf(race, SimStream::kResult);
  const Finish finish = RunRace(at, close, race.dead_heat, result);
  m.ra = RaLine(day, at);
  for (const Horse& horse : at.horses) {
    m.se.push_back(SeLine(day, at, horse, &finish, &close_quotes));
  }
  m.hr = HrLine(day, at, close, PayOut(at, close, close_quotes, finish));
  return m;
}

}  // namespace torvane::sim
