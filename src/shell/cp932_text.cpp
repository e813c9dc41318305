#include "shell/cp932_text.h"

namespace torvane {

size_t Cp932CharLength(std::string_view text, size_t pos) {
  if (pos + 1 < text.size() && IsCp932LeadByte(static_cast<unsigned char>(text[pos]))) return 2;
  return 1;
}

size_t FindAsciiChar(std::string_view text, char ch) {
  for (size_t i = 0; i < text.size(); i += Cp932CharLength(text, i)) {
    if (text[i] == ch && Cp932CharLength(text, i) == 1) return i;
  }
  return std::string_view::npos;
}

size_t LastCharStart(std::string_view text) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += Cp932CharLength(text, i)) last = i;
  return last;
}

namespace {

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

int CompareIgnoreAsciiCase(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    size_t la = Cp932CharLength(a, i);
    size_t lb = Cp932CharLength(b, j);
    for (size_t k = 0; k < la || k < lb; ++k) {
      // Same first byte but different lengths: a lead byte cut off at the end of one text.
      if (k >= la) return -1;
      if (k >= lb) return 1;
      unsigned char ca = static_cast<unsigned char>(a[i + k]);
      unsigned char cb = static_cast<unsigned char>(b[j + k]);
      // Only a single-byte character is folded; the second byte of a pair is compared as is.
      if (la == 1) ca = FoldAscii(ca);
      if (lb == 1) cb = FoldAscii(cb);
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    i += la;
    j += lb;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace torvane
