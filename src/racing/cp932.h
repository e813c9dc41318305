// CP932 <-> UTF-8 conversion at the edges of the core (terminal, JSON, file names, Qt).
//
// glibc iconv with the name "CP932" is used: it carries the NEC/IBM extensions (circled digits
// and the like) that the system's texts use, and rejects invalid bytes. "SHIFT_JIS" maps some
// bytes differently and must not be used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// Exact conversion; nullopt when the input holds a byte sequence the target cannot express.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// Conversion that never fails: an invalid or unmappable byte becomes U+FFFD (to UTF-8) or "?"
// (to CP932), and the rest of the text is kept.
std::string Cp932ToUtf8Lossy(std::string_view cp932);
std::string Utf8ToCp932Lossy(std::string_view utf8);

}  // namespace torvane

// A UTF-8 literal of the system's own texts as CP932 bytes, converted once per call site.
// Source files are UTF-8; the core compares and writes CP932, so literals pass through here.
#define CP932(utf8_literal)                                                          \
  ([]() -> std::string_view {                                                        \
    static const std::string converted = ::torvane::Utf8ToCp932Lossy(utf8_literal); \
    return converted;                                                                \
  }())
