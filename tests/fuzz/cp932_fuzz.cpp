// CP932 conversion both ways, exact and lossy, and the character-aware CP932 helpers.
//
// The input is taken once as CP932 bytes and once as UTF-8 bytes. Properties checked:
// - an exact conversion gives well-formed output, and the lossy one gives the same text then;
// - a lossy conversion never fails and gives text that converts back exactly;
// - CP932 read as UTF-8 writes back to CP932 and reads again as the same UTF-8 (the CP932 bytes
//   themselves may change: several CP932 codes share one character, e.g. the NEC and IBM rows);
// - the CP932 written for a UTF-8 text is a fixed point: it reads and writes back to itself;
// - character scanning stays inside the text and the case-folding comparison is a consistent
//   order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "racing/cp932.h"
#include "shell/cp932_text.h"

namespace {

using namespace torvane;

int Sign(int v) { return (v > 0) - (v < 0); }

void CheckCp932Input(std::string_view cp932) {
  std::optional<std::string> utf8 = Cp932ToUtf8(cp932);
  std::string lossy = Cp932ToUtf8Lossy(cp932);
  FUZZ_CHECK(fuzz::IsValidUtf8(lossy), lossy);
  if (!utf8) return;
  FUZZ_CHECK(fuzz::IsValidUtf8(*utf8), *utf8);
  FUZZ_CHECK(lossy == *utf8, lossy);
  std::optional<std::string> back = Utf8ToCp932(*utf8);
  FUZZ_CHECK(back.has_value(), *utf8);
  std::optional<std::string> again = Cp932ToUtf8(*back);
  FUZZ_CHECK(again && *again == *utf8, *back);
  std::optional<std::string> fixed = Utf8ToCp932(*again);
  FUZZ_CHECK(fixed && *fixed == *back, *again);
}

void CheckUtf8Input(std::string_view utf8) {
  std::optional<std::string> cp932 = Utf8ToCp932(utf8);
  std::string lossy = Utf8ToCp932Lossy(utf8);
  std::optional<std::string> lossy_read = Cp932ToUtf8(lossy);
  FUZZ_CHECK(lossy_read.has_value(), lossy);
  if (!cp932) return;
  FUZZ_CHECK(lossy == *cp932, lossy);
  std::optional<std::string> read = Cp932ToUtf8(*cp932);
  FUZZ_CHECK(read.has_value(), *cp932);
  std::optional<std::string> written = Utf8ToCp932(*read);
  FUZZ_CHECK(written && *written == *cp932, *read);
}

void CheckScanning(std::string_view text) {
  // Walking by characters covers every byte exactly once.
  size_t pos = 0;
  size_t last = std::string_view::npos;
  while (pos < text.size()) {
    size_t n = Cp932CharLength(text, pos);
    FUZZ_CHECK(n == 1 || n == 2, text);
    FUZZ_CHECK(pos + n <= text.size(), text);
    last = pos;
    pos += n;
  }
  FUZZ_CHECK(LastCharStart(text) == last, text);
  size_t bracket = FindAsciiChar(text, ']');
  if (bracket != std::string_view::npos) {
    FUZZ_CHECK(bracket < text.size() && text[bracket] == ']', text);
    FUZZ_CHECK(Cp932CharLength(text, bracket) == 1, text);
  }
  // Comparison: the halves of the input both ways, and each with itself.
  std::string_view a = text.substr(0, text.size() / 2);
  std::string_view b = text.substr(text.size() / 2);
  FUZZ_CHECK(Sign(CompareIgnoreAsciiCase(a, b)) == -Sign(CompareIgnoreAsciiCase(b, a)), text);
  FUZZ_CHECK(CompareIgnoreAsciiCase(a, a) == 0 && EqualsIgnoreAsciiCase(b, b), text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckCp932Input(input);
  CheckUtf8Input(input);
  CheckScanning(input);
  return 0;
}
