/*
 * Implements the bounded field readers, the trimming and integer parsing used on CP932 record
 * text, plus printf-style formatting and fixed-width padding into std::string.
 */
#include "racing/bytes.h"

#include <cstdarg>
#include <cstdio>

namespace torvane {

std::string_view FieldAt(std::string_view text, int pos, int len) {
  // Example: FieldAt("ABCDE", 4, 5) starts at index 3, and substr clips the length, giving "DE". A
  // start past the end gives an empty view.
  if (pos < 1 || len <= 0) return {};
  size_t start = static_cast<size_t>(pos - 1);
  if (start >= text.size()) return {};
  return text.substr(start, static_cast<size_t>(len));
}

std::string_view TrimBlanks(std::string_view text) {
  // Bytes are compared as unsigned, so CP932 lead bytes (0x81 and above) are never trimmed.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
  return text.substr(b, e - b);
}

bool IsBlank(std::string_view text) { return TrimBlanks(text).empty(); }

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

long long ReadInt(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  if (t.empty()) return 0;
  bool negative = false;
  size_t i = 0;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  // A lone sign reads as 0. The 18-digit limit keeps the largest value, 999999999999999999, within
  // long long.
  if (i == t.size() || t.size() - i > 18) return 0;
  long long value = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    // One stray byte makes the whole value 0, e.g. "12a" reads as 0, not 12.
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::string Format(const char* fmt, ...) {
  char small[256];
  va_list args;
  va_start(args, fmt);
  va_list copy;
  // vsnprintf consumes its va_list, so the copy is kept for a second pass when the output does not
  // fit the 256-byte buffer.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(copy);
    return out;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    out.resize(static_cast<size_t>(n));
    // Writing size()+1 bytes lets vsnprintf place its terminating null in the slot std::string
    // keeps after the last character.
    std::vsnprintf(out.data(), out.size() + 1, fmt, copy);
  }
  va_end(copy);
  return out;
}

std::string FitWidth(std::string_view text, size_t width) {
  // substr clips a shorter text, and resize then pads it with spaces up to width.
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace torvane
