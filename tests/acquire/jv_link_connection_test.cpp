// The choice of JV-Link: its text, the precedence of the command line over the setting over the
// automatic choice, the setting read and written, and the connection made for each choice (a
// bridge nobody listens at, an unreadable token file, the control off Windows).
#include "acquire/jv_link_connection.h"

#include <gtest/gtest.h>

#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "shell/settings_keys.h"
#include "support/temp_dir.h"
#include "support/unused_port.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

TEST(JvLinkConnectionTest, ChoiceTexts) {
  struct Case {
    const char* text;
    std::optional<JvLinkKind> kind;  // nullopt: refused
    const char* host;
    const char* port;
    const char* written;  // JvLinkChoiceText of the result
  } cases[] = {
      {"", JvLinkKind::kAutomatic, "", "", ""},
      {"auto", JvLinkKind::kAutomatic, "", "", ""},
      {"AUTO", JvLinkKind::kAutomatic, "", "", ""},
      {"emulated", JvLinkKind::kEmulated, "", "", "emulated"},
      {"Emulated", JvLinkKind::kEmulated, "", "", "emulated"},
      {"com", JvLinkKind::kControl, "", "", "com"},
      {"COM", JvLinkKind::kControl, "", "", "com"},
      {"tcp://127.0.0.1:7370", JvLinkKind::kBridge, "127.0.0.1", "7370", "tcp://127.0.0.1:7370"},
      {"tcp://bridge-pc:1", JvLinkKind::kBridge, "bridge-pc", "1", "tcp://bridge-pc:1"},
      {"tcp://[::1]:65535", JvLinkKind::kBridge, "::1", "65535", "tcp://[::1]:65535"},
      {"tcp://host:0", std::nullopt, "", "", ""},
      {"tcp://host:65536", std::nullopt, "", "", ""},
      {"tcp://host", std::nullopt, "", "", ""},
      {"127.0.0.1:7370", std::nullopt, "", "", ""},
      {"udp://127.0.0.1:7370", std::nullopt, "", "", ""},
      {" com", std::nullopt, "", "", ""},
      {"emulator", std::nullopt, "", "", ""},
      {"automatic", std::nullopt, "", "", ""},
  };
  // ASSERT_EQ returns from the whole test, so the first wrongly accepted or refused text stops the
  // rows after it from being checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<JvLinkChoice> choice = ParseJvLinkChoice(c.text);
    ASSERT_EQ(choice.has_value(), c.kind.has_value());
    if (!choice) continue;
    EXPECT_EQ(choice->kind, *c.kind);
    EXPECT_EQ(choice->bridge.host, c.host);
    EXPECT_EQ(choice->bridge.port, c.port);
    // Writing the parsed choice back gives its normal form: "Emulated" comes back as "emulated",
    // and both "" and "AUTO" come back as the empty text.
    EXPECT_EQ(JvLinkChoiceText(*choice), c.written);
    // A parsed text never carries a token file; only the setting file supplies one.
    EXPECT_TRUE(choice->token_file.empty());
  }
}

// Rows trace the precedence. A non-automatic option wins over everything. A non-automatic setting
// comes next. An automatic option does not fall back to the setting. Automatic resolves to
// emulated when a service folder is given or found in AppDir, even with a registered control.
// Otherwise it resolves to control if one is registered, and to emulated if nothing is.
TEST(JvLinkConnectionTest, OptionThenSettingThenAutomatic) {
  const JvLinkChoice automatic{};
  const JvLinkChoice emulated{JvLinkKind::kEmulated, {}, {}};
  const JvLinkChoice control{JvLinkKind::kControl, {}, {}};
  // Aggregate order is kind, bridge {host, port}, then token file.
  const JvLinkChoice option_bridge{JvLinkKind::kBridge, {"option-host", "1"}, {}};
  const JvLinkChoice setting_bridge{JvLinkKind::kBridge, {"setting-host", "2"}, "token"};
  struct Case {
    const char* name;
    std::optional<JvLinkChoice> option, setting;
    bool service_given, app_dir_service, control_registered;
    JvLinkKind kind;
    const char* host;  // the bridge's, when kind is kBridge
  } cases[] = {
      {"option over setting", option_bridge, setting_bridge, false, false, false,
       JvLinkKind::kBridge, "option-host"},
      {"option over a service folder", control, std::nullopt, true, true, false,
       JvLinkKind::kControl, ""},
      {"--service over setting", emulated, setting_bridge, true, false, true, JvLinkKind::kEmulated,
       ""},
      {"setting", std::nullopt, setting_bridge, true, true, true, JvLinkKind::kBridge,
       "setting-host"},
      {"setting emulated over registered control", std::nullopt, emulated, false, false, true,
       JvLinkKind::kEmulated, ""},
      {"auto option skips the setting", automatic, setting_bridge, false, false, false,
       JvLinkKind::kEmulated, ""},
      {"auto option, control registered", automatic, setting_bridge, false, false, true,
       JvLinkKind::kControl, ""},
      {"auto setting", std::nullopt, automatic, false, false, true, JvLinkKind::kControl, ""},
      {"nothing: service folder given", std::nullopt, std::nullopt, true, false, true,
       JvLinkKind::kEmulated, ""},
      {"nothing: AppDir/service", std::nullopt, std::nullopt, false, true, true,
       JvLinkKind::kEmulated, ""},
      {"nothing: registered control", std::nullopt, std::nullopt, false, false, true,
       JvLinkKind::kControl, ""},
      {"nothing at all", std::nullopt, std::nullopt, false, false, false, JvLinkKind::kEmulated,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JvLinkChoiceSources sources;
    sources.option = c.option;
    sources.setting = c.setting;
    sources.service_folder_given = c.service_given;
    sources.app_dir_has_service = c.app_dir_service;
    sources.control_registered = c.control_registered;
    const JvLinkChoice choice = ResolveJvLinkChoice(sources);
    EXPECT_EQ(choice.kind, c.kind);
    // Only bridge results are checked for a host; for other kinds the row's host is empty and left
    // unchecked.
    if (c.kind == JvLinkKind::kBridge) {
      EXPECT_EQ(choice.bridge.host, c.host);
    }
  }
}

TEST(JvLinkConnectionTest, SettingReadAndWritten) {
  test::TempDir dir;
  SettingsFile settings(SettingsFilePath(dir.path()));
  // The dereference is safe only because a missing settings file reads as automatic rather than as
  // no value.
  ASSERT_EQ(ReadJvLinkSetting(settings)->kind, JvLinkKind::kAutomatic);  // no file: automatic

  // A non-ASCII file name checks that the token path survives the trip through the CP932 settings
  // file both ways.
  const fs::path token_file = dir.path() / PathFromUtf8("トークン.txt");
  JvLinkChoice bridge{JvLinkKind::kBridge, {"::1", "7370"}, token_file};
  ASSERT_TRUE(WriteJvLinkSetting(settings, bridge));
  std::optional<JvLinkChoice> read = ReadJvLinkSetting(settings);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->kind, JvLinkKind::kBridge);
  EXPECT_EQ(JvLinkChoiceText(*read), "tcp://[::1]:7370");
  EXPECT_EQ(read->token_file, token_file);
  // The raw stored value is the UTF-8 path converted to CP932.
  EXPECT_EQ(Read(settings, kJvLinkTokenFile), Utf8ToCp932Lossy(Utf8Path(token_file)));

  // Another choice keeps the token file for a later return to the bridge; it goes with a bridge only.
  ASSERT_TRUE(WriteJvLinkSetting(settings, JvLinkChoice{JvLinkKind::kControl, {}, {}}));
  EXPECT_EQ(ReadJvLinkSetting(settings)->kind, JvLinkKind::kControl);
  EXPECT_TRUE(ReadJvLinkSetting(settings)->token_file.empty());
  EXPECT_EQ(Read(settings, kJvLinkTokenFile), Utf8ToCp932Lossy(Utf8Path(token_file)));

  // A malformed value: no choice, and a message naming the setting and the value.
  ASSERT_TRUE(settings.WriteString("JVLink", "Connection", "tcp://nowhere"));
  // A malformed value gives no choice at all, unlike a missing file, which gives automatic.
  EXPECT_FALSE(ReadJvLinkSetting(settings));
  // The message is built in CP932, so it is converted before the UTF-8 searches below.
  const std::string message = Cp932ToUtf8Lossy(MalformedConnectionSettingMessage("tcp://nowhere"));
  EXPECT_NE(message.find("torvane.ini"), std::string::npos) << message;
  EXPECT_NE(message.find("[JVLink] Connection"), std::string::npos) << message;
  EXPECT_TRUE(message.ends_with(": tcp://nowhere")) << message;
}

TEST(JvLinkConnectionTest, TheConnectionOfEachChoice) {
  test::TempDir dir;
  VirtualClock host(JapanTime{2026, 6, 5, 20, 0, 0}, 0.0);
  const std::string token = "0123456789abcdef-connection-test-token";
  // The trailing newline must be tolerated; only the first line is the token, as the
  // blank-first-line case shows.
  ASSERT_TRUE(WriteFileAtomic(dir.path() / "token", token + "\n"));

  // A bridge nobody listens at: made without touching the network; JVInit fails with the
  // control's "server not reachable" and the reason, which never holds the token; the program
  // reads the host clock.
  std::optional<JvLinkChoice> bridge = ParseJvLinkChoice(test::UnusedBridgeUrl());
  ASSERT_TRUE(bridge);
  bridge->token_file = dir.path() / "token";
  JvLinkConnection remote(*bridge, dir.path() / "service", host);
  // Construction succeeds although nothing listens, so the bridge is first contacted at JVInit.
  ASSERT_EQ(remote.problem(), JvLinkConnection::Problem::kNone);
  // A bridge has no emulated service; the service folder passed here goes unused.
  EXPECT_EQ(remote.emulated(), nullptr);
  EXPECT_EQ(&remote.clock(), &host);
  EXPECT_EQ(remote.virtual_clock(), &host);
  // An unreachable bridge reports the control's own jv::kServerNotFound code, so callers handle it
  // like a local failure.
  EXPECT_EQ(remote.link().JVInit(jv::kSoftwareId), jv::kServerNotFound);
  EXPECT_FALSE(remote.last_error().empty());
  EXPECT_EQ(remote.last_error().find(token), std::string::npos);

  // A missing token file is caught at construction, before any network use; the service folder can
  // be empty for a bridge.
  bridge->token_file = dir.path() / "missing";
  EXPECT_EQ(JvLinkConnection(*bridge, {}, host).problem(),
            JvLinkConnection::Problem::kTokenFileUnreadable);
  // The first line holds only whitespace, which counts as unreadable even though a later line has
  // text.
  ASSERT_TRUE(WriteFileAtomic(dir.path() / "blank", " \t\r\nsecond line\r\n"));
  bridge->token_file = dir.path() / "blank";
  EXPECT_EQ(JvLinkConnection(*bridge, {}, host).problem(),
            JvLinkConnection::Problem::kTokenFileUnreadable);

  // The emulated service over its folder (missing here: -411 at the first open, as before).
  JvLinkConnection emulated(JvLinkChoice{JvLinkKind::kEmulated, {}, {}}, dir.path() / "service",
                            host);
  ASSERT_NE(emulated.emulated(), nullptr);
  EXPECT_EQ(emulated.emulated()->service_folder(), dir.path() / "service");
  // No error yet: the missing folder is only noticed at the first open.
  EXPECT_TRUE(emulated.last_error().empty());

#ifndef _WIN32
  // Off Windows no control is ever registered, and asking for one fails at construction with its
  // own problem code.
  EXPECT_FALSE(JvLinkControlRegistered());
  EXPECT_EQ(JvLinkConnection(JvLinkChoice{JvLinkKind::kControl, {}, {}}, {}, host).problem(),
            JvLinkConnection::Problem::kControlNotOnThisSystem);
#endif
}

}  // namespace
}  // namespace torvane
