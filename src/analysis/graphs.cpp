// The graphs step (グラフ): every chart series of the graphs page, the two band tables of the
// quinella odds with the top-20 count labels, and, through their own modules, the
// popularity-change tab and the win-place study; it ends with the vote-share chart of its
// snapshot.
//
// Per-horse series stand in win-popularity order of the working snapshot (the second when it has
// win odds). Horses without a quinella share carry no Tanrendoai (the default 10000.0): they are
// left out of the Tanrendoai series rather than drawn as a bar of 10000.
#include "analysis/graphs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/popularity_change.h"
#include "analysis/win_place_study.h"
#include "racing/bytes.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

struct SeriesInfo {
  const char* name;
  std::string_view title;
  std::optional<std::string_view> legend;
  std::optional<Color> color;
};

constexpr Color Rgb(int r, int g, int b) { return Color::FromRgb(r, g, b); }

const std::vector<SeriesInfo>& AllSeries() {
  static const std::vector<SeriesInfo> all = [] {
    const std::string_view umaren20 = CP932("馬連２０頻度グラフ(単勝人気順)");
    const std::string_view vote = CP932("得票率グラフ(単勝人気順)");
    const std::string_view tanren = CP932("単連度合値グラフ");
    const std::string_view jiku = CP932("軸馬適正値グラフ");
    const std::string_view diff = CP932("人気順位差グラフ");
    const std::string_view cmp_tan = CP932("人気順位比較・単勝");
    const std::string_view cmp_fuku = CP932("人気順位比較・複勝");
    const std::string_view cmp_umaren = CP932("人気順位比較・馬連");
    const std::string_view change = CP932("人気変動分布グラフ");
    return std::vector<SeriesInfo>{
        {"BarSeries6", umaren20, CP932("１回目"), Rgb(128, 128, 255)},
        {"BarSeries7", umaren20, CP932("２回目"), Rgb(255, 0, 0)},
        {"BarSeries9", umaren20, CP932("２回目－１回目"), Rgb(0, 128, 0)},
        {"PieSeries2", CP932("馬連上位２０頻度グラフ"), std::nullopt, std::nullopt},
        {"PieSeries1", CP932("馬連上位２０オッズ構成グラフ"), std::nullopt, std::nullopt},
        {"Series1", CP932("馬連オッズ分布グラフ"), std::nullopt, std::nullopt},
        {"BarSeries8", vote, CP932("単勝得票率"), Rgb(128, 128, 255)},
        {"Series2", vote, CP932("馬連得票率"), Rgb(255, 0, 0)},
        {"Series3", vote, CP932("単－連"), Rgb(0, 128, 0)},
        {"BarSeries3", tanren, CP932("単－連（１回目）"), Rgb(128, 255, 255)},
        {"Series4", tanren, CP932("単－連（２回目）"), Rgb(255, 128, 128)},
        {"BarSeries1", jiku, CP932("単÷複（１回目）"), Rgb(128, 255, 255)},
        {"BarSeries2", jiku, CP932("単÷複（２回目）"), Rgb(255, 128, 128)},
        {"BarSeries4", diff, CP932("単勝"), Rgb(255, 0, 0)},
        {"BarSeries5", diff, CP932("複勝"), Rgb(0, 0, 255)},
        {"Series5", diff, CP932("馬連"), Rgb(255, 255, 0)},
        {"Series6", cmp_tan, CP932("単勝１回目"), Rgb(255, 0, 0)},
        {"Series7", cmp_tan, CP932("単勝２回目"), Rgb(0, 128, 0)},
        {"PointSeries1", cmp_fuku, CP932("複勝１回目"), std::nullopt},
        {"PointSeries2", cmp_fuku, CP932("複勝２回目"), std::nullopt},
        {"PointSeries3", cmp_umaren, CP932("馬連１回目"), std::nullopt},
        {"PointSeries4", cmp_umaren, CP932("馬連２回目"), std::nullopt},
        {"BarSeries10", CP932("単勝複勝検討グラフ"), CP932("単勝"), Rgb(255, 0, 0)},
        {"BarSeries11", change, CP932("単勝"), Rgb(0, 0, 255)},
        {"BarSeries12", change, CP932("複勝"), Rgb(255, 0, 128)},
    };
  }();
  return all;
}

// The series of that name with its title, legend and colour, and no points.
ChartSeries& Cleared(RaceModel& model, const SeriesInfo& info) {
  ChartSeries& series = model.Chart(info.name);
  series.title.assign(info.title);
  if (info.legend)
    series.legend.emplace(*info.legend);
  else
    series.legend.reset();
  series.color = info.color;
  series.points.clear();
  return series;
}

ChartSeries& Cleared(RaceModel& model, std::string_view name) {
  for (const SeriesInfo& info : AllSeries())
    if (name == info.name) return Cleared(model, info);
  return model.Chart(name);
}

// "%2d" of a horse number.
std::string Number2(int h) {
  if (h < 0 || h > 99) return Format("%2d", h);
  const char text[2] = {h < 10 ? ' ' : static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10)};
  return std::string(text, 2);
}

// Band of an odds value: the index of the first bound it stays below, else the last band.
int Band(double odds, const std::array<double, 6>& bounds) {
  int band = 0;
  while (band < 6 && odds >= bounds[static_cast<size_t>(band)]) ++band;
  return band;
}

constexpr std::array<double, 6> kOddsBounds = {10, 20, 50, 100, 200, 300};
constexpr std::array<double, 6> kTop20Bounds = {10, 20, 30, 40, 50, 60};

// Odds distribution (馬連オッズ分布): every quinella combination with odds on the quinella basis,
// else every bracket combination; all seven bands are drawn.
void FillOddsDistribution(RaceModel& model, const RaceSlot& race, const RaceAnalysis& a, int sw,
                          int sq) {
  static const std::array<std::string_view, 7> kLabels = {
      CP932("  10倍未満"),  CP932("  10～20倍"), CP932("  20～50倍"),  CP932(" 50～100倍"),
      CP932("100～200倍"), CP932("200～300倍"), CP932(" 300倍以上")};
  std::array<int, 7> counts{};
  if (a.UmarenBasis) {
    for (int c = 1; c <= kUmarenCount; ++c)
      if (race.UmarenOz[sq][c] > 0) ++counts[static_cast<size_t>(Band(race.UmarenOz[sq][c], kOddsBounds))];
  } else {
    for (int c = 1; c <= kWakuCount; ++c)
      if (race.WakuOz[sw][c] > 0) ++counts[static_cast<size_t>(Band(race.WakuOz[sw][c], kOddsBounds))];
  }
  auto& points = model.Chart("Series1").points;
  for (size_t i = 0; i < counts.size(); ++i) points.emplace_back(kLabels[i], counts[i]);
}

// Top-20 composition (馬連上位２０オッズ構成): the combinations at popularity positions 1 to 20 by
// their odds band. On the bracket basis these are the first 20 entries of the bracket order
// (odds, then label), same-bracket pairs included: they hold positions of that order.
void FillTop20Composition(RaceModel& model, const RaceSlot& race, const RaceAnalysis& a, int sw,
                          int sq) {
  static const std::array<std::string_view, 7> kCaptions = {
      CP932("10倍未満"),         CP932("10倍以上20倍未満"), CP932("20倍以上30倍未満"),
      CP932("30倍以上40倍未満"), CP932("40倍以上50倍未満"), CP932("50倍以上60倍未満"),
      CP932("60倍以上")};
  std::array<int, 7> counts{};
  if (a.UmarenBasis) {
    for (int c = 1; c <= kUmarenCount; ++c) {
      const int r = a.UmarenNinki[sq][c];
      if (r >= 1 && r <= 20) ++counts[static_cast<size_t>(Band(race.UmarenOz[sq][c], kTop20Bounds))];
    }
  } else {
    // Bracket labels sort as their indices, so a stable sort by odds gives the order of the keys.
    std::array<int, kWakuCount> order;
    int size = 0;
    for (int c = 1; c <= kWakuCount; ++c)
      if (race.WakuOz[sw][c] > 0) order[static_cast<size_t>(size++)] = c;
    std::stable_sort(order.begin(), order.begin() + size,
                     [&](int x, int y) { return race.WakuOz[sw][x] < race.WakuOz[sw][y]; });
    for (int i = 0; i < size && i < 20; ++i)
      ++counts[static_cast<size_t>(Band(race.WakuOz[sw][order[static_cast<size_t>(i)]], kTop20Bounds))];
  }
  auto& points = model.Chart("PieSeries1").points;
  for (size_t i = 0; i < counts.size(); ++i) {
    model.Label("Label" + std::to_string(845 + i)) = Format("%2d", counts[i]);
    if (counts[i] >= 1) points.emplace_back(kCaptions[i], counts[i]);
  }
}

}  // namespace

void FillVoteShareChart(RaceModel& model, const RaceContext& ctx, int r) {
  auto& tan = Cleared(model, "BarSeries8").points;
  auto& umaren = Cleared(model, "Series2").points;
  auto& tanren = Cleared(model, "Series3").points;
  const int s = r == 2 ? 2 : 1;
  const int n = ctx.Horses();
  if (!ctx.race().OzPresent[kO1][s] || n <= 0) return;
  const RaceAnalysis& a = ctx.analysis();
  for (int i = 1; i <= n; ++i) {
    const int h = a.TanNinkiJun[s][i];
    if (h < 1) continue;
    const double tan_share = a.TanTokuhyo[s][h];
    const double umaren_share = a.UmarenTokuhyo[s][h];
    if (tan_share > 0) tan.emplace_back(Number2(h), tan_share);
    if (umaren_share > 0) umaren.emplace_back(Number2(h), umaren_share);
    if (tan_share > 0 && umaren_share > 0) tanren.emplace_back(Number2(h), a.Tanrendoai[s][h]);
  }
}

void RunGraphsStep(RaceModel& model, const RaceContext& ctx) {
  for (const SeriesInfo& info : AllSeries()) Cleared(model, info);
  const int n = ctx.Horses();
  if (n < 5) {
    // Nothing of the previous race stays on the graphs' labels.
    ClearPopularityChange(model);
    for (int i = 0; i < 7; ++i) model.Label("Label" + std::to_string(845 + i)).clear();
    return;
  }

  const RaceSlot& race = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  const int sw = race.OzPresent[kO1][2] ? 2 : 1;
  const int sq = race.OzPresent[kO2][2] ? 2 : 1;
  const bool second = sw == 2;

  auto points = [&](const char* name) -> std::vector<std::pair<std::string, double>>& {
    return model.Chart(name).points;
  };
  auto& tanren1 = points("BarSeries3");
  auto& tanren2 = points("Series4");
  auto& jiku1 = points("BarSeries1");
  auto& jiku2 = points("BarSeries2");
  auto& tan_change = points("BarSeries4");
  auto& fuku_change = points("BarSeries5");
  auto& share_change = points("Series5");
  auto& umaren20_1 = points("BarSeries6");
  auto& umaren20_2 = points("BarSeries7");
  auto& umaren20_diff = points("BarSeries9");
  auto& tan_rank1 = points("Series6");
  auto& tan_rank2 = points("Series7");
  auto& fuku_rank1 = points("PointSeries1");
  auto& fuku_rank2 = points("PointSeries2");
  auto& share_rank1 = points("PointSeries3");
  auto& share_rank2 = points("PointSeries4");
  auto& umaren20_pie = points("PieSeries2");

  for (int r = 1; r <= n; ++r) {
    const int h = a.TanNinkiJun[sw][r];
    if (h >= 1) {
      const std::string label = Number2(h);
      if (a.Tanrendoai[1][h] < kNoTanrendoai) tanren1.emplace_back(label, a.Tanrendoai[1][h]);
      if (second && a.Tanrendoai[2][h] < kNoTanrendoai) tanren2.emplace_back(label, a.Tanrendoai[2][h]);
      jiku1.emplace_back(label, a.JikuumaTekisei[1][h]);
      if (second) jiku2.emplace_back(label, a.JikuumaTekisei[2][h]);
      if (second) {
        tan_change.emplace_back(label, a.TanNinkiHendo[h]);
        fuku_change.emplace_back(label, a.FukuNinkiHendo[h]);
        share_change.emplace_back(label, a.UmarenTokuhyoNinkiHendo[h]);
      }
      umaren20_1.emplace_back(label, a.Umaren20[1][h]);
      if (second) {
        umaren20_2.emplace_back(label, a.Umaren20[2][h]);
        umaren20_diff.emplace_back(label, a.Umaren20[2][h] - a.Umaren20[1][h]);
      }
      // The rank comparison is indexed by the position number itself, not by the horse there.
      const std::string number = std::to_string(r);
      tan_rank1.emplace_back(number, a.TanNinki[1][r]);
      fuku_rank1.emplace_back(number, a.FukuNinki[1][r]);
      share_rank1.emplace_back(number, a.UmarenTokuhyoNinki[1][r]);
      if (second) {
        tan_rank2.emplace_back(number, a.TanNinki[2][r]);
        fuku_rank2.emplace_back(number, a.FukuNinki[2][r]);
        share_rank2.emplace_back(number, a.UmarenTokuhyoNinki[2][r]);
      }
    }
    umaren20_pie.emplace_back(std::to_string(r) + std::string(CP932("番")), a.Umaren20[sq][r]);
  }

  const ChangeDistribution changes = FillPopularityChange(model, ctx);
  auto& tan_dist = points("BarSeries11");
  auto& fuku_dist = points("BarSeries12");
  for (size_t i = 0; i < changes.tan.size(); ++i) {
    tan_dist.emplace_back(std::to_string(i), changes.tan[i]);
    fuku_dist.emplace_back(std::to_string(i), changes.fuku[i]);
  }

  FillOddsDistribution(model, race, a, sw, sq);
  FillTop20Composition(model, race, a, sw, sq);
  FillWinPlaceStudy(model, ctx);

  model.buttons.vote_snapshot = sw;
  FillVoteShareChart(model, ctx, sw);
}

}  // namespace torvane
