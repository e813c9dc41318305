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
  return "";
}

int ParseOddsTenthsSlow(std::string_view field) {
  std::string_view t = TrimBlanks(field);
  if (t.empty()) return -20;
  if (t.find_first_not_of('-') == std::string_view::npos) return -10;
  if (t.find_first_not_of('*') == std::string_view::npos) return -10;
  long long v = ReadInt(t);
  if (v > 100000000 || v < -100000000) return 0;
  return static_cast<int>(v);
}

}  // namespace torvane
