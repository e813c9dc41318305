// Byte-level helpers for CP932 record text.
//
// Records and day-file lines stay CP932 bytes inside the core; every position is a 1-based byte
// position. These helpers read fixed-width fields without ever stepping outside the text, so a
// short or truncated record reads as blanks rather than faulting.
#pragma once

#include <string>
#include <string_view>

namespace torvane {

// Bytes pos..pos+len-1 (1-based) of text, clipped to what the text holds.
std::string_view FieldAt(std::string_view text, int pos, int len);

// Text with leading and trailing bytes <= 0x20 removed (spaces, tabs, control bytes).
std::string_view TrimBlanks(std::string_view text);

// True when the text is empty or holds only bytes <= 0x20.
bool IsBlank(std::string_view text);

// True when the text is not empty and holds only the digits 0-9.
bool AllDigits(std::string_view text);

// The trimmed text read as a decimal integer with an optional sign; anything else reads as 0.
long long ReadInt(std::string_view text);

// ReadInt of a field.
inline long long ReadIntAt(std::string_view text, int pos, int len) {
  return ReadInt(FieldAt(text, pos, len));
}

// printf into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Text resized to exactly width bytes: cut, or padded with spaces.
std::string FitWidth(std::string_view text, size_t width);

}  // namespace torvane
