// Character-aware scanning and ASCII-case-insensitive comparison of CP932 text.
//
// In CP932 the second byte of a double-byte character may be any of 0x40..0x7E and 0x80..0xFC,
// so it can look like an ASCII letter, "]" or "\". Code that searches for ASCII punctuation or
// folds letter case must therefore walk the text character by character; these helpers do that.
// Only single-byte ASCII letters are folded: double-byte characters (full-width letters
// included) compare byte for byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace torvane {

// True for a byte that starts a double-byte CP932 character (0x81..0x9F, 0xE0..0xFC).
constexpr bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Length in bytes (1 or 2) of the character starting at pos; a lead byte at the very end of the
// text counts as a character of its own.
size_t Cp932CharLength(std::string_view text, size_t pos);

// Byte position of the first single-byte character equal to ch (an ASCII byte), or npos.
size_t FindAsciiChar(std::string_view text, char ch);

// Byte position where the last character of a non-empty text starts; npos for an empty text.
size_t LastCharStart(std::string_view text);

// Three-way comparison (<0, 0, >0) with single-byte 'a'..'z' folded to 'A'..'Z'; otherwise
// unsigned byte order, a proper prefix first.
int CompareIgnoreAsciiCase(std::string_view a, std::string_view b);

inline bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareIgnoreAsciiCase(a, b) == 0;
}

}  // namespace torvane
