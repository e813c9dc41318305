/*
 * Tests SignalHorseList, a set of names kept sorted and unique. Add, Remove and Contains match
 * whole names ignoring ASCII case, Load replaces the contents from a file, and Save writes one
 * CRLF line per name. The ordering compares ASCII letters as upper case and everything else as
 * unsigned bytes, so CP932 double-byte names follow ASCII and half-width katakana follow those,
 * while second bytes of double-byte characters are not folded. A missing file loads as an empty
 * list; a folder in its place fails with a message.
 */
#include "shell/signal_horse_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "racing/cp932.h"
#include "shell/scratch_dir.h"

namespace torvane {
namespace {

using test::ScratchDir;
using Names = std::vector<std::string>;

// Copies a string_view, such as the result of CP932, into a std::string so it can sit in a Names
// vector.
std::string S(std::string_view v) { return std::string(v); }

TEST(SignalHorseListTest, KeepsNamesSortedAndOnce) {
  struct Case {
    const char* name;
    Names added;
    Names expected;
  };
  // '_' is 0x5F, between 'Z' (0x5A) and 'a' (0x61), so "a" sorts before "_x" only because letters
  // are compared as upper case ('A' is 0x41).
  const Case cases[] = {
      {"sorted", {"b", "A", "c"}, {"A", "b", "c"}},
      {"ASCII case duplicates: first spelling stays", {"Abc", "ABC", "abc"}, {"Abc"}},
      {"prefix first", {"ab", "a"}, {"a", "ab"}},
      {"letters fold to upper case", {"_x", "a"}, {"a", "_x"}},
      {"unsigned byte order: ASCII, 0x83.., half-width 0xB1", {S(CP932("ｱ")), S(CP932("ア")), "Z"},
       {"Z", S(CP932("ア")), S(CP932("ｱ"))}},
      // "ア" is 0x83 0x41 and "ヂ" 0x83 0x61: the second bytes differ only like 'A' and 'a'.
      {"second bytes are not case-folded", {S(CP932("ヂ")), S(CP932("ア"))},
       {S(CP932("ア")), S(CP932("ヂ"))}},
      {"full-width letters are different names", {S(CP932("ａ")), S(CP932("Ａ"))},
       {S(CP932("Ａ")), S(CP932("ａ"))}},
      {"blanks are part of the name", {S(CP932("ディープ")), S(CP932(" ディープ"))},
       {S(CP932(" ディープ")), S(CP932("ディープ"))}},
      {"empty entry once, first", {"b", "", ""}, {"", "b"}},
  };
  // Each case starts from a fresh list, so the order comes only from that case's Adds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignalHorseList list;
    for (const auto& n : c.added) list.Add(n);
    EXPECT_EQ(list.names(), c.expected);
  }
}

TEST(SignalHorseListTest, AddRemoveContainsIgnoreAsciiCase) {
  SignalHorseList list;
  EXPECT_TRUE(list.Add("Kitasan Black"));
  EXPECT_FALSE(list.Add("KITASAN BLACK"));
  // A name holding CR or LF is refused and leaves no entry, as the empty() check after the one
  // Remove shows.
  EXPECT_FALSE(list.Add("a\r\nb"));
  EXPECT_TRUE(list.Contains("kitasan black"));
  // Contains needs the whole name; a prefix does not match.
  EXPECT_FALSE(list.Contains("kitasan"));
  EXPECT_FALSE(list.Remove("Kitasan"));
  EXPECT_TRUE(list.Remove("kitasan BLACK"));
  EXPECT_TRUE(list.empty());
}

TEST(SignalHorseListTest, LoadSortsAndDropsDuplicates) {
  ScratchDir dir;
  // Lone LF and lone CR split lines like CRLF, so "a" and "b" are separate. The blank line becomes
  // the empty name, which sorts first, and "b" and the second "ア" are dropped as duplicates of
  // earlier entries.
  dir.Put("memoba.mem", S(CP932("c\r\nB\r\nア\na\rb\r\n\r\nア\r\n")));
  SignalHorseList list;
  // Load replaces the contents, so "stale" is gone afterwards.
  list.Add("stale");
  std::string error;
  ASSERT_TRUE(list.Load(dir / "memoba.mem", &error)) << error;
  EXPECT_EQ(list.names(), (Names{"", "a", "B", "c", S(CP932("ア"))}));
}

TEST(SignalHorseListTest, MissingFileIsAnEmptyListUnreadableIsAnError) {
  ScratchDir dir;
  SignalHorseList list;
  list.Add("stale");
  // A missing file counts as success and empties the list.
  EXPECT_TRUE(list.Load(dir / "memoba.mem"));
  EXPECT_TRUE(list.empty());

  // A folder under the file's name cannot be read: Load fails, fills the error, and still leaves
  // the list empty.
  std::filesystem::create_directory(dir / "folder.mem");
  list.Add("stale");
  std::string error;
  EXPECT_FALSE(list.Load(dir / "folder.mem", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(list.empty());
}

TEST(SignalHorseListTest, SaveWritesOneNamePerLineAndLoadsBack) {
  struct Case {
    const char* name;
    Names names;
    std::string file;
  };
  // Save writes names in sorted order, not the order added. An empty list gives an empty file,
  // while a list holding only the empty name gives a single CRLF, so the two stay distinct after
  // reloading.
  const Case cases[] = {
      {"empty list", {}, ""},
      {"names in order", {S(CP932("ア")), "b", "A"}, S(CP932("A\r\nb\r\nア\r\n"))},
      // Deleting every name in the window leaves one empty entry.
      {"one empty entry", {""}, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    SignalHorseList list;
    for (const auto& n : c.names) list.Add(n);
    std::string error;
    ASSERT_TRUE(list.Save(dir / "memoba.mem", &error)) << error;
    EXPECT_EQ(dir.Get("memoba.mem"), c.file);
    SignalHorseList loaded;
    ASSERT_TRUE(loaded.Load(dir / "memoba.mem"));
    EXPECT_EQ(loaded.names(), list.names());
  }
}

}  // namespace
}  // namespace torvane
