// The settings file: one INI file in the application folder, shared by every window.
//
// The file is CP932 text with Windows private-profile semantics. The reader and writer are
// written here by hand rather than taken from a library because the file is CP932 (names and
// values are byte strings, and a second byte of a double-byte character may look like "]" or an
// ASCII letter) and because a write must leave every byte it does not change exactly as it was.
//
// Rules:
// - Every call reads the file afresh (it is small and other windows or processes may have written
//   it). A missing, unreadable, non-regular or oversized file reads as empty: every read gives its
//   default.
// - "[name]" starts a section: the name is what stands between "[" and the first "]" character,
//   trimmed; anything after that "]" is ignored. A line starting with "[" that has no "]" is not a
//   section header (it is read like any other line).
// - "key=value" is a key line: both sides of the first "=" are trimmed (bytes <= 0x20). Lines whose
//   first non-blank byte is ";" are comments; lines without "=" and lines with an empty key are
//   ignored; key lines before the first section belong to no section and are never matched.
// - Section and key names compare without regard to ASCII letter case (double-byte characters
//   compare byte for byte). Only the first section of a name counts, as with the Windows reader:
//   keys of a later section with the same name are never seen. Within it the first line of a key
//   wins.
// - A write replaces the key's line in place (keeping the key's spelling as found), or adds
//   "key=value" after the last key line of the section (after its header when it has none), or
//   appends "[section]" and the key at the end of the file, after a blank line. New line ends
//   are CR LF; every other byte of the file stays as it was. The file is created on the first
//   write and always replaced atomically. A write refuses (returns false, file untouched) names
//   or values that would not read back as written: empty names, CR or LF anywhere, "=" or a
//   leading ";" or "[" in a key, "]" in a section name, a name ending in the first byte of a
//   double-byte character (it would pair with the "]" or "=" written after it); it also refuses
//   to replace a file it cannot read. Values are written as given (a value with blanks at its
//   ends reads back trimmed).
// - Like the Windows reader, a read drops one pair of single or double quotes enclosing a value
//   (so First="940" reads as 940).
// - String reads then follow the bracket-quote rule: the lookup's default is wrapped in "｢" "｣";
//   a value that is exactly `""` or "｢｣" reads as empty, and a value of more than two characters
//   enclosed in double quotes or in "｢" "｣" (half-width brackets, CP932 bytes 0xA2 and 0xA3) is
//   returned without them. So a missing key reads as its default, unchanged.
// - Integers: trimmed decimal with an optional sign in the int range, or hexadecimal written
//   "0x..", "0X.." or "$.." (optionally signed, at most 32 bits, taken as a two's-complement int
//   as the Delphi reader does); anything else reads as the default. Booleans are read as
//   integers (non-zero is true) and written as "1" or "0".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

class SettingsFile {
 public:
  // Files larger than this are not settings files of ours: reads give defaults, writes refuse.
  static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

  explicit SettingsFile(std::filesystem::path path);

  // CP932 in and out.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  int ReadInteger(std::string_view section, std::string_view key, int default_value) const;
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

  // On failure return false, leave the file as it was and, when error is given, describe the
  // failure there (UTF-8).
  bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                   std::string* error = nullptr);
  bool WriteInteger(std::string_view section, std::string_view key, int value,
                    std::string* error = nullptr);
  bool WriteBool(std::string_view section, std::string_view key, bool value,
                 std::string* error = nullptr);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The bracket-quote rule applied to a raw value (see above).
std::string UnquoteSettingValue(std::string_view raw);

// The INI integer form (see above) of an already trimmed value; nullopt when it is not one.
std::optional<int> ParseSettingInteger(std::string_view text);

}  // namespace torvane
