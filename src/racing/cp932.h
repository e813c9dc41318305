// CP932 <-> UTF-8 conversion at the edges of the core (terminal, JSON, file names, Qt), and the
// paths built from UTF-8 names.
//
// On Linux glibc iconv with the name "CP932" is used: it carries the NEC/IBM extensions (circled
// digits and the like) that the system's texts use, and rejects invalid bytes. "SHIFT_JIS" maps
// some bytes differently and must not be used.
//
// On Windows the system's own code page 932 (MultiByteToWideChar / WideCharToMultiByte, invalid
// and unmappable characters refused) fills two tables once per process, and the conversion walks
// them. The tables are hand-written code because the two builds must give the same bytes and
// the same replacements: glibc's CP932 and Windows' 932 agree on every character but these,
// applied to the Windows tables so that they follow glibc:
//   - glibc also writes ¢ £ ¬ ‖ − 〜 — ¥ ‾ (U+00A2 U+00A3 U+00AC U+2016 U+2212 U+301C U+2014
//     U+00A5 U+203E) as the bytes of ￠ ￡ ￢ ∥ － ～ ― \ ~ (0x8191 0x8192 0x81CA 0x8161 0x817C
//     0x8160 0x815C 0x5C 0x7E), which Windows refuses without best fit;
//   - glibc refuses the single bytes 0x80, 0xA0, 0xFD, 0xFE, 0xFF, which Windows may map to
//     U+0080 and U+F8F0..U+F8F3.
// A broken sequence is replaced in the same steps on both: one "?" per broken UTF-8 character
// (never swallowing a following ASCII byte), one U+FFFD per CP932 byte that starts no character.
#pragma once

#include <filesystem>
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

// Paths and UTF-8 texts. std::filesystem::path(std::string) and path::string() read the ANSI
// code page on Windows, which cannot hold the day files' Japanese names: every path built from a
// name, and every path shown to the user, goes through these two. On Linux they are the plain
// constructor and string(); on Windows they convert to and from UTF-16 (a broken sequence becomes
// U+FFFD).
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8Path(const std::filesystem::path& path);

}  // namespace torvane

// A UTF-8 literal of the system's own texts as CP932 bytes, converted once per call site.
// Source files are UTF-8; the core compares and writes CP932, so literals pass through here.
#define CP932(utf8_literal)                                                          \
  ([]() -> std::string_view {                                                        \
    static const std::string converted = ::torvane::Utf8ToCp932Lossy(utf8_literal); \
    return converted;                                                                \
  }())
