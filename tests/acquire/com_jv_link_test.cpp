// The JV-Link adapter over COM, against the test server registered under the control's ProgID
// (tests/com): every operation of a stored-data cycle, the real-time opens and the video check
// give exactly what the emulated service gives directly, through JVGets and through the JVRead
// path of a control without JVGets; injected error codes come through unchanged; an unregistered
// control fails every operation with an internal error and says why. Windows only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "acquire/com_jv_link.h"
#include "acquire/emulated_jv_link.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "shell/clock.h"
#include "support/fake_jvlink_registration.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Everything one link answers to the same calls, as text to compare.
std::string Transcript(JvLink& link, const std::string& saturday_race) {
  // Every call's name and results go on one line of a single text, so two links can be compared
  // whole with one EXPECT_EQ, and a failure prints exactly where they part.
  std::string out;
  auto note = [&out](const std::string& line) { out += line + "\n"; };
  note("JVInit " + std::to_string(link.JVInit(jv::kSoftwareId)));
  // Both outputs are set to -9 before the call, so an output the link never writes still shows in
  // the transcript as -9.
  int reads = -9, downloads = -9;
  std::string stamp;
  const int open = link.JVOpen("RACE", "20260601000000", 1, reads, downloads, stamp);
  note("JVOpen " + std::to_string(open) + " " + std::to_string(reads) + " " +
       std::to_string(downloads) + " " + stamp);
  if (open == jv::kOk) {
    // Polls until the status is negative or has reached the download count that JVOpen reported;
    // the guard bounds the loop so a status that never gets there cannot hang the test.
    for (int guard = 0; guard < 10000; ++guard) {
      const int status = link.JVStatus();
      note("JVStatus " + std::to_string(status));
      if (status < 0 || status >= downloads) break;
    }
    for (int guard = 0; guard < 1000000; ++guard) {
      std::string buffer, file;
      int size = jv::kReadBufferSize;
      const int rc = link.JVRead(buffer, size, file);
      // The size is written only for a positive return code, so a size left over after an end or
      // error code cannot make two links differ.
      note("JVRead " + std::to_string(rc) + " " + std::to_string(rc > 0 ? size : 0) + " " + file +
           " " + buffer);
      // Stops at the end code or at any code below kReadDownloading; every other code, including
      // the file-switch one, keeps the loop reading.
      if (rc == jv::kReadEnd || rc < jv::kReadDownloading) break;
    }
  }
  note("JVClose " + std::to_string(link.JVClose()));
  // Three real-time opens: a race key for 0B30, a day key for 0B12, and a malformed key, so the
  // transcript also records the error path of JVRTOpen.
  for (const auto& [spec, key] : {std::pair<std::string, std::string>{"0B30", saturday_race},
                                  {"0B12", "20260606"}, {"0B30", "bad key"}}) {
    const int rc = link.JVRTOpen(spec, key);
    note("JVRTOpen " + spec + " " + std::to_string(rc));
    // Reads only after a successful open, but the close below runs after every open, so the
    // transcript also records what JVClose returns after a failed open.
    for (int guard = 0; rc == jv::kOk && guard < 100000; ++guard) {
      std::string buffer, file;
      int size = jv::kReadBufferSize;
      const int r = link.JVRead(buffer, size, file);
      note("JVRead " + std::to_string(r) + " " + buffer);
      if (r <= jv::kReadEnd) break;
    }
    note("JVClose " + std::to_string(link.JVClose()));
  }
  // JVMVCheck is given only the first 12 of the 16 characters of the race key.
  note("JVMVCheck " + std::to_string(link.JVMVCheck(saturday_race.substr(0, 12))));
  note("JVSetUIProperties " + std::to_string(link.JVSetUIProperties()));
  return out;
}

class ComJvLinkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test::RegisterFakeJvLink()); }

  void SetUp() override {
    sim::SimOptions options;
    options.from = sys_days{year{2026} / June / 6};
    options.to = options.from;
    std::string error;
    ASSERT_TRUE(sim::GenerateService(options, service_, &error)) << error;
    // Saturday afternoon on a clock that hardly moves, so both links see the same moment.
    ASSERT_TRUE(WriteFileAtomic(service_ / "service.ini",
                                "[Clock]\r\nStart=20260606160000\r\nSpeed=0.001\r\n"));
    // Takes the first line of the real-time schedule that begins with the generated day; its first
    // 16 characters are the race key that the transcript uses.
    const std::optional<std::vector<std::string>> schedule =
        ReadLines(service_ / "realtime" / "schedule.txt");
    ASSERT_TRUE(schedule);
    for (const std::string& line : *schedule)
      if (line.rfind("20260606", 0) == 0) {
        race_ = line.substr(0, 16);
        break;
      }
    ASSERT_EQ(race_.size(), 16u);
    // ComJvLink is built without a service path, so this variable is how the same service folder
    // reaches the control as the one the direct link is given.
    SetEnvironment("TORVANE_SERVICE_DIR", service_.string());
  }
  // Resets the switch that the first test turns on, so the next test again gets a control with
  // JVGets.
  void TearDown() override { SetEnvironment("TORVANE_FAKE_JVLINK_NO_JVGETS", ""); }

  static void SetEnvironment(const char* name, const std::string& value) {
    _putenv_s(name, value.c_str());
  }

  test::TempDir dir_;
  // Declared after dir_ so it is initialised from an existing temporary folder; reordering these
  // members would read dir_ before it is built.
  fs::path service_ = dir_.path() / "service";
  std::string race_;
};

TEST_F(ComJvLinkTest, AnswersAsTheServiceItPassesOn) {
  SystemClock clock;
  EmulatedJvLink direct(service_, clock);
  const std::string expected = Transcript(direct, race_);
  // Makes sure the expected transcript holds a complete stored-data cycle that ended with code 0;
  // without it, two links failing the same way would still compare equal.
  ASSERT_NE(expected.find("JVRead 0 0"), std::string::npos) << expected;  // a complete cycle

  for (const bool without_jvgets : {false, true}) {
    SCOPED_TRACE(without_jvgets ? "JVRead" : "JVGets");
    // With the variable set to 1 the control offers no JVGets, so ComJvLink has to fall back to
    // JVRead; reads_bytes tells which path it took.
    SetEnvironment("TORVANE_FAKE_JVLINK_NO_JVGETS", without_jvgets ? "1" : "");
    ComJvLink com;
    ASSERT_TRUE(com.ready()) << com.last_error();
    EXPECT_EQ(com.reads_bytes(), !without_jvgets);
    EXPECT_EQ(Transcript(com, race_), expected);
    EXPECT_EQ(com.last_error(), "");
  }
}

TEST_F(ComJvLinkTest, ErrorCodesComeThroughUnchanged) {
  ASSERT_TRUE(WriteFileAtomic(service_ / "faults.txt",
                              "JVOpen -504\r\nJVRTOpen -411\r\nJVRead -403 3\r\n"));
  ComJvLink com;
  ASSERT_TRUE(com.ready()) << com.last_error();
  EXPECT_EQ(com.JVInit(jv::kSoftwareId), jv::kOk);
  int reads = 0, downloads = 0;
  std::string stamp;
  // The injected codes come back as they were injected: -504 as kMaintenance and -411 as
  // kServerNotFound.
  EXPECT_EQ(com.JVOpen("RACE", "20260601000000", 1, reads, downloads, stamp), jv::kMaintenance);
  EXPECT_EQ(com.JVRTOpen("0B30", race_), jv::kServerNotFound);
  EXPECT_EQ(com.JVClose(), jv::kOk);
}

TEST(ComJvLinkMissingTest, AnUnregisteredControlFailsEveryOperationAndSaysWhy) {
  // A ProgID that nothing registers, so the control cannot be created.
  ComJvLink com(L"Torvane.NoSuchControl");
  EXPECT_FALSE(com.ready());
  EXPECT_NE(com.last_error().find("not installed"), std::string::npos) << com.last_error();
  std::string buffer, file;
  int size = jv::kReadBufferSize;
  // Once creation has failed, each operation returns kInternalError instead of reaching a control.
  EXPECT_EQ(com.JVInit(jv::kSoftwareId), jv::kInternalError);
  EXPECT_EQ(com.JVRead(buffer, size, file), jv::kInternalError);
  EXPECT_EQ(com.JVClose(), jv::kInternalError);
}

}  // namespace
}  // namespace torvane

#endif  // _WIN32
