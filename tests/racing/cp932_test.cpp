// CP932 <-> UTF-8 conversion, the same on Linux (glibc iconv) and Windows (code page 932 tables):
// the characters where the two systems' own conversions differ, the NEC/IBM duplicates, and how
// broken input is refused or replaced. The build for each system runs the same table.
#include "racing/cp932.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/scratch_dir.h"

namespace torvane {
namespace {

// Characters both ways: UTF-8 to CP932 gives cp932, and cp932 reads back as utf8_back.
TEST(Cp932Test, CharactersBothWays) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp932;
    std::string utf8_back;  // the character cp932 reads as, when not utf8 itself
  };
  const Case cases[] = {
      {"ASCII, backslash and tilde unchanged", "a\\~\x7F", "a\\~\x7F", ""},
      {"NUL", std::string(1, '\0'), std::string(1, '\0'), ""},
      {"half-width katakana", "ｱﾞ｡", "\xB1\xDE\xA1", ""},
      {"kanji", "馬連", "\x94\x6E\x98\x41", ""},
      {"fullwidth tilde", "～", "\x81\x60", ""},
      {"wave dash written as the fullwidth tilde", "〜", "\x81\x60", "～"},
      {"fullwidth hyphen-minus", "－", "\x81\x7C", ""},
      {"minus sign written as the fullwidth hyphen-minus", "−", "\x81\x7C", "－"},
      {"parallel to", "∥", "\x81\x61", ""},
      {"double vertical line written as parallel to", "‖", "\x81\x61", "∥"},
      {"horizontal bar", "―", "\x81\x5C", ""},
      {"em dash written as the horizontal bar", "—", "\x81\x5C", "―"},
      {"cent sign", "¢", "\x81\x91", "￠"},
      {"pound sign", "£", "\x81\x92", "￡"},
      {"not sign", "¬", "\x81\xCA", "￢"},
      {"yen sign written as backslash", "¥", "\\", "\\"},
      {"overline written as tilde", "‾", "~", "~"},
      {"circled digit (NEC row 13)", "①⑳", "\x87\x40\x87\x53", ""},
      {"roman numeral one: NEC row 13", "Ⅰ", "\x87\x54", ""},
      {"small roman numeral one: IBM extension", "ⅰ", "\xFA\x40", ""},
      {"because: the JIS code", "∵", "\x81\xE6", ""},
      {"kanji of both extensions: the IBM code", "纊", "\xFA\x5C", ""},
      {"user-defined area", "\xEE\x80\x80\xEE\x9D\x97", "\xF0\x40\xF9\xFC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
    EXPECT_EQ(Utf8ToCp932Lossy(c.utf8), c.cp932);
    const std::string back = c.utf8_back.empty() ? c.utf8 : c.utf8_back;
    EXPECT_EQ(Cp932ToUtf8(c.cp932), back);
    EXPECT_EQ(Cp932ToUtf8Lossy(c.cp932), back);
  }
}

// The other codes of a duplicated character read as the same character.
TEST(Cp932Test, DuplicateCodesReadAsOneCharacter) {
  struct Case {
    std::string cp932;
    std::string utf8;
  };
  const Case cases[] = {
      {"\x87\x9A", "∵"}, {"\xFA\x5B", "∵"}, {"\xEE\xEF", "ⅰ"}, {"\xFA\x4A", "Ⅰ"},
      {"\xED\x40", "纊"}, {"\xEE\xF9", "￢"}, {"\xFA\x54", "￢"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
}

// Bytes that start no CP932 character: the exact conversion refuses the text, the lossy one puts
// one U+FFFD per such byte and reads the next byte afresh.
TEST(Cp932Test, InvalidBytesAreRefusedOrReplacedOneByteAtATime) {
  struct Case {
    const char* name;
    std::string cp932;
    std::string lossy;
  };
  const Case cases[] = {
      {"0x80", "a\x80z", "a\xEF\xBF\xBDz"},
      {"0xA0", "\xA0", "\xEF\xBF\xBD"},
      {"0xFD 0xFE 0xFF", "\xFD\xFE\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lead byte at the end", "\x94\x6E\x82", "馬\xEF\xBF\xBD"},
      {"lead byte before a space", "\x81 x", "\xEF\xBF\xBD x"},
      {"lead byte before DEL", "\x81\x7F", "\xEF\xBF\xBD\x7F"},
      {"lead byte before a line end", "\x82\r\n", "\xEF\xBF\xBD\r\n"},
      {"unassigned pair", "\x85\x40", "\xEF\xBF\xBD@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp932ToUtf8(c.cp932), std::nullopt);
    EXPECT_EQ(Cp932ToUtf8Lossy(c.cp932), c.lossy);
  }
}

// Characters CP932 cannot express and broken UTF-8: refused, or one "?" per character (a broken
// sequence never swallows the ASCII byte after it).
TEST(Cp932Test, UnmappableAndBrokenUtf8AreRefusedOrReplacedPerCharacter) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string lossy;
  };
  const Case cases[] = {
      {"accented letter", "caf\xC3\xA9", "caf?"},
      {"U+0080", "\xC2\x80", "?"},
      {"private use U+F8F0", "\xEF\xA3\xB0", "?"},
      {"emoji", "a\xF0\x9F\x98\x80" "b", "a?b"},
      {"hangul between kanji", "馬\xED\x95\x9C馬", "\x94\x6E?\x94\x6E"},
      {"truncated character before ASCII", "\xE3\x81" "A", "?A"},
      {"truncated character at the end", "x\xE3\x81", "x?"},
      {"lone continuation byte", "\x80" "a", "?a"},
      {"overlong NUL", "\xC0\x80", "?"},
      {"surrogate", "\xED\xA0\x80", "?"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "?"},
      {"five-byte form", "\xF8\x88\x80\x80\x80", "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToCp932(c.utf8), std::nullopt);
    EXPECT_EQ(Utf8ToCp932Lossy(c.utf8), c.lossy);
  }
}

// A day file's Japanese name goes to disk and back through the path helpers unchanged, and the
// folder listing finds it under that name (on Windows: not through the ANSI code page).
TEST(Cp932Test, JapaneseFileNamesThroughThePathHelpers) {
  test::ScratchDir dir;
  const std::string name = "2015年06月07日東京.jvSEr";
  const std::filesystem::path path = dir.path() / PathFromUtf8(name);
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(path, "x", &error)) << error;
  EXPECT_EQ(Utf8Path(path.filename()), name);
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(Utf8Path(entry.path().filename()), name);
    EXPECT_EQ(ReadFileBytes(entry.path()), "x");
    ++found;
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(PathFromUtf8(""), std::filesystem::path());
  EXPECT_EQ(Utf8Path(std::filesystem::path()), "");
}

}  // namespace
}  // namespace torvane
