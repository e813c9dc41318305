// The odds tab (オッズ表) of one snapshot: the horse columns and their popularity order, the bracket,
// quinella, wide and exacta tables in combination order, the three popularity list boxes, the
// quinella/bracket comparison page, and the trio page of one first horse.
//
// The tab is refilled whole for every race selection and snapshot button, so the texts are
// written into the model's existing strings (short texts stay in place, list lines keep their
// capacity) rather than built anew.
#include "analysis/odds_tables.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "analysis/popularity_order.h"
#include "racing/bytes.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

constexpr size_t kHorseRows = kMaxHorses;
constexpr size_t kTrioColumns = 16;
constexpr size_t kTrioCells = 136;

// value formatted "%<width>.1f" into out.
void PutFixed1(std::string& out, double value, int width) {
  // Odds come from one-decimal fields: a whole number of tenths below 10000.0 is written digit by
  // digit (the same text printf gives for it), anything else goes through the general conversion.
  const double scaled = value * 10.0;
  if (scaled >= 0 && scaled < 100000.0) {
    const int tenths = static_cast<int>(scaled + 0.5);
    if (std::fabs(scaled - tenths) < 1e-6) {
      char buf[8];
      char* p = buf + sizeof buf;
      *--p = static_cast<char>('0' + tenths % 10);
      *--p = '.';
      int whole = tenths / 10;
      do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
      } while (whole != 0);
      const size_t n = static_cast<size_t>(buf + sizeof buf - p);
      const size_t w = static_cast<size_t>(width);
      out.assign(n < w ? w - n : 0, ' ');
      out.append(p, n);
      return;
    }
  }
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  if (ec != std::errc()) {
    out = Format("%*.1f", width, value);
    return;
  }
  const size_t n = static_cast<size_t>(end - buf);
  const size_t w = static_cast<size_t>(width);
  out.assign(n < w ? w - n : 0, ' ');
  out.append(buf, n);
}

// number formatted "%<width>d" into out.
void PutInt(std::string& out, int number, int width) {
  char buf[16];
  auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
  const size_t n = static_cast<size_t>(end - buf);
  const size_t w = static_cast<size_t>(width);
  out.assign(n < w ? w - n : 0, ' ');
  out.append(buf, n);
}

// The display rule of the combination-order tables: "取消" for a withdrawn horse or combination,
// the odds "%6.1f" when present, nothing for an empty field or a value never written.
void PutOdds(std::string& out, double odds) {
  if (odds == -1.0)
    out = CP932("取消");
  else if (odds > 0)
    PutFixed1(out, odds, 6);
  else
    out.clear();
}

void Clear(std::vector<std::string>& texts) {
  for (auto& t : texts) t.clear();
}

// Odds in tenths for the ordering; the values come from one-decimal fields.
int Tenths(double odds) {
  if (odds >= CombinationOrder::kMaxTenths / 10.0) return CombinationOrder::kMaxTenths;
  return static_cast<int>(odds * 10.0 + 0.5);
}

// A popularity list box: the combinations with odds, cheapest first, equal odds in combination
// order, one line "%3d番　" + label + "　" + odds each. The order is that of the text keys
// odds("%6.1f") + label for every odds value the six-character field holds; odds of 10000.0 or
// more rank by value after all smaller ones (as the derivation ranks them) and are shown whole.
void FillPopularityList(std::vector<std::string>& lines, const double* odds, int count,
                        std::string_view (*label)(int)) {
  CombinationOrder order;
  for (int c = 1; c <= count; ++c)
    if (odds[c] > 0) order.Add(Tenths(odds[c]), c);
  order.Sort();
  lines.resize(static_cast<size_t>(order.size()));
  std::string field;
  for (int i = 0; i < order.size(); ++i) {
    const int c = order.IndexAt(i);
    std::string& line = lines[static_cast<size_t>(i)];
    PutInt(field, i + 1, 3);
    line.assign(field);
    line += CP932("番　");
    line += label(c);
    line += CP932("　");
    PutFixed1(field, odds[c], 6);
    line += field;
  }
}

// Popularity order of win and place: the position's odds "%5.1f" and horse "%2d".
void FillHorsePopularity(RaceModel& model, const RaceSlot& r, const RaceAnalysis& a, int s, int h_count) {
  auto& tan_oz = model.Family("TanNinkiOz", kHorseRows);
  auto& tan_uma = model.Family("TanNinkiUma", kHorseRows);
  auto& fuku_oz = model.Family("FukuNinkiOz", kHorseRows);
  auto& fuku_uma = model.Family("FukuNinkiUma", kHorseRows);
  Clear(tan_oz);
  Clear(tan_uma);
  Clear(fuku_oz);
  Clear(fuku_uma);
  for (int h = 1; h <= h_count; ++h) {
    const int tr = a.TanNinki[s][h];
    if (tr >= 1 && tr <= kMaxHorses) {
      PutFixed1(tan_oz[static_cast<size_t>(tr - 1)], r.TanOz[s][h], 5);
      PutInt(tan_uma[static_cast<size_t>(tr - 1)], h, 2);
    }
    const int fr = a.FukuNinki[s][h];
    if (fr >= 1 && fr <= kMaxHorses) {
      PutFixed1(fuku_oz[static_cast<size_t>(fr - 1)], r.FukuOzLow[s][h], 5);
      PutInt(fuku_uma[static_cast<size_t>(fr - 1)], h, 2);
    }
  }
}

// The horse columns and every table in combination order.
void FillCombinationOrderTables(RaceModel& model, const RaceSlot& r, int s, int h_count) {
  auto& tan = model.Family("labe", kHorseRows);
  auto& fuku_low = model.Family("FukuOzLowLabel", kHorseRows);
  auto& fuku_high = model.Family("FukuOzHighLabel", kHorseRows);
  Clear(tan);
  Clear(fuku_low);
  Clear(fuku_high);
  for (int h = 1; h <= h_count; ++h) {
    const size_t i = static_cast<size_t>(h - 1);
    PutOdds(tan[i], r.TanOz[s][h]);
    PutOdds(fuku_low[i], r.FukuOzLow[s][h]);
    PutOdds(fuku_high[i], r.FukuOzHigh[s][h]);
  }

  auto& waku = model.Family("NValEdit", kWakuCount);
  for (int c = 1; c <= kWakuCount; ++c) PutOdds(waku[static_cast<size_t>(c - 1)], r.WakuOz[s][c]);

  auto& umaren = model.Family("UmarenOzLabel", kUmarenCount);
  auto& wide_low = model.Family("WideOzLowLabel", kUmarenCount);
  auto& wide_high = model.Family("WideOzHighLabel", kUmarenCount);
  for (int c = 1; c <= kUmarenCount; ++c) {
    const size_t i = static_cast<size_t>(c - 1);
    PutOdds(umaren[i], r.UmarenOz[s][c]);
    PutOdds(wide_low[i], r.WideOzLow[s][c]);
    PutOdds(wide_high[i], r.WideOzHigh[s][c]);
  }

  auto& umatan = model.Family("UTOzLabel", kUmatanCount);
  for (int c = 1; c <= kUmatanCount; ++c)
    PutOdds(umatan[static_cast<size_t>(c - 1)], r.UmatanOz[s][c]);
}

// The quinella/bracket comparison page: per quinella pair the quinella cell's text, the odds of
// the pair's bracket pair and that bracket pair; the three cells red when the bracket odds are
// higher, green otherwise (only where both odds exist; other cells have no colour).
void FillComparison(RaceModel& model, const RaceAnalysis& a, const RaceSlot& r, int s) {
  const auto& umaren = model.Family("UmarenOzLabel", kUmarenCount);
  auto& hikaku_umaren = model.Family("HikakuUmarenOz", kUmarenCount);
  auto& hikaku_waku = model.Family("HikakuWakuOz", kUmarenCount);
  auto& hikaku_kumi = model.Family("HikakuWakuKumi", kUmarenCount);
  auto& tint_umaren = model.FamilyColors("HikakuUmarenOz", kUmarenCount);
  auto& tint_waku = model.FamilyColors("HikakuWakuOz", kUmarenCount);
  auto& tint_kumi = model.FamilyColors("HikakuWakuKumi", kUmarenCount);
  for (int c = 1; c <= kUmarenCount; ++c) {
    const size_t i = static_cast<size_t>(c - 1);
    hikaku_umaren[i] = umaren[i];
    const double waku_oz = a.UmarenWakuOz[s][c];
    const double umaren_oz = r.UmarenOz[s][c];
    if (waku_oz > 0)
      PutFixed1(hikaku_waku[i], waku_oz, 6);
    else
      hikaku_waku[i].clear();
    if (waku_oz > 0 && umaren_oz > 0) {
      hikaku_kumi[i] = a.UmarenWakuKumi[s][c].view();
      const Color tint = waku_oz > umaren_oz ? colors::kRed : colors::kLime;
      tint_umaren[i] = tint_waku[i] = tint_kumi[i] = tint;
    } else {
      hikaku_kumi[i].clear();
      tint_umaren[i] = tint_waku[i] = tint_kumi[i] = std::nullopt;
    }
  }
}

}  // namespace

void FillOddsTab(RaceModel& model, const RaceContext& ctx, int s) {
  const int h_count = ctx.Horses();
  if (h_count == 0) return;
  s = s == 2 ? 2 : 1;
  const RaceSlot& r = ctx.race();
  const RaceAnalysis& a = ctx.analysis();

  FillHorsePopularity(model, r, a, s, h_count);
  FillPopularityList(model.List("UmarenNinkiList"), r.UmarenOz[s], kUmarenCount, UmarenLabel);
  FillPopularityList(model.List("WideNinkiList"), r.WideOzLow[s], kUmarenCount, UmarenLabel);
  FillPopularityList(model.List("WakuNinkiList"), r.WakuOz[s], kWakuCount, WakuLabel);
  FillCombinationOrderTables(model, r, s, h_count);
  FillComparison(model, a, r, s);

  // The trio buttons of the runners; pressing "1" shows the trio table of horse 1.
  auto& enabled = model.buttons.srf_enabled;
  for (int q = 1; q <= kMaxHorses; ++q) enabled[static_cast<size_t>(q)] = q <= h_count;
  model.buttons.srf_horse = 1;
  FillTrioTable(model, ctx, 1, s);
}

void FillTrioTable(RaceModel& model, const RaceContext& ctx, int q, int s) {
  s = s == 2 ? 2 : 1;
  auto& heads = model.Family("SRF1Label", kTrioColumns);
  auto& thirds = model.Family("SRF2Label", kTrioCells);
  auto& odds = model.Family("SRFOzLabel", kTrioCells);
  Clear(heads);
  Clear(thirds);
  Clear(odds);
  if (q < 1 || q > kMaxHorses) return;

  // The other 17 horse numbers, ascending; column p is headed by the p-th of them and lists the
  // later ones below it, so the cells run column by column.
  int others[kMaxHorses - 1];
  int n = 0;
  for (int h = 1; h <= kMaxHorses; ++h)
    if (h != q) others[n++] = h;

  const RaceSlot& r = ctx.race();
  size_t cell = 0;
  for (int p = 0; p < static_cast<int>(kTrioColumns); ++p) {
    const int b = others[p];
    PutInt(heads[static_cast<size_t>(p)], b, 1);
    for (int k = p + 1; k < n; ++k, ++cell) {
      const int t = others[k];
      PutInt(thirds[cell], t, 1);
      // q, b, t sorted ascending (b < t already).
      const int c = q < b ? SRFIndexOf(q, b, t) : q < t ? SRFIndexOf(b, q, t) : SRFIndexOf(b, t, q);
      PutOdds(odds[cell], r.SRFOz[s][c]);
    }
  }
}

}  // namespace torvane
