// JV-Data records: kinds, stored widths and the field positions the system uses.
//
// A record is one line of CP932 text at fixed 1-based byte positions. Stored day-file lines are
// the record without its CR LF. The layout is hand-coded here because positions are byte
// positions in CP932 text and must be exact; no generic format library models that.
#pragma once

#include <optional>
#include <string_view>

namespace torvane {

enum class RecordKind { RA, SE, HR, O1, O2, O3, O4, O5 };
inline constexpr int kRecordKindCount = 8;

// Stored line width (record without CR LF) of each kind.
constexpr int StoredWidth(RecordKind kind) {
  switch (kind) {
    case RecordKind::RA: return 1270;
    case RecordKind::SE: return 553;
    case RecordKind::HR: return 717;
    case RecordKind::O1: return 960;
    case RecordKind::O2: return 2040;
    case RecordKind::O3: return 2652;
    case RecordKind::O4: return 4029;
    case RecordKind::O5: return 12291;
  }
  return 0;
}
// Length of a delivered record, CR LF included.
constexpr int RecordLength(RecordKind kind) { return StoredWidth(kind) + 2; }

inline constexpr int kWidthRA = 1270;
inline constexpr int kWidthSE = 553;
inline constexpr int kWidthHR = 717;
inline constexpr int kWidthO[6] = {0, 960, 2040, 2652, 4029, 12291};  // by odds kind 1..5

// Two-byte kind code ("RA", "O1", …).
std::string_view RecordKindCode(RecordKind kind);

// The kind of a record line the day files can hold: a kind the program uses, exactly its stored
// width, no line break inside (it would split the stored line when read back), a race key of 16
// digits (it names the files) and a race number 1-12; nullopt for anything else.
std::optional<RecordKind> StorableRecordKind(std::string_view line);

// 1..5 for O1..O5, 0 for the other kinds.
int OddsKindNumber(RecordKind kind);

// The odds kind 1..5 of a line the odds files take: storable (above), O1-O5, and a data category
// (position 3) neither "0" nor "9"; 0 for anything else.
int StorableOddsKind(std::string_view line);

// Common head of every kind.
namespace head {
inline constexpr int kKind = 1, kKindLen = 2;
inline constexpr int kDataCategory = 3;
inline constexpr int kCreationDate = 4, kCreationDateLen = 8;
inline constexpr int kRaceKey = 12, kRaceKeyLen = 16;
inline constexpr int kYear = 12, kYearLen = 4;
inline constexpr int kMonth = 16, kDay = 18;
inline constexpr int kDate = 12, kDateLen = 8;  // yyyymmdd
inline constexpr int kTrackCode = 20, kMeeting = 22, kDayNumber = 24, kRaceNumber = 26;
}  // namespace head

namespace ra {
inline constexpr int kRaceName = 33, kRaceNameLen = 60;
inline constexpr int kShortName10 = 573, kShortName10Len = 20;  // the race name in ten characters
inline constexpr int kShortName6 = 593, kShortName6Len = 12;    // the race name in six characters
inline constexpr int kRaceTypeCode = 617, kRaceTypeCodeLen = 2;
inline constexpr int kGrade = 615;
inline constexpr int kWeightRule = 622;
inline constexpr int kCondition = 635, kConditionLen = 3;
inline constexpr int kDistance = 698, kDistanceLen = 4;
inline constexpr int kTrackType = 706, kTrackTypeLen = 2;
inline constexpr int kPostTime = 874, kPostTimeLen = 4;
inline constexpr int kHorseCount = 882, kHorseCountLen = 2;
}  // namespace ra

namespace se {
inline constexpr int kBracket = 28;
inline constexpr int kHorseNumber = 29, kHorseNumberLen = 2;
inline constexpr int kRegNo = 31, kRegNoLen = 10;
inline constexpr int kHorseName = 41, kHorseNameLen = 36, kHorseNameKept = 18;
inline constexpr int kSex = 79;
inline constexpr int kTrainerCode = 86, kTrainerCodeLen = 5;
inline constexpr int kTrainerName = 91, kTrainerNameLen = 8;
inline constexpr int kWeight = 289, kWeightLen = 3;
inline constexpr int kJockeyCode = 297, kJockeyCodeLen = 5;
inline constexpr int kJockeyName = 307, kJockeyNameLen = 8;
inline constexpr int kFinalPlace = 335, kFinalPlaceLen = 2;
inline constexpr int kFinalOdds = 360, kFinalOddsLen = 4;
inline constexpr int kFinalPopularity = 364, kFinalPopularityLen = 2;
}  // namespace se

// Payoff entries of an HR record: entry k (0-based) of a bet starts at first + step * k.
struct PayoffLayout {
  int entries;
  int combination;      // position of the combination field of entry 0
  int combination_len;  // 2 (horse or two one-digit brackets), 4 (two horses), 6 (three horses)
  int payoff;           // 9 digits, yen per 100 yen
  int popularity;
  int popularity_len;
  int step;
};
namespace hr {
inline constexpr int kPayoffLen = 9;
inline constexpr PayoffLayout kTan{3, 103, 2, 105, 114, 2, 13};
inline constexpr PayoffLayout kFuku{5, 142, 2, 144, 153, 2, 13};
inline constexpr PayoffLayout kWaku{3, 207, 2, 209, 218, 2, 13};
inline constexpr PayoffLayout kUmaren{3, 246, 4, 250, 259, 3, 16};
inline constexpr PayoffLayout kWide{7, 294, 4, 298, 307, 3, 16};
inline constexpr PayoffLayout kUmatan{6, 454, 4, 458, 467, 3, 16};
inline constexpr PayoffLayout kSRF{3, 550, 6, 556, 565, 3, 18};
}  // namespace hr

// Odds records: announcement time and the odds fields of entry n (1-based).
namespace odds {
inline constexpr int kAnnounced = 28, kAnnouncedLen = 8;  // MMDDhhmm
inline constexpr int kHourMinute = 32, kHourMinuteLen = 4;
inline constexpr int TanPos(int n) { return 46 + 8 * (n - 1); }
inline constexpr int kTanLen = 4;
inline constexpr int FukuLowPos(int n) { return 270 + 12 * (n - 1); }
inline constexpr int FukuHighPos(int n) { return 274 + 12 * (n - 1); }
inline constexpr int kFukuLen = 4;
inline constexpr int WakuPos(int n) { return 606 + 9 * (n - 1); }
inline constexpr int kWakuLen = 5;
inline constexpr int UmarenPos(int n) { return 45 + 13 * (n - 1); }
inline constexpr int kUmarenLen = 6;
inline constexpr int WideLowPos(int n) { return 45 + 17 * (n - 1); }
inline constexpr int WideHighPos(int n) { return 50 + 17 * (n - 1); }
inline constexpr int kWideLen = 5;
inline constexpr int UmatanPos(int n) { return 45 + 13 * (n - 1); }
inline constexpr int kUmatanLen = 6;
inline constexpr int SRFPos(int n) { return 47 + 15 * (n - 1); }
inline constexpr int kSRFLen = 6;
}  // namespace odds

// Sentinels of odds values.
inline constexpr double kOddsWithdrawn = -1.0;  // the field showed only "-" or only "*"
inline constexpr double kOddsEmpty = -2.0;      // the field was blank

// The odds field rule: trimmed; only "-" or only "*" gives -1.0, empty gives -2.0, anything else
// its numeric value divided by 10 (text that is not a number reads as 0).

// The same value as an integer count of tenths (-10 and -20 for the sentinels); exact.
int ParseOddsTenthsSlow(std::string_view field);
inline int ParseOddsTenths(std::string_view field) {
  // Fast path for the two forms every delivered field has: blank, or blanks then digits.
  size_t i = 0;
  const size_t n = field.size();
  while (i < n && field[i] == ' ') ++i;
  if (i == n) return -20;
  if (n <= 9) {
    int value = 0;
    for (size_t j = i; j < n; ++j) {
      unsigned d = static_cast<unsigned>(static_cast<unsigned char>(field[j])) - '0';
      if (d > 9) return ParseOddsTenthsSlow(field);
      value = value * 10 + static_cast<int>(d);
    }
    return value;
  }
  return ParseOddsTenthsSlow(field);
}
inline double ParseOddsField(std::string_view field) { return ParseOddsTenths(field) / 10.0; }


}  // namespace torvane
