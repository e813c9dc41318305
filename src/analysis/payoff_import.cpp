/*
 * Fills a day's payoff fields from the payoff (HR) records. ImportPayoffs can first reread the
 * race and runner records, then reads the final results and the HR file. It gives each HR line to
 * the slot whose race key matches and marks that slot's payoffs loaded. It then runs ParsePayoffs
 * on every slot to decode each bet type's entries into the slot's arrays. It also reports whether
 * the selected race has received its payoffs for the first time.
 */
#include "analysis/payoff_import.h"

#include <optional>

#include "analysis/day_reader.h"
#include "racing/bytes.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

// One decoded payoff entry: up to three combination numbers, its popularity and the payoff in yen.
struct Entry {
  int a, b, c;  // combination numbers (c only for trio)
  int ninki;
  int yen;
};

// Entry k (0-based) of a bet; the combination field holds numbers of `digits` digits each (one
// digit per bracket, two per horse).
Entry ReadEntry(std::string_view hr, const PayoffLayout& l, int k, int digits = 2) {
  Entry e{};
  int pos = l.combination + l.step * k;
  int numbers[3] = {0, 0, 0};
  // Reads only as many numbers as fit the combination field, e.g. a field of length 4 with two
  // digits each reads two numbers and leaves c at 0.
  for (int i = 0; i < 3 && (i + 1) * digits <= l.combination_len; ++i)
    numbers[i] = static_cast<int>(ReadIntAt(hr, pos + i * digits, digits));
  e.a = numbers[0];
  e.b = numbers[1];
  e.c = numbers[2];
  // Each entry's fields sit step bytes after the previous entry's.
  e.ninki = static_cast<int>(ReadIntAt(hr, l.popularity + l.step * k, l.popularity_len));
  e.yen = static_cast<int>(ReadIntAt(hr, l.payoff + l.step * k, hr::kPayoffLen));
  return e;
}

// Numbers padded to two characters, e.g. 3 and 7 give " 3- 7".
std::string PairLabel(int a, int b) { return Format("%2d-%2d", a, b); }

}  // namespace

void ParsePayoffs(DayData& day, int n) {
  RaceSlot& r = day.Slots[n];
  std::string_view hr = day.RawHR[n];

  for (int k = 1; k <= hr::kTan.entries; ++k) {
    Entry e = ReadEntry(hr, hr::kTan, k - 1);
    r.HaraiTanUmaban[k] = e.a;
    r.HaraiTanNinki[k] = e.ninki;
    r.HaraiTanYen[k] = e.yen;
  }
  for (int k = 1; k <= hr::kFuku.entries; ++k) {
    Entry e = ReadEntry(hr, hr::kFuku, k - 1);
    r.HaraiFukuUmaban[k] = e.a;
    r.HaraiFukuNinki[k] = e.ninki;
    r.HaraiFukuYen[k] = e.yen;
    // Writes the entry number k as two digits into the horse's final-place field (offset made
    // 0-based), e.g. the second place entry writes "02".
    if (e.a >= 1 && e.a <= kMaxHorses) {
      // The place horse's final place becomes its place entry number.
      char* place = day.RawSE[n][e.a].bytes + (se::kFinalPlace - 1);
      place[0] = static_cast<char>('0' + k / 10);
      place[1] = static_cast<char>('0' + k % 10);
    }
  }
  for (int k = 1; k <= hr::kWaku.entries; ++k) {
    Entry e = ReadEntry(hr, hr::kWaku, k - 1, 1);
    // A blank combination clears the label so a previous value does not stay shown.
    if (e.a >= 1 && e.b >= 1) r.HaraiWakuKumi[k] = PairLabel(e.a, e.b);
    else r.HaraiWakuKumi[k].clear();
    r.HaraiWakuNinki[k] = e.ninki;
    r.HaraiWakuYen[k] = e.yen;
  }
  for (int k = 1; k <= hr::kUmaren.entries; ++k) {
    Entry e = ReadEntry(hr, hr::kUmaren, k - 1);
    if (e.a >= 1 && e.b >= 1) r.HaraiUmarenKumi[k] = PairLabel(e.a, e.b);
    else r.HaraiUmarenKumi[k].clear();
    r.HaraiUmarenNinki[k] = e.ninki;
    r.HaraiUmarenYen[k] = e.yen;
  }
  for (int k = 1; k <= hr::kWide.entries; ++k) {
    Entry e = ReadEntry(hr, hr::kWide, k - 1);
    if (e.a >= 1 && e.b >= 1) r.HaraiWideKumi[k] = PairLabel(e.a, e.b);
    else r.HaraiWideKumi[k].clear();
    r.HaraiWideNinki[k] = e.ninki;
    r.HaraiWideYen[k] = e.yen;
  }
  for (int k = 1; k <= hr::kUmatan.entries; ++k) {
    Entry e = ReadEntry(hr, hr::kUmatan, k - 1);
    if (e.a >= 1 && e.b >= 1) r.HaraiUmatanKumi[k] = PairLabel(e.a, e.b);  // else kept
    r.HaraiUmatanNinki[k] = e.ninki;
    r.HaraiUmatanYen[k] = e.yen;
  }
  for (int k = 1; k <= hr::kSRF.entries; ++k) {
    Entry e = ReadEntry(hr, hr::kSRF, k - 1);
    if (e.a >= 1 && e.b >= 1 && e.c >= 1) r.HaraiSRFKumi[k] = Format("%2d-%2d-%2d", e.a, e.b, e.c);
    r.HaraiSRFNinki[k] = e.ninki;
    r.HaraiSRFYen[k] = e.yen;
  }
}

PayoffImportResult ImportPayoffs(DayData& day, const DayFilePaths& files, int current_slot,
                                 bool reread_records) {
  PayoffImportResult result;
  std::string remembered_track, remembered_race;
  // The selection is remembered by track code and race number, which are compared below instead of
  // the slot index.
  bool have_selection = current_slot >= 0 && current_slot < kSlotCount;
  if (have_selection) {
    remembered_track = FieldAt(day.RawRA[current_slot], head::kTrackCode, 2);
    remembered_race = FieldAt(day.RawRA[current_slot], head::kRaceNumber, 2);
  }

  if (reread_records) {
    // Only when the race file can be read are the race and runner records blanked and reread, with
    // missing runner files skipped.
    if (std::optional<std::string> ra_text = ReadFileBytes(files.RA())) {
      for (auto& rec : day.RawRA) rec.Blank();
      for (auto& slot : day.RawSE)
        for (auto& rec : slot) rec.Blank();
      ReadRaceRecords(day, files, SplitLineViews(*ra_text), MissingSeFile::Skip);
    }
  }
  // Runs whether or not the payoff file exists.
  ReadFinalResults(day);

  std::optional<std::string> hr_text = ReadFileBytes(files.HR());
  // Without a payoff file the HR records are left as they were and ParsePayoffs is not run.
  if (!hr_text) return result;
  for (auto& rec : day.RawHR) rec.Blank();
  std::vector<std::string_view> lines = SplitLineViews(*hr_text);
  // At most kSlotCount lines are taken from the file.
  size_t count = lines.size() < static_cast<size_t>(kSlotCount) ? lines.size() : kSlotCount;
  for (size_t i = 0; i < count; ++i) {
    std::string_view key = FieldAt(lines[i], head::kRaceKey, head::kRaceKeyLen);
    if (key.size() != static_cast<size_t>(head::kRaceKeyLen)) continue;
    for (int n = 0; n < kSlotCount; ++n) {
      if (FieldAt(day.RawRA[n], head::kRaceKey, head::kRaceKeyLen) != key) continue;
      day.RawHR[n].Assign(lines[i]);
      // new_selected_result is set only when the selected race had no payoffs loaded before this
      // import.
      if (have_selection && !day.Analysis[n].HaraiLoaded &&
          FieldAt(day.RawRA[n], head::kTrackCode, 2) == remembered_track &&
          FieldAt(day.RawRA[n], head::kRaceNumber, 2) == remembered_race)
        result.new_selected_result = true;
      day.Analysis[n].HaraiLoaded = true;
      // Each line goes to the first slot with its key.
      break;
    }
  }
  // Every slot is parsed, including those whose HR record was blanked and not refilled.
  for (int n = 0; n < kSlotCount; ++n) ParsePayoffs(day, n);
  return result;
}

}  // namespace torvane
