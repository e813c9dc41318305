#include "analysis/day_reader.h"

#include <cstring>
#include <map>
#include <optional>

#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"

namespace torvane {

std::string RaceListEntry(std::string_view ra) {
  std::string entry(VenueLabel6(FieldAt(ra, head::kTrackCode, 2)));
  entry += PadInt(FieldAt(ra, head::kMeeting, 2));
  entry += CP932("回 ");
  entry += PadInt(FieldAt(ra, head::kDayNumber, 2));
  entry += CP932("日");
  entry += PadInt(FieldAt(ra, head::kRaceNumber, 2));
  entry += "R";
  return entry;
}

namespace {

bool YearMissing(std::string_view record) {
  std::string_view year = TrimBlanks(FieldAt(record, head::kYear, head::kYearLen));
  return year.empty() || year == "0000";
}

// SE files of the venues met so far, each read once.
class SeFiles {
 public:
  explicit SeFiles(const DayFilePaths& files) : files_(files) {}

  struct Venue {
    std::string path;  // Utf8Path(files.SE(track code))
    std::optional<std::string> text;
    std::vector<std::string_view> lines;
  };

  // The venue's SE file: its path and, when it exists and can be read, its lines.
  const Venue& Of(std::string_view track_code) {
    std::string key(track_code);
    auto it = venues_.find(key);
    if (it == venues_.end()) {
      // Filled in place: the lines view the text, and moving a short string moves its bytes.
      it = venues_.emplace(key, Venue{}).first;
      Venue& v = it->second;
      std::filesystem::path path = files_.SE(track_code);
      v.path = Utf8Path(path);
      v.text = ReadFileBytes(path);
      if (v.text) v.lines = SplitLineViews(*v.text);
    }
    return it->second;
  }

 private:
  const DayFilePaths& files_;
  std::map<std::string, Venue> venues_;
};

}  // namespace

RaceRecordsRead ReadRaceRecords(DayData& day, const DayFilePaths& files,
                                const std::vector<std::string_view>& ra_lines,
                                MissingSeFile missing_se) {
  RaceRecordsRead out;
  SeFiles se_files(files);
  int n = 0;
  for (std::string_view line : ra_lines) {
    if (n >= kSlotCount) break;
    if (YearMissing(line)) continue;  // takes no slot
    day.RawRA[n].Assign(line);
    std::string_view ra = day.RawRA[n];
    out.race_list.push_back(RaceListEntry(ra));

    const SeFiles::Venue& venue = se_files.Of(FieldAt(ra, head::kTrackCode, 2));
    day.SeFileName = venue.path;
    const std::vector<std::string_view>* se = venue.text ? &venue.lines : nullptr;
    if (!se && missing_se == MissingSeFile::StopReading) {
      out.se_file_missing = true;
      return out;
    }
    if (se) {
      long long race = ReadIntAt(ra, head::kRaceNumber, 2);
      long long registered = ReadIntAt(ra, ra::kHorseCount, ra::kHorseCountLen);
      if (registered > kMaxHorses) registered = kMaxHorses;
      if (race >= 1 && race <= 12) {
        for (int j = 0; j < registered; ++j) {
          size_t index = static_cast<size_t>((race - 1) * 18 + j);
          if (index < se->size()) day.RawSE[n][j + 1].Assign((*se)[index]);
        }
      }
    }
    ++n;
    out.slots = n;
    day.LoadedSlotCount = n;
  }
  return out;
}

void ReadOddsRecords(DayData& day, const std::vector<std::string_view>& lines, int k, int first,
                     int last) {
  // Each buffer is written once, with its record or with blanks (the odds buffers are most of
  // the day's raw bytes, so they are not blanked first and then overwritten).
  for (int n = first; n < last; ++n) {
    std::string_view ra = day.RawRA[n];
    std::string_view track = FieldAt(ra, head::kTrackCode, 2);
    std::string_view race = FieldAt(ra, head::kRaceNumber, 2);
    const bool matchable = ReadInt(race) >= 1;  // no race number: nothing to match
    for (int s = 1; s <= kSnapshots; ++s) {
      size_t index = static_cast<size_t>(2 * n + (s - 1));
      // A missing or truncated file, or a record of another race: the buffer reads as blank.
      if (matchable && index < lines.size() &&
          FieldAt(lines[index], head::kTrackCode, 2) == track &&
          FieldAt(lines[index], head::kRaceNumber, 2) == race)
        day.AssignRawOdds(k, s, n, lines[index]);
      else
        day.BlankRawOdds(k, s, n);
    }
  }
}

void ReadFinalResult(DayData& day, int n) {
  if (IsBlank(FieldAt(day.RawRA[n], head::kYear, head::kYearLen))) return;
  RaceSlot& slot = day.Slots[n];
  for (int h = 1; h <= kMaxHorses; ++h) {
    std::string_view se = day.RawSE[n][h];
    slot.KekkaRank[h] = static_cast<int>(ReadIntAt(se, se::kFinalPlace, se::kFinalPlaceLen));
    slot.KekkaNinki[h] =
        static_cast<int>(ReadIntAt(se, se::kFinalPopularity, se::kFinalPopularityLen));
    slot.KekkaTanOz[h] = ReadIntAt(se, se::kFinalOdds, se::kFinalOddsLen) / 10.0;
  }
}

void ReadFinalResults(DayData& day) {
  for (int n = 0; n < kSlotCount; ++n) ReadFinalResult(day, n);
}

}  // namespace torvane
