/*
 * Checks JV-Data record lines before they are stored in day files. StorableRecordKind matches the
 * two-byte kind code against the eight known kinds, then checks the width, line breaks, race key
 * and race number. StorableOddsKind narrows that to O1-O5 with a usable data category.
 * ParseOddsTenthsSlow takes the odds field forms that the inline fast parser hands on to it.
 */
#include "racing/records.h"

#include "racing/bytes.h"

namespace torvane {

std::string_view RecordKindCode(RecordKind kind) {
  switch (kind) {
    case RecordKind::RA: return "RA";
    case RecordKind::SE: return "SE";
    case RecordKind::HR: return "HR";
    case RecordKind::O1: return "O1";
    case RecordKind::O2: return "O2";
    case RecordKind::O3: return "O3";
    case RecordKind::O4: return "O4";
    case RecordKind::O5: return "O5";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

namespace {

constexpr RecordKind kAllKinds[kRecordKindCount] = {
    RecordKind::RA, RecordKind::SE, RecordKind::HR, RecordKind::O1,
    RecordKind::O2, RecordKind::O3, RecordKind::O4, RecordKind::O5};
constexpr int kRacesPerVenue = 12;

// No byte but the digits 0-9 (true for an empty text).
bool DigitsOnly(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<RecordKind> StorableRecordKind(std::string_view line) {
  const std::string_view code = FieldAt(line, head::kKind, head::kKindLen);
  const RecordKind* kind = nullptr;
  // kind points into the static table, so it stays valid after the loop; the codes are distinct,
  // so at most one entry matches.
  for (const RecordKind& k : kAllKinds)
    if (RecordKindCode(k) == code) kind = &k;
  if (kind == nullptr) return std::nullopt;
  if (line.size() != static_cast<size_t>(StoredWidth(*kind))) return std::nullopt;
  if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  if (!DigitsOnly(FieldAt(line, head::kRaceKey, head::kRaceKeyLen))) return std::nullopt;
  const long long race = ReadIntAt(line, head::kRaceNumber, 2);
  if (race < 1 || race > kRacesPerVenue) return std::nullopt;
  return *kind;
}

int OddsKindNumber(RecordKind kind) {
  switch (kind) {
    case RecordKind::O1: return 1;
    case RecordKind::O2: return 2;
    case RecordKind::O3: return 3;
    case RecordKind::O4: return 4;
    case RecordKind::O5: return 5;
    default: return 0;
  }
}

int StorableOddsKind(std::string_view line) {
  const std::optional<RecordKind> kind = StorableRecordKind(line);
  if (!kind) return 0;
  // Indexing is in range because the width check inside StorableRecordKind guarantees at least 553
  // bytes, so position 3 exists.
  const char category = line[head::kDataCategory - 1];
  if (category == '0' || category == '9') return 0;
  return OddsKindNumber(*kind);
}

int ParseOddsTenthsSlow(std::string_view field) {
  std::string_view t = TrimBlanks(field);
  if (t.empty()) return -20;
  // A trimmed field of dashes only, e.g. "  --", gives the withdrawn sentinel -10; a field of
  // stars only does the same.
  if (t.find_first_not_of('-') == std::string_view::npos) return -10;
  if (t.find_first_not_of('*') == std::string_view::npos) return -10;
  long long v = ReadInt(t);
  // Values beyond plus or minus 100000000 tenths read as 0, which keeps the cast to int in range.
  if (v > 100000000 || v < -100000000) return 0;
  return static_cast<int>(v);
}

}  // namespace torvane
