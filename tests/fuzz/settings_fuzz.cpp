// The settings file: an arbitrary file read through every key of the settings table, then writes
// of a table key and of a key named by the input.
//
// Input chunks (fuzz_support.h): 0 the file, 1 a section name, 2 a key name, 3 a value.
// Properties checked:
// - a write that succeeds reads back: an integer exactly, a string as the same write reads from a
//   file that held nothing else;
// - a write changes no other key's reading, and writing the same value again changes no byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "racing/bytes.h"
#include "shell/atomic_file.h"
#include "shell/clock.h"
#include "shell/cp932_text.h"
#include "shell/settings_file.h"
#include "shell/settings_keys.h"

namespace {

using namespace torvane;

const FixedClock kClock({2026, 6, 6, 9, 30, 0});

// Every table key read as text ("section/key=value"), in table order.
std::vector<std::string> ReadTable(const SettingsFile& file) {
  std::vector<std::string> out;
  auto name = [](std::string_view section, std::string_view key) {
    return std::string(section) + "/" + std::string(key) + "=";
  };
  for (const IntegerSetting& s : AllIntegerSettings())
    out.push_back(name(s.section, s.key) + std::to_string(Read(file, s)));
  for (const BoolSetting& s : AllBoolSettings())
    out.push_back(name(s.section, s.key) + (Read(file, s) ? "1" : "0"));
  for (const StringSetting& s : AllStringSettings())
    out.push_back(name(s.section, s.key) + Read(file, s));
  for (const DateTimeSetting& s : AllDateTimeSettings())
    out.push_back(name(s.section, s.key) + Read(file, s, kClock));
  return out;
}

// Index of the table entry of section/key in ReadTable's order, or -1.
int TableIndex(std::string_view section, std::string_view key) {
  int i = 0;
  auto same = [&](std::string_view s, std::string_view k) {
    return EqualsIgnoreAsciiCase(TrimBlanks(section), s) && EqualsIgnoreAsciiCase(TrimBlanks(key), k);
  };
  for (const IntegerSetting& s : AllIntegerSettings()) {
    if (same(s.section, s.key)) return i;
    ++i;
  }
  for (const BoolSetting& s : AllBoolSettings()) {
    if (same(s.section, s.key)) return i;
    ++i;
  }
  for (const StringSetting& s : AllStringSettings()) {
    if (same(s.section, s.key)) return i;
    ++i;
  }
  for (const DateTimeSetting& s : AllDateTimeSettings()) {
    if (same(s.section, s.key)) return i;
    ++i;
  }
  return -1;
}

// Every entry but `except` reads as before.
void CheckOthersUnchanged(const std::vector<std::string>& before,
                          const std::vector<std::string>& after, int except) {
  FUZZ_CHECK(before.size() == after.size(), "");
  for (size_t i = 0; i < before.size(); ++i)
    if (static_cast<int>(i) != except) FUZZ_CHECK(before[i] == after[i], before[i] + " / " + after[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder("settings");
  folder.Clear();
  std::string parts[4];
  for (const fuzz::Chunk& c : fuzz::SplitChunks(data, size, 4)) parts[c.file] = std::string(c.bytes);
  const std::string& section = parts[1];
  const std::string& key = parts[2];
  const std::string& value = parts[3];

  const std::filesystem::path path = folder.path() / std::string(kSettingsFileName);
  fuzz::WriteScratchFile(path, parts[0]);
  SettingsFile file(path);

  // Reading every key of the table, and the key named by the input.
  const std::vector<std::string> before = ReadTable(file);
  (void)ParseSettingInteger(TrimBlanks(file.ReadString(section, key, value)));
  (void)file.ReadInteger(section, key, 7);

  // A table key written: reads back, nothing else changes, a second write changes no byte.
  {
    const IntegerSetting& s = kTimeSecond;
    const int v = static_cast<int>(size % 97) - 40;
    const int index = TableIndex(s.section, s.key);
    if (Write(file, s, v)) {
      FUZZ_CHECK(Read(file, s) == v, parts[0]);
      CheckOthersUnchanged(before, ReadTable(file), index);
      std::optional<std::string> once = ReadFileBytes(path);
      FUZZ_CHECK(Write(file, s, v), "second write");
      FUZZ_CHECK(ReadFileBytes(path) == once, "second write changed the file");
    }
  }

  // A key named by the input written.
  const std::vector<std::string> table = ReadTable(file);
  if (file.WriteString(section, key, value)) {
    const std::filesystem::path alone = folder.path() / "alone.ini";
    SettingsFile fresh(alone);
    FUZZ_CHECK(fresh.WriteString(section, key, value), "a write to an empty file refused");
    const std::string expected = fresh.ReadString(section, key, "<none>");
    FUZZ_CHECK(file.ReadString(section, key, "<none>") == expected, expected);
    CheckOthersUnchanged(table, ReadTable(file), TableIndex(section, key));
    std::optional<std::string> once = ReadFileBytes(path);
    FUZZ_CHECK(file.WriteString(section, key, value), "second write");
    FUZZ_CHECK(ReadFileBytes(path) == once, "second write changed the file");
  }
  return 0;
}
