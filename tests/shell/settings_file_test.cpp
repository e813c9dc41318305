/*
 * Tests SettingsFile, which reads and writes a file of [section] headers and key=value lines in
 * CP932 text. Reads match names while ignoring ASCII case only, use the first matching section and
 * key, and fall back to the given default. Writes change or insert just one line and keep every
 * other byte. They refuse names or values that could not be read back. Integer and boolean reads
 * are checked against the same stored text, and unusable files give defaults and are never
 * replaced.
 */
#include "shell/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

#include "racing/cp932.h"
#include "shell/scratch_dir.h"

namespace torvane {
namespace {

using test::ScratchDir;
using namespace std::string_literals;

// Copies a string_view, here the value of CP932(...), into a std::string for the string fields of
// the case tables.
std::string S(std::string_view v) { return std::string(v); }

// Each case gets its own file and reads with default <def>, so a missing key can be told apart
// from an empty value.
TEST(SettingsFileTest, ReadsFollowTheProfileRules) {
  struct Case {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string expected;  // default is "<def>"
  };
  // Blanks are trimmed around names and values but kept inside a value, so '9 3 0' survives. A
  // line without '=' and a comment line starting with ';' after blanks are skipped. Only the first
  // section of a name counts, so a later [t] holding k is never searched.
  const Case cases[] = {
      {"plain", "[Time]\r\nFirst=930\r\n", "Time", "First", "930"},
      {"names ignore ASCII case", "[TIME]\r\nfirst=930\r\n", "time", "FIRST", "930"},
      {"blanks around names and values", "  [ Time ]  \r\n\t First  =  9 3 0 \t\r\n", "Time",
       "First", "9 3 0"},
      {"LF and lone CR line ends", "[a]\nx=1\r[Time]\rFirst=5", "Time", "First", "5"},
      {"missing key", "[Time]\r\nFirst=930\r\n", "Time", "Second", "<def>"},
      {"missing section", "[Time]\r\nFirst=930\r\n", "locate", "First", "<def>"},
      {"empty value is a value", "[T]\r\nk=\r\n", "T", "k", ""},
      {"value holding '='", "[T]\r\nk=a=b\r\n", "T", "k", "a=b"},
      {"comment line", "[T]\r\n;k=1\r\n  ; k=2\r\n", "T", "k", "<def>"},
      {"first of duplicate keys", "[T]\r\nk=1\r\nK=2\r\n", "T", "k", "1"},
      {"only the first section of a name", "[T]\r\na=1\r\n[U]\r\n[t]\r\nk=2\r\n", "T", "k",
       "<def>"},
      {"key before any section", "k=1\r\n[T]\r\n", "T", "k", "<def>"},
      {"header without ']' is not a header", "[T]\r\n[U\r\nk=1\r\n", "U", "k", "<def>"},
      {"header without ']' keeps the section", "[T]\r\n[U\r\nk=1\r\n", "T", "k", "1"},
      {"text after ']' ignored", "[T] ; the [odds] times\r\nk=1\r\n", "T", "k", "1"},
      {"line without '=' ignored", "[T]\r\nk\r\nk=2\r\n", "T", "k", "2"},
      {"key of a later section", "[T]\r\n[U]\r\nk=1\r\n", "T", "k", "<def>"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[T]\r\nk=1\r\n", "T", "k", "1"},
      // "ゾ" is 0x83 0x5D: its second byte is "]".
      {"double-byte name ending in 0x5D", S(CP932("[ゾ]\r\nk=1\r\n")), S(CP932("ゾ")), "k", "1"},
      // "ア" is 0x83 0x41 and "ヂ" 0x83 0x61: folding the second byte would make them equal.
      {"second bytes are not case-folded", S(CP932("[ア]\r\nk=1\r\n")), S(CP932("ヂ")), "k",
       "<def>"},
      {"full-width letters are not folded", S(CP932("[Ａ]\r\nk=1\r\n")), S(CP932("ａ")), "k",
       "<def>"},
      {"CP932 value", S(CP932("[Dir]\r\njikeiretu=C:\\競馬\\表\\Data\r\n")), "Dir", "jikeiretu",
       S(CP932("C:\\競馬\\表\\Data"))},
      {"NUL bytes in other lines", "x\0y\r\n[T]\r\nk=1\r\n"s, "T", "k", "1"},
      {"empty section name never matches", "[]\r\nk=1\r\n", "", "k", "<def>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    SettingsFile settings(dir.Put("torvane.ini", c.file));
    EXPECT_EQ(settings.ReadString(c.section, c.key, "<def>"), c.expected);
  }
}

// Only a value wrapped in a matching pair loses it. The pairs are "", '' and the half-width corner
// brackets, and brackets inside quotes are stripped as well, so "｢abc｣" gives abc. A lone or
// mismatched mark stays, so "abc｣ is returned whole. The blanks inside the pair are kept.
TEST(SettingsFileTest, StringReadsDropQuotesAndBrackets) {
  struct Case {
    std::string stored;  // the text after "k=" (nullopt-like "<none>": key absent)
    std::string default_value;
    std::string expected;
  };
  const Case cases[] = {
      {"\"\"", "d", ""},
      {S(CP932("｢｣")), "d", ""},
      {"\"abc\"", "d", "abc"},
      {"'abc'", "d", "abc"},
      {S(CP932("｢abc｣")), "d", "abc"},
      {S(CP932("\"｢abc｣\"")), "d", "abc"},
      {S(CP932("｢ 競馬 ｣")), "d", S(CP932(" 競馬 "))},
      {"\"  \"", "d", "  "},
      {"\"a", "d", "\"a"},
      {"\"", "d", "\""},
      {S(CP932("\"abc｣")), "d", S(CP932("\"abc｣"))},
      {S(CP932("｢a")), "d", S(CP932("｢a"))},
      // "ぅ" is 0x82 0xA3: its second byte is the "｣" byte, but it is no closing bracket.
      {S(CP932("｢あぅ")), "d", S(CP932("｢あぅ"))},
      // A missing key reads as its default unchanged, quotes and brackets included.
      {"<none>", "\"abc\"", "\"abc\""},
      {"<none>", S(CP932("｢x｣")), S(CP932("｢x｣"))},
      {"<none>", "", ""},
      {"<none>", "plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Cp932ToUtf8Lossy(c.stored));
    ScratchDir dir;
    std::string file = "[s]\r\n";
    if (c.stored != "<none>") file += "k=" + c.stored + "\r\n";
    SettingsFile settings(dir.Put("torvane.ini", file));
    EXPECT_EQ(settings.ReadString("s", "k", c.default_value), c.expected);
  }
}

// Each stored text is read as an integer with default 777 and as a boolean with both defaults. The
// boolean is false when the text reads as 0, true for any other number, and the default when the
// text is no integer.
TEST(SettingsFileTest, IntegerAndBooleanForms) {
  struct Case {
    std::string stored;
    int expected;  // default 777
    bool expected_bool_true_default;
    bool expected_bool_false_default;
  };
  // Hex forms start with 0x, 0X or $, and a sign may come before $. Hex is taken as 32 bits, so
  // $FFFFFFFF reads as -1, while $100000000 does not fit and gives the default. Decimals outside
  // the int range give the default too. So do a sign or prefix without digits, an empty value,
  // trailing text, a decimal point, inner blanks and full-width digits.
  const Case cases[] = {
      {"940", 940, true, true},
      {"+5", 5, true, true},
      {"-5", -5, true, true},
      {"0", 0, false, false},
      {"  12  ", 12, true, true},
      {"0012", 12, true, true},
      {"\"15\"", 15, true, true},
      {"0x1F", 31, true, true},
      {"0X1f", 31, true, true},
      {"$1f", 31, true, true},
      {"-$10", -16, true, true},
      {"$FFFFFFFF", -1, true, true},
      {"2147483647", 2147483647, true, true},
      {"-2147483648", -2147483647 - 1, true, true},
      {"2147483648", 777, true, false},
      {"-2147483649", 777, true, false},
      {"99999999999999999999999", 777, true, false},
      {"$100000000", 777, true, false},
      {"0x", 777, true, false},
      {"$", 777, true, false},
      {"-", 777, true, false},
      {"", 777, true, false},
      {"12abc", 777, true, false},
      {"1.5", 777, true, false},
      {"1 2", 777, true, false},
      {"0x1G", 777, true, false},
      {"yes", 777, true, false},
      {"true", 777, true, false},
      {S(CP932("１２")), 777, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Cp932ToUtf8Lossy(c.stored));
    ScratchDir dir;
    SettingsFile settings(dir.Put("torvane.ini", "[s]\r\nk=" + c.stored + "\r\n"));
    EXPECT_EQ(settings.ReadInteger("s", "k", 777), c.expected);
    EXPECT_EQ(settings.ReadBool("s", "k", true), c.expected_bool_true_default);
    EXPECT_EQ(settings.ReadBool("s", "k", false), c.expected_bool_false_default);
  }
}

// Each case writes one value, then checks the whole file and reads the value back. A replaced line
// keeps its own line end and the key's spelling but loses the blanks around '='. A new key goes
// after the section's last key line, before any blank or comment line that follows it. A new
// section is appended after one blank line, and a line end is added first when the last line
// lacked one.
TEST(SettingsFileTest, WritesChangeOnlyTheirOwnLine) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    std::string section;
    std::string key;
    std::string value;
    std::string after;
  };
  // The key before any section belongs to no section, so writing k under T adds a new line instead
  // of changing it. Likewise, only the first [T] receives k=9, even though a later [T] already
  // holds k.
  const Case cases[] = {
      {"creates the file", std::nullopt, "Time", "First", "930", "[Time]\r\nFirst=930\r\n"},
      {"empty file", "", "Time", "First", "930", "[Time]\r\nFirst=930\r\n"},
      {"replaces in place, keeps the key's spelling and other line ends",
       "; c\n[Time]\n  First = 940 \nSecond=20\n", "time", "FIRST", "930",
       "; c\n[Time]\nFirst=930\nSecond=20\n"},
      {"appends after the section's last key", "[Time]\r\nFirst=940\r\n\r\n[locate]\r\ntop=1\r\n",
       "Time", "Second", "25", "[Time]\r\nFirst=940\r\nSecond=25\r\n\r\n[locate]\r\ntop=1\r\n"},
      {"section without keys", "[Time]\r\n; note\r\n[x]\r\n", "Time", "Second", "25",
       "[Time]\r\nSecond=25\r\n; note\r\n[x]\r\n"},
      {"unterminated header line", "[Time]", "Time", "Second", "25", "[Time]\r\nSecond=25\r\n"},
      {"unterminated key line", "[Time]\r\nFirst=1", "Time", "Second", "25",
       "[Time]\r\nFirst=1\r\nSecond=25\r\n"},
      {"new section after an unterminated line", "[a]\r\nb=1", "Time", "Second", "25",
       "[a]\r\nb=1\r\n\r\n[Time]\r\nSecond=25\r\n"},
      {"new section after a blank line", "[a]\r\nb=1\r\n\r\n", "Time", "Second", "25",
       "[a]\r\nb=1\r\n\r\n[Time]\r\nSecond=25\r\n"},
      {"first of duplicate keys", "[T]\r\nk=1\r\nk=2\r\n", "T", "k", "9", "[T]\r\nk=9\r\nk=2\r\n"},
      {"commented-out key stays", "[T]\r\n;k=1\r\n", "T", "k", "9", "[T]\r\nk=9\r\n;k=1\r\n"},
      {"first section of a name", "[T]\r\na=1\r\n[U]\r\n[T]\r\nk=2\r\n", "T", "k", "9",
       "[T]\r\na=1\r\nk=9\r\n[U]\r\n[T]\r\nk=2\r\n"},
      {"key before any section is not the section's", "k=1\r\n[T]\r\n", "T", "k", "2",
       "k=1\r\n[T]\r\nk=2\r\n"},
      {"lone CR and NUL bytes kept", "x\0y\r[T]\rk=1\r"s, "T", "k", "2",
       "x\0y\r[T]\rk=2\r"s},
      {"double-byte section name", S(CP932("[ゾ]\r\nk=1\r\n")), S(CP932("ゾ")), "k", "2",
       S(CP932("[ゾ]\r\nk=2\r\n"))},
      {"empty value", "[T]\r\nk=1\r\n", "T", "k", "", "[T]\r\nk=\r\n"},
      {"names are trimmed", "", " T ", " k ", "v", "[T]\r\nk=v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.before) dir.Put("torvane.ini", *c.before);
    SettingsFile settings(dir / "torvane.ini");
    std::string error;
    EXPECT_TRUE(settings.WriteString(c.section, c.key, c.value, &error)) << error;
    EXPECT_EQ(dir.Get("torvane.ini"), c.after);
    // The same object reads right after writing, so the new value must be visible through the
    // trimmed names.
    EXPECT_EQ(settings.ReadString(c.section, c.key, "<def>"), c.value);
  }
}

// Each refused write returns an error text and leaves the file byte for byte as it was. Refused
// section names are empty or blank, hold ']', or hold line breaks. Refused keys are empty, hold
// '=', would start a comment or header, or hold a line break. Refused values hold CR or LF.
TEST(SettingsFileTest, RefusesWritesThatWouldNotReadBack) {
  struct Case {
    std::string section;
    std::string key;
    std::string value;
  };
  const Case cases[] = {
      {"", "k", "v"},       {"  ", "k", "v"},     {"a]b", "k", "v"},    {"a\r\nb", "k", "v"},
      {"T", "", "v"},       {"T", "a=b", "v"},    {"T", ";k", "v"},     {"T", "[k", "v"},
      {"T", "k\nx", "v"},   {"T", "k", "a\rb"},   {"T", "k", "a\nb"},
      // A lone lead byte at the end of a name would take the "]" or "=" after it as its second
      // byte ("\x95]" is one character), so the key could never be read back.
      {"T\x95", "k", "v"}, {"T", "k\x95", "v"}, {S(CP932("ア")) + "\x83", "k", "v"},
  };
  const std::string before = "[T]\r\nk=1\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + "|" + c.key + "|" + c.value);
    ScratchDir dir;
    SettingsFile settings(dir.Put("torvane.ini", before));
    std::string error;
    EXPECT_FALSE(settings.WriteString(c.section, c.key, c.value, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.Get("torvane.ini"), before);
  }
}

// The junk comes from a generator with a fixed seed, so every run uses the same 4096 bytes. It
// ends in CRLF so that [Time] starts a line of its own.
TEST(SettingsFileTest, RoundTripKeepsUnrelatedBytes) {
  ScratchDir dir;
  // Binary junk before the sections: every byte value, lone lead bytes and stray line ends.
  std::mt19937 rng(20240601);
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>(rng() & 0xFF);
  junk += "\r\n";
  const std::string before = junk + "[Time]\r\nFirst=1000\r\n";
  SettingsFile settings(dir.Put("torvane.ini", before));
  ASSERT_EQ(settings.ReadInteger("Time", "First", 940), 1000);

  // This is a CP932 path with a blank and kanji. It is read back below with the section and key
  // names in a different case.
  const std::string folder = S(CP932("C:\\Program Files\\競馬ソフト\\Data"));
  ASSERT_TRUE(settings.WriteString("Dir", "jikeiretu", folder));
  ASSERT_TRUE(settings.WriteInteger("SRFsim", "MokuhyoHai", -5));
  ASSERT_TRUE(settings.WriteBool("datalist", "close", true));
  ASSERT_TRUE(settings.WriteInteger("Time", "Second", 25));
  // First already exists and is replaced in place, while Second is inserted after it. The [Time]
  // section therefore ends up as First then Second.
  ASSERT_TRUE(settings.WriteInteger("Time", "First", 930));

  EXPECT_EQ(settings.ReadString("dir", "JIKEIRETU", ""), folder);
  EXPECT_EQ(settings.ReadInteger("SRFsim", "MokuhyoHai", 10000), -5);
  EXPECT_TRUE(settings.ReadBool("datalist", "close", false));
  EXPECT_EQ(settings.ReadInteger("Time", "First", 940), 930);
  EXPECT_EQ(settings.ReadInteger("Time", "Second", 20), 25);
  const std::string after = dir.Get("torvane.ini");
  ASSERT_GE(after.size(), junk.size());
  // The junk must come back unchanged as the file's prefix. The writes may change only lines from
  // [Time] onward.
  EXPECT_EQ(after.substr(0, junk.size()), junk);

  // Rewriting the existing boolean stores 0. The expected tail shows the new sections appended in
  // the order they were first written, each after one blank line.
  ASSERT_TRUE(settings.WriteBool("datalist", "close", false));
  EXPECT_FALSE(settings.ReadBool("datalist", "close", true));
  const std::string expected_tail =
      "[Time]\r\nFirst=930\r\nSecond=25\r\n\r\n[Dir]\r\njikeiretu=" + folder +
      "\r\n\r\n[SRFsim]\r\nMokuhyoHai=-5\r\n\r\n[datalist]\r\nclose=0\r\n";
  EXPECT_EQ(dir.Get("torvane.ini"), junk + expected_tail);
}

// A folder at the path and a file one byte over kMaxFileBytes both read as defaults and refuse
// writes with an error. A file of exactly kMaxFileBytes is still read.
TEST(SettingsFileTest, UnusableFilesGiveDefaultsAndAreNotReplaced) {
  ScratchDir dir;
  const std::string content = "[T]\r\nk=1\r\n";

  // A folder where the file should be.
  std::filesystem::create_directory(dir / "folder.ini");
  // A file too large to be a settings file, and one just within the limit.
  std::string large = content;
  // resize pads with spaces after the last line, so only the size differs from content, and one
  // byte over the limit is enough.
  large.resize(SettingsFile::kMaxFileBytes + 1, ' ');
  dir.Put("large.ini", large);
  std::string limit = content;
  limit.resize(SettingsFile::kMaxFileBytes, ' ');
  dir.Put("limit.ini", limit);

  for (const char* name : {"folder.ini", "large.ini"}) {
    SCOPED_TRACE(name);
    SettingsFile settings(dir / name);
    EXPECT_EQ(settings.ReadInteger("T", "k", 5), 5);
    std::string error;
    EXPECT_FALSE(settings.WriteInteger("T", "k", 2, &error));
    EXPECT_FALSE(error.empty());
  }
  // The failed writes must not have replaced the folder or the oversized file.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
  EXPECT_EQ(dir.Get("large.ini"), large);
  EXPECT_EQ(SettingsFile(dir / "limit.ini").ReadInteger("T", "k", 5), 1);

  // A missing file in a missing folder: defaults, and the write fails.
  SettingsFile nowhere(dir / "missing" / "torvane.ini");
  // With no folder to write into, the read gives the default and the write fails.
  EXPECT_EQ(nowhere.ReadString("T", "k", "d"), "d");
  EXPECT_FALSE(nowhere.WriteInteger("T", "k", 2));
}

TEST(SettingsFileTest, UnreadableFileGivesDefaultsAndIsNotReplaced) {
#ifdef _WIN32
  GTEST_SKIP() << "chmod cannot make a file unreadable on Windows";
#else
  // Root can read a file of mode 0 anyway, so the test would show nothing when run as root.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  ScratchDir dir;
  const std::string content = "[T]\r\nk=1\r\n";
  auto path = dir.Put("torvane.ini", content);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  SettingsFile settings(path);
  EXPECT_EQ(settings.ReadInteger("T", "k", 5), 5);
  EXPECT_FALSE(settings.WriteInteger("T", "k", 2));
  // Read permission is restored so Get can show that the failed write left the file as it was.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(dir.Get("torvane.ini"), content);
#endif
}

}  // namespace
}  // namespace torvane
