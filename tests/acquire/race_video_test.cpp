// Race video: the twelve-character key from the race card, and what each check result leads to
// (message, play or nothing), with nothing called when no day or race is selected.
#include "acquire/race_video.h"

#include <gtest/gtest.h>

#include "racing/cp932.h"
#include "support/fake_jv_link.h"
#include "support/records.h"

namespace torvane {
namespace {

using test::FakeJvLink;

// The fake JV-Link with scripted video answers: the check and play results are set here, every
// call is logged in the fake's call list.
class VideoLink final : public JvLink {
 public:
  // The fake logs every call as text, such as "JVMVCheck 202606060511", and the tests compare that
  // log to an expected call list. The methods below pass everything else straight to it, so only
  // the two video calls are scripted here.
  FakeJvLink fake;
  // Defaults to kNoVideo, so a test that never sets check_result takes the no-video path and plays
  // nothing.
  int check_result = jv::kNoVideo;
  int play_result = jv::kOk;

  int JVInit(std::string_view sid) override { return fake.JVInit(sid); }
  int JVSetUIProperties() override { return fake.JVSetUIProperties(); }
  int JVOpen(std::string_view spec, std::string_view from, int option, int& reads, int& downloads,
             std::string& stamp) override {
    return fake.JVOpen(spec, from, option, reads, downloads, stamp);
  }
  int JVStatus() override { return fake.JVStatus(); }
  int JVRead(std::string& buffer, int& size, std::string& name) override {
    return fake.JVRead(buffer, size, name);
  }
  int JVRTOpen(std::string_view spec, std::string_view key) override {
    return fake.JVRTOpen(spec, key);
  }
  void JVCancel() override { fake.JVCancel(); }
  int JVClose() override { return fake.JVClose(); }
  // The fake is called only so that the call is logged; its own return value is dropped and
  // check_result is returned instead, so each case chooses the check outcome directly.
  int JVMVCheck(std::string_view key) override {
    fake.JVMVCheck(key);
    return check_result;
  }
  // Same pattern as JVMVCheck: the call is logged through the fake and play_result is returned.
  int JVMVPlay(std::string_view key) override {
    fake.JVMVPlay(key);
    return play_result;
  }
};

// The video key is the race key's first ten characters followed by its last two. For example,
// "1999123109999912" gives "1999123109" + "12" = "199912310912". The nines in the meeting and day
// positions never leak into the result.
TEST(RaceVideoKeyTest, YearMonthDayTrackAndRaceWithoutMeetingAndDayNumbers) {
  struct Case {
    std::string race_key;
    std::string video_key;
  };
  const Case cases[] = {
      {"2026060605030411", "202606060511"},  // meeting 03, day 04 left out
      {"2015060710020801", "201506071001"},
      {"1999123109999912", "199912310912"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.race_key);
    // The key is read back out of a built race card rather than from the raw string, so this also
    // checks the card field positions that RaceVideoKey reads.
    const std::string card = test::RaRecord(c.race_key, 8);
    EXPECT_EQ(RaceVideoKey(card), c.video_key);
  }
}

class RaceVideoTest : public ::testing::Test {
 protected:
  // Only slots 0 and 4 are filled, with races 01 and 11 of the same day. The tests below expect
  // keys ending "01" for slot 0 and "11" for slot 4.
  void SetUp() override {
    day_->RawRA[0].Assign(test::RaRecord("2026060605030401", 16));
    day_->RawRA[4].Assign(test::RaRecord("2026060605030411", 16));
  }
  std::unique_ptr<DayData> day_ = NewDayData();
  VideoLink link_;
};

// A null day returns kNoDay before the slot is looked at. Slots -1 and kSlotCount, one on each
// side of the valid range, return kNoRace with an empty key. The empty call log shows that neither
// path reaches the link.
TEST_F(RaceVideoTest, NothingSelectedReportsAndCallsNothing) {
  RaceVideoResult no_day = PlayRaceVideo(link_, nullptr, 4);
  EXPECT_EQ(no_day.outcome, RaceVideoOutcome::kNoDay);
  EXPECT_EQ(no_day.message, CP932("開催日が選択されていません。"));

  for (int slot : {-1, kSlotCount}) {
    RaceVideoResult no_race = PlayRaceVideo(link_, day_.get(), slot);
    EXPECT_EQ(no_race.outcome, RaceVideoOutcome::kNoRace);
    EXPECT_EQ(no_race.message, CP932("レースが選択されていません。"));
    EXPECT_TRUE(no_race.key.empty());
  }
  EXPECT_TRUE(link_.fake.calls.empty());
}

// Only kVideoExists leads to a play. kNoVideo gives a message without playing. Every other value,
// including the unnamed positive 2, gives kCheckFailed with an empty message. So an unknown result
// is treated as a failure, not as "exists".
TEST_F(RaceVideoTest, CheckResultDecidesMessageOrPlay) {
  struct Case {
    int check;
    RaceVideoOutcome outcome;
    const char* message;  // UTF-8
    bool plays;
  };
  const Case cases[] = {
      {jv::kNoVideo, RaceVideoOutcome::kNoVideo, "このレースの映像はありません。", false},
      {jv::kVideoExists, RaceVideoOutcome::kPlayed, "", true},
      // Errors of the check are not reported.
      {jv::kNoData, RaceVideoOutcome::kCheckFailed, "", false},
      {jv::kServerNotFound, RaceVideoOutcome::kCheckFailed, "", false},
      {jv::kNotInitialised, RaceVideoOutcome::kCheckFailed, "", false},
      {2, RaceVideoOutcome::kCheckFailed, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    // link_ is shared across iterations, so its log is cleared and its check result reset before
    // each case.
    link_.fake.calls.clear();
    link_.check_result = c.check;
    RaceVideoResult r = PlayRaceVideo(link_, day_.get(), 4);
    EXPECT_EQ(r.outcome, c.outcome);
    // Messages come back in CP932, so the UTF-8 expectation is converted first; an empty
    // expectation stays empty.
    EXPECT_EQ(r.message, Utf8ToCp932Lossy(c.message));
    // The key and the raw check result are filled in for every check outcome, not only when the
    // video plays.
    EXPECT_EQ(r.key, "202606060511");
    EXPECT_EQ(r.check_result, c.check);
    std::vector<std::string> calls = {"JVMVCheck 202606060511"};
    if (c.plays) calls.push_back("JVMVPlay 202606060511");
    EXPECT_EQ(link_.fake.calls, calls);
  }
}

// Even kMaintenance from JVMVPlay still yields kPlayed with no message. The play result is only
// copied into r.play_result for the caller.
TEST_F(RaceVideoTest, PlayResultIsNotExamined) {
  link_.check_result = jv::kVideoExists;
  link_.play_result = jv::kMaintenance;
  RaceVideoResult r = PlayRaceVideo(link_, day_.get(), 0);
  EXPECT_EQ(r.outcome, RaceVideoOutcome::kPlayed);
  EXPECT_EQ(r.play_result, jv::kMaintenance);
  EXPECT_TRUE(r.message.empty());
  EXPECT_EQ(link_.fake.calls,
            (std::vector<std::string>{"JVMVCheck 202606060501", "JVMVPlay 202606060501"}));
}

}  // namespace
}  // namespace torvane
