/*
 * Builds fixed-width test records by starting from a blank line of the kind's stored width and
 * writing fields into it with Put at 1-based positions. Text that would run past the width is
 * dropped, so each line keeps its width. The odds helpers right-align values in fixed field
 * widths, Key builds race keys, and SeFileLines places SE records into a venue file.
 */
#include "support/records.h"

#include <cstring>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"

namespace torvane::test {

std::string BlankRecord(RecordKind kind, std::string_view key) {
  std::string line(static_cast<size_t>(StoredWidth(kind)), ' ');
  // The kind code goes at position 1 and nine zeros at position 3, ahead of the race key.
  Put(line, 1, RecordKindCode(kind));
  Put(line, 3, "000000000");
  Put(line, head::kRaceKey, key);
  return line;
}

void Put(std::string& line, int pos, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Position 1 is index 0; characters past the line's end are dropped.
    size_t at = static_cast<size_t>(pos - 1) + i;
    if (at < line.size()) line[at] = text[i];
  }
}

std::string RaRecord(std::string_view key, int horses, std::string_view post_hhmm,
                     std::string_view name_utf8) {
  std::string line = BlankRecord(RecordKind::RA, key);
  Put(line, ra::kRaceName, Utf8ToCp932Lossy(name_utf8));
  Put(line, ra::kDistance, "1600");
  Put(line, ra::kTrackType, "17");
  Put(line, ra::kPostTime, post_hhmm);
  Put(line, ra::kHorseCount, Format("%02d", horses));
  return line;
}

std::string SeRecord(std::string_view key, int horse, std::string_view name_utf8) {
  std::string line = BlankRecord(RecordKind::SE, key);
  Put(line, se::kHorseNumber, Format("%02d", horse));
  Put(line, se::kRegNo, "2020100001");
  Put(line, se::kHorseName, Utf8ToCp932Lossy(name_utf8));
  Put(line, se::kSex, "1");
  Put(line, se::kWeight, "550");
  return line;
}

// Both the first and second table entries are O1, so kind 1..5 gives O1..O5 and kind 0 gives O1 as
// well.
std::string OddsRecord(int kind, std::string_view key, std::string_view hhmm) {
  static const RecordKind kinds[6] = {RecordKind::O1, RecordKind::O1, RecordKind::O2,
                                      RecordKind::O3, RecordKind::O4, RecordKind::O5};
  std::string line = BlankRecord(kinds[kind], key);
  // The announcement is the key's MMDD plus hhmm: key "2009051705020305" with "0940" gives
  // "05170940".
  Put(line, odds::kAnnounced, std::string(key.substr(4, 4)) + std::string(hhmm));
  return line;
}

namespace {
// The text keeps only its last width characters and is padded on the left: width 4 turns "5" into
// "   5" and "12345" into "2345".
void PutRight(std::string& line, int pos, int width, std::string_view text) {
  std::string field(static_cast<size_t>(width), ' ');
  size_t n = std::min(text.size(), field.size());
  std::memcpy(field.data() + field.size() - n, text.data() + text.size() - n, n);
  Put(line, pos, field);
}
}  // namespace

void PutTan(std::string& o1, int h, std::string_view t) { PutRight(o1, odds::TanPos(h), 4, t); }
void PutFuku(std::string& o1, int h, std::string_view low, std::string_view high) {
  PutRight(o1, odds::FukuLowPos(h), 4, low);
  PutRight(o1, odds::FukuHighPos(h), 4, high);
}
void PutWaku(std::string& o1, int c, std::string_view t) { PutRight(o1, odds::WakuPos(c), 5, t); }
void PutUmaren(std::string& o2, int c, std::string_view t) {
  PutRight(o2, odds::UmarenPos(c), 6, t);
}
void PutSRF(std::string& o5, int c, std::string_view t) { PutRight(o5, odds::SRFPos(c), 6, t); }

// Key("20090517", "05", 3) gives "2009051705010103".
std::string Key(std::string_view yyyymmdd, std::string_view track, int race) {
  return std::string(yyyymmdd) + std::string(track) + "0101" + Format("%02d", race);
}

void WriteDayFile(const std::filesystem::path& data_dir, std::string_view name_utf8,
                  const std::vector<std::string>& lines) {
  std::filesystem::create_directories(data_dir);
  WriteLines(data_dir / PathFromUtf8(name_utf8), lines);
}

std::vector<std::string> SeFileLines(const std::vector<std::string>& records) {
  // 216 lines are 12 races × 18 horses; each unfilled line is SE-width spaces.
  std::vector<std::string> lines(216, std::string(static_cast<size_t>(kWidthSE), ' '));
  for (const std::string& rec : records) {
    long long race = ReadIntAt(rec, head::kRaceNumber, 2);
    long long horse = ReadIntAt(rec, se::kHorseNumber, 2);
    // A record with a race outside 1..12 or a horse outside 1..18 is ignored. Race 2, horse 3
    // lands on index 20, and a later record for the same race and horse replaces an earlier one.
    if (race >= 1 && race <= 12 && horse >= 1 && horse <= 18)
      lines[static_cast<size_t>((race - 1) * 18 + horse - 1)] = rec;
  }
  return lines;
}

}  // namespace torvane::test
