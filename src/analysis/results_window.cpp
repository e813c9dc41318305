// The results window's labels: finishing order, win and place payoffs from the records, the other
// payoffs copied from the results tab.
#include "analysis/results_window.h"

#include <string>

#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/records.h"

namespace torvane {

namespace {

// Only finishing places 1 to 4 are shown; records with any other place are skipped.
constexpr int kPlaces = 4;
constexpr int kTanEntries = 3;
constexpr int kFukuEntries = 4;

// The window family of a block holds 2 * entries texts, alternating combination and payoff.
struct CopiedBlock {
  const char* bet;  // suffix of the results tab's families and of the window's family
  int entries;      // combinations shown in the window
};
constexpr CopiedBlock kCopied[] = {{"Waku", 2}, {"Umaren", 2}, {"Umatan", 2}, {"SRF", 2}, {"Wide", 4}};

// For example, "Wide" gives "KekkaDlgWide".
std::string DlgName(const char* bet) { return std::string("KekkaDlg") + bet; }

void ClearFamily(RaceModel& model, std::string_view name, size_t size) {
  for (std::string& text : model.Family(name, size)) text.clear();
}

// Reads without inserting or resizing, unlike Family, so the results tab's families are left
// untouched; it is empty when the family is missing or too short.
std::string_view FamilyEntry(const RaceModel& model, const std::string& name, size_t i) {
  auto it = model.families.find(name);
  if (it == model.families.end() || i >= it->second.size()) return {};
  return it->second[i];
}

// The k-th payoff starts at payoff + step * k. For example, k = 2 reads at payoff + 2 * step. Zero
// or less gives an empty text; otherwise the value is right-aligned in seven columns.
std::string Payoff(std::string_view hr, const PayoffLayout& layout, int k) {
  const long long yen = ReadIntAt(hr, layout.payoff + layout.step * k, hr::kPayoffLen);
  return yen > 0 ? Format("%7lld", yen) : std::string();
}

}  // namespace

void ClearResultsWindow(RaceModel& model) {
  // The caption is set only when the label does not exist yet, so a caption already written by
  // FillResultsWindow stays.
  if (model.labels.find("KekkaDlgCaption") == model.labels.end())
    model.Label("KekkaDlgCaption") = std::string(CP932("結果"));
  ClearFamily(model, "KekkaDlgChakujun", kPlaces);
  ClearFamily(model, "KekkaDlgUmaban", kPlaces);
  ClearFamily(model, "KekkaDlgTan", kTanEntries);
  ClearFamily(model, "KekkaDlgFuku", kFukuEntries);
  for (const CopiedBlock& b : kCopied) ClearFamily(model, DlgName(b.bet), 2 * b.entries);
}

void FillResultsWindow(RaceModel& model, const RaceContext& ctx) {
  std::string_view ra = ctx.day.RawRA[ctx.slot];
  std::string caption(FieldAt(ra, head::kYear, head::kYearLen));
  caption += CP932("年");
  caption += FieldAt(ra, head::kMonth, 2);
  caption += CP932("月");
  caption += FieldAt(ra, head::kDay, 2);
  caption += CP932("日");
  caption += TrackName2(FieldAt(ra, head::kTrackCode, 2));
  caption += PadInt(FieldAt(ra, head::kRaceNumber, 2));
  model.Label("KekkaDlgCaption") = std::move(caption);

  auto& places = model.Family("KekkaDlgChakujun", kPlaces);
  auto& numbers = model.Family("KekkaDlgUmaban", kPlaces);
  // When two records give the same place, the later horse number overwrites the earlier one.
  for (int h = 1; h <= ctx.Horses(); ++h) {
    std::string_view se = ctx.day.RawSE[ctx.slot][h];
    const long long place = ReadIntAt(se, se::kFinalPlace, se::kFinalPlaceLen);
    if (place < 1 || place > kPlaces) continue;
    places[static_cast<size_t>(place - 1)] = std::to_string(place);
    numbers[static_cast<size_t>(place - 1)] =
        PadInt(FieldAt(se, se::kHorseNumber, se::kHorseNumberLen));
  }

  std::string_view hr = ctx.day.RawHR[ctx.slot];
  auto& tan = model.Family("KekkaDlgTan", kTanEntries);
  for (int k = 0; k < kTanEntries; ++k) tan[static_cast<size_t>(k)] = Payoff(hr, hr::kTan, k);
  auto& fuku = model.Family("KekkaDlgFuku", kFukuEntries);
  for (int k = 0; k < kFukuEntries; ++k) fuku[static_cast<size_t>(k)] = Payoff(hr, hr::kFuku, k);

  // This copies from the Kekka<Bet> and Harai<Bet> families, so FillResultsTab must have filled
  // them for this race first; otherwise the window shows whatever those families hold.
  for (const CopiedBlock& b : kCopied) {
    const std::string kekka = std::string("Kekka") + b.bet, harai = std::string("Harai") + b.bet;
    auto& out = model.Family(DlgName(b.bet), static_cast<size_t>(2 * b.entries));
    for (size_t k = 0; k < static_cast<size_t>(b.entries); ++k) {
      // Even indices take the combination and odd indices the payoff; for example, Wide with k = 3
      // writes out[6] and out[7].
      out[2 * k] = FamilyEntry(model, kekka, k);
      out[2 * k + 1] = FamilyEntry(model, harai, k);
    }
  }
}

}  // namespace torvane
