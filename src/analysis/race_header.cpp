/*
 * Fills the race header labels, the odds acquisition times and the results tab of a RaceModel from
 * the selected slot of a RaceContext. Header texts are cut from fixed positions of the race key
 * and the post time and mapped through the code tables. Acquisition times give every snapshot and
 * odds kind both a text and a colour. Each bet type's payoff entries are written one at a time
 * through SetColumn, which empties an entry without a payoff so that nothing of a previous race
 * stays on screen.
 */
#include "analysis/race_header.h"

#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"

namespace torvane {

// Month and day go through ReadInt and "%2lld", so a leading zero becomes a space ("05" shows as "
// 5"). The year, and the single characters at positions 12 and 14 before 回 and 日, are copied as
// they stand.
std::string RaceHeading(const RaceSlot& race) {
  std::string_view key = race.RaceKey.view();
  std::string out(FieldAt(key, 1, 4));
  out += CP932("年");
  out += Format("%2lld", ReadInt(FieldAt(key, 5, 2)));
  out += CP932("月");
  out += Format("%2lld", ReadInt(FieldAt(key, 7, 2)));
  out += CP932("日");
  out += TrackName2(FieldAt(key, 9, 2));
  out += " ";
  out += FieldAt(key, 12, 1);
  out += CP932("回 ");
  out += FieldAt(key, 14, 1);
  out += CP932("日");
  return out;
}

void FillRaceHeader(RaceModel& model, const RaceContext& ctx) {
  const RaceSlot& r = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  std::string_view key = r.RaceKey.view();
  model.Label("Label3D115") = std::string(GradeText(r.GradeCode.view()));
  model.Label("Label3D1") = std::string(TrackName2(FieldAt(key, 9, 2)));
  // The race number from positions 15-16 is printed as a plain integer, so "09" shows as 9.
  model.Label("Label3D2") = std::to_string(ReadInt(FieldAt(key, 15, 2)));
  model.Label("Label3D3") = RaceHeading(r);
  model.Label("Label3D4") = std::string(r.RaceName.view());
  model.Label("Label3D5") = std::string(WeightRuleText(r.WeightRuleCode.view()));
  model.Label("Label3D6") = ConditionText(r.ConditionCode.view());
  model.Label("Label3D7") = std::string(TrackTypeHeaderText(r.TrackCode.view()));
  model.Label("Label3D8") = DistanceText(r.Distance.view());
  std::string_view post = r.PostTime.view();
  model.Label("Label3D9") = std::string(FieldAt(post, 1, 2)) + std::string(CP932("時")) +
                            std::string(FieldAt(post, 3, 2)) + std::string(CP932("分発走"));
  const int h = ctx.Horses();
  std::string runners = Format("%2d", h) + std::string(CP932("頭"));
  // The runner count is appended only when BaseRunnerCount is nonzero. The colour is set either
  // way: blue when it equals the registered horses and lime when they differ.
  if (a.BaseRunnerCount != 0)
    runners += std::string(CP932("：出走")) + Format("%2d", a.BaseRunnerCount) + std::string(CP932("頭"));
  model.Label("Label3D10") = runners;
  model.label_colors["Label3D10"] = a.BaseRunnerCount == h ? colors::kBlue : colors::kLime;
}

void FillAcquisitionTimes(RaceModel& model, const RaceContext& ctx) {
  const RaceSlot& r = ctx.race();
  for (int s = 1; s <= kSnapshots; ++s) {
    const std::string name = "OzTime" + std::to_string(s);
    auto& texts = model.Family(name, kOddsKinds);
    auto& tints = model.FamilyColors(name, kOddsKinds);
    for (int k = kO1; k <= kO5; ++k) {
      std::string_view t = r.OzTime[k][s].view();
      // A blank time or "0000" means no data for that snapshot and kind. Otherwise the "HHMM" text
      // is split as "HH:MM", e.g. "1425" gives "14:25".
      if (!IsBlank(t) && t != "0000") {
        texts[k - 1] = std::string(FieldAt(t, 1, 2)) + ":" + std::string(FieldAt(t, 3, 2));
        tints[k - 1] = colors::kBlue;
      } else {
        texts[k - 1] = "NoData";
        tints[k - 1] = colors::kSilver;
      }
    }
  }
}

namespace {

struct Block {
  const char* bet;  // family suffix
  int entries;
};

// One payoff column: result, popularity and payoff texts, or all empty.
void SetColumn(RaceModel& model, const char* bet, int entries, int k, bool filled,
               std::string result, std::string ninki, int yen) {
  auto& kekka = model.Family(std::string("Kekka") + bet, static_cast<size_t>(entries));
  auto& pop = model.Family(std::string("Ninki") + bet, static_cast<size_t>(entries));
  auto& harai = model.Family(std::string("Harai") + bet, static_cast<size_t>(entries));
  size_t i = static_cast<size_t>(k - 1);
  // An absent entry has all three cells cleared, so a race with fewer payoffs does not keep the
  // previous race's texts.
  if (!filled) {
    kekka[i].clear();
    pop[i].clear();
    harai[i].clear();
    return;
  }
  kekka[i] = std::move(result);
  pop[i] = std::move(ninki);
  harai[i] = Format("%8d", yen);
}

// A popularity below 1 leaves the cell empty rather than showing 0.
std::string Popularity(const char* format, int value) {
  return value >= 1 ? Format(format, value) : std::string();
}

// A pair label counts as present unless it is blank or the zero pair " 0- 0".
bool PairFilled(std::string_view kumi) { return !IsBlank(kumi) && kumi != " 0- 0"; }

}  // namespace

void FillResultsTab(RaceModel& model, const RaceContext& ctx) {
  const RaceSlot& r = ctx.race();
  // Win and place entries count as present when their horse number is nonzero. Win shows up to 3
  // entries and place up to 5.
  for (int k = 1; k <= 3; ++k)
    SetColumn(model, "Tan", 3, k, r.HaraiTanUmaban[k] != 0, Format("%2d", r.HaraiTanUmaban[k]),
              Popularity("%2d", r.HaraiTanNinki[k]), r.HaraiTanYen[k]);
  for (int k = 1; k <= 5; ++k)
    SetColumn(model, "Fuku", 5, k, r.HaraiFukuUmaban[k] != 0, Format("%2d", r.HaraiFukuUmaban[k]),
              Popularity("%2d", r.HaraiFukuNinki[k]), r.HaraiFukuYen[k]);
  for (int k = 1; k <= 3; ++k)
    SetColumn(model, "Waku", 3, k, PairFilled(r.HaraiWakuKumi[k].view()),
              std::string(r.HaraiWakuKumi[k].view()), Popularity("%2d", r.HaraiWakuNinki[k]),
              r.HaraiWakuYen[k]);
  // From quinella on, the popularity is printed "%3d" rather than "%2d".
  for (int k = 1; k <= 3; ++k)
    SetColumn(model, "Umaren", 3, k, PairFilled(r.HaraiUmarenKumi[k].view()),
              std::string(r.HaraiUmarenKumi[k].view()), Popularity("%3d", r.HaraiUmarenNinki[k]),
              r.HaraiUmarenYen[k]);
  for (int k = 1; k <= 7; ++k)
    SetColumn(model, "Wide", 7, k, PairFilled(r.HaraiWideKumi[k].view()),
              std::string(r.HaraiWideKumi[k].view()), Popularity("%3d", r.HaraiWideNinki[k]),
              r.HaraiWideYen[k]);
  for (int k = 1; k <= 6; ++k)
    SetColumn(model, "Umatan", 6, k, PairFilled(r.HaraiUmatanKumi[k].view()),
              std::string(r.HaraiUmatanKumi[k].view()), Popularity("%3d", r.HaraiUmatanNinki[k]),
              r.HaraiUmatanYen[k]);
  // The trio has a three-horse label, so its zero label is " 0- 0- 0" and PairFilled cannot be
  // used.
  for (int k = 1; k <= 3; ++k) {
    std::string_view kumi = r.HaraiSRFKumi[k].view();
    SetColumn(model, "SRF", 3, k, !IsBlank(kumi) && kumi != " 0- 0- 0", std::string(kumi),
              Popularity("%3d", r.HaraiSRFNinki[k]), r.HaraiSRFYen[k]);
  }
}

}  // namespace torvane
