/*
 * Tests ErrorLog, which keeps the lines of ErrorLog.txt for an application folder in memory and
 * saves them all with CRLF line ends. StartUp reads the old file and keeps at most its last
 * hundred lines. It then adds a start line stamped with the clock's date and time and a line
 * naming the folder. AddError appends a line stamped with the time of day. A failed save keeps the
 * lines in memory, so a later save that succeeds writes all of them.
 */
#include "shell/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "shell/scratch_dir.h"

namespace torvane {
namespace {

using test::ScratchDir;

// This is the fixed moment most tests start from. StartLine is the start-up line expected for it,
// with the date in slash form and zero-padded.
const JapanTime kNow{2024, 5, 6, 7, 8, 9};

std::string StartLine() { return std::string(CP932("ソフト起動：")) + "2024/05/06 07:08:09"; }

TEST(ErrorLogTest, StartUpKeepsTheLastHundredLines) {
  struct Case {
    int existing;  // lines in the old log; -1: no file
    size_t kept;
    const char* separator;
  };
  const Case cases[] = {
      {-1, 0, "\r\n"},  {0, 0, "\r\n"},   {1, 1, "\r\n"},   {99, 99, "\r\n"},
      {100, 100, "\r\n"}, {101, 100, "\r\n"}, {150, 100, "\r\n"}, {150, 100, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    ScratchDir dir;
    std::vector<std::string> old;
    for (int i = 1; i <= c.existing; ++i) old.push_back("line " + std::to_string(i));
    if (c.existing >= 0) {
      std::string bytes;
      for (const auto& l : old) bytes += l + c.separator;
      dir.Put("ErrorLog.txt", bytes);
    }
    ErrorLog log(dir.path());
    FixedClock clock(kNow);
    std::string error;
    EXPECT_TRUE(log.StartUp(clock, &error)) << error;

    // This takes the last kept lines of old. When kept is 0 the range is empty.
    std::vector<std::string> expected(old.end() - static_cast<std::ptrdiff_t>(c.kept), old.end());
    expected.push_back(StartLine());
    expected.push_back(dir.path().string());
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(dir.Get("ErrorLog.txt"), JoinLinesCrLf(expected));
  }
}

// The first StartUp saves two lines. The second reads them back and adds its own two, so earlier
// start lines stay as ordinary history at positions 0 and 2.
TEST(ErrorLogTest, StartUpTwiceKeepsEarlierStartLines) {
  ScratchDir dir;
  FixedClock clock(kNow);
  ASSERT_TRUE(ErrorLog(dir.path()).StartUp(clock));
  ErrorLog second(dir.path());
  ASSERT_TRUE(second.StartUp(clock));
  ASSERT_EQ(second.lines().size(), 4u);
  EXPECT_EQ(second.lines()[0], StartLine());
  EXPECT_EQ(second.lines()[2], StartLine());
}

// The folder name ends in a character that CP932 cannot express. The folder line is therefore the
// lossy CP932 form of the path, with '?' in its place.
TEST(ErrorLogTest, ApplicationFolderLineIsCp932) {
  ScratchDir scratch;
  std::filesystem::path app_dir = scratch.path() / PathFromUtf8("競馬☃");  // the snowman has no CP932 form
  std::filesystem::create_directory(app_dir);
  ErrorLog log(app_dir);
  ASSERT_TRUE(log.StartUp(FixedClock(kNow)));
  // The separator is built from preferred_separator so the expectation holds with both '\' and '/'
  // paths.
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(log.lines().back(), Utf8ToCp932Lossy(Utf8Path(scratch.path())) + separator +
                                    std::string(CP932("競馬?")));
}

TEST(ErrorLogTest, AddErrorAppendsATimedLineAndSaves) {
  ScratchDir dir;
  FixedClock clock(kNow);
  ErrorLog log(dir.path());
  ASSERT_TRUE(log.StartUp(clock));
  clock.Set({2024, 5, 6, 13, 4, 5});
  ASSERT_TRUE(log.AddError(clock, CP932("JVOpenエラー:通信エラー")));
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines().back(), CP932("【エラー】13:04:05：JVOpenエラー:通信エラー"));
  EXPECT_EQ(dir.Get("ErrorLog.txt"), JoinLinesCrLf(log.lines()));
}

// The application folder does not exist yet, so StartUp and the first AddError both fail to save.
// They still add their lines, making two and then three. Once the folder exists, the next save
// writes all four.
TEST(ErrorLogTest, FailedSavesKeepTheLinesForTheNextSave) {
  ScratchDir scratch;
  const std::filesystem::path app_dir = scratch / "not-yet";
  FixedClock clock(kNow);
  ErrorLog log(app_dir);
  std::string error;
  EXPECT_FALSE(log.StartUp(clock, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_FALSE(log.AddError(clock, "first"));
  EXPECT_EQ(log.lines().size(), 3u);

  std::filesystem::create_directory(app_dir);
  ASSERT_TRUE(log.AddError(clock, "second"));
  auto saved = ReadLines(app_dir / "ErrorLog.txt");
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, log.lines());
  EXPECT_EQ(saved->size(), 4u);
}

// A folder sits where ErrorLog.txt should be, so it cannot be read. StartUp reports an error,
// keeps no old history and holds only its own two lines.
TEST(ErrorLogTest, UnreadableLogIsReported) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "ErrorLog.txt");
  ErrorLog log(dir.path());
  std::string error;
  EXPECT_FALSE(log.StartUp(FixedClock(kNow), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(log.lines(), (std::vector<std::string>{StartLine(), dir.path().string()}));
}

}  // namespace
}  // namespace torvane
