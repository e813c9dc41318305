// Which JV-Link the program talks to, and the connection that holds it.
//
// Three JV-Links can serve the program: the emulated service of a service folder
// (EmulatedJvLink), the JV-Link control of this PC (ComJvLink, Windows only) and the JV-Link of a
// torvane-bridge reached over TCP (RemoteJvLink). The choice is written as text: "" or "auto"
// (the automatic choice), "emulated", "com" or "tcp://HOST:PORT". It comes from the --jvlink option
// of the window and the command line, else from the setting [JVLink] Connection, else it is
// automatic. A bridge's token comes from the first line of a token file: --token-file with the
// option, [JVLink] TokenFile with the setting (--token-file also overrides the setting's file).
//
// The automatic choice is the emulated service when a service folder is given (--service or
// $TORVANE_SERVICE_DIR) or the application folder has one (AppDir/service); else the control when
// it is registered on this PC; else the emulated service over AppDir/service.
//
// JvLinkConnection makes the chosen JV-Link and owns it. The program reads the emulated
// service's clock (which its settings may make virtual once JVInit has read them) and the host
// clock with the bridge and the control, which run clocks of their own.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "acquire/emulated_jv_link.h"
#include "acquire/jv_link.h"
#include "acquire/remote_jv_link.h"
#include "shell/clock.h"
#include "shell/settings_keys.h"
#include "shell/virtual_clock.h"

namespace torvane {

// The environment variable naming the service folder when --service is not given.
inline constexpr std::string_view kServiceDirEnvironmentVariable = "TORVANE_SERVICE_DIR";

enum class JvLinkKind { kAutomatic, kEmulated, kControl, kBridge };

struct JvLinkChoice {
  JvLinkKind kind = JvLinkKind::kAutomatic;
  BridgeAddress bridge;              // kBridge: where the bridge listens
  std::filesystem::path token_file;  // kBridge: the token's file; empty: the bridge needs none
};

// "" or "auto", "emulated", "com" (the words in any letter case), "tcp://HOST:PORT"; nullopt
// for anything else. The token file is not part of the text.
std::optional<JvLinkChoice> ParseJvLinkChoice(std::string_view text);
// The text of a choice as ParseJvLinkChoice reads it ("" for the automatic choice).
std::string JvLinkChoiceText(const JvLinkChoice& choice);

// Where the choice comes from, in order of precedence.
struct JvLinkChoiceSources {
  std::optional<JvLinkChoice> option;   // the command line's (--jvlink; --service is "emulated")
  std::optional<JvLinkChoice> setting;  // the settings file's
  bool service_folder_given = false;    // --service or $TORVANE_SERVICE_DIR
  bool app_dir_has_service = false;     // AppDir/service exists
  bool control_registered = false;      // JvLinkControlRegistered()
};
// Fills the automatic choice's part of sources: whether a service folder was given (`given`, from
// GivenServiceFolder), whether AppDir/service exists, and, only when neither, whether the control
// is registered (a registry lookup on Windows).
void NoteServiceFolders(JvLinkChoiceSources& sources, const std::filesystem::path& given,
                        const std::filesystem::path& app_dir);
// The choice that applies: the option's, else the setting's, else the automatic one (an
// "auto" option or setting passes on to the next); never kAutomatic.
JvLinkChoice ResolveJvLinkChoice(const JvLinkChoiceSources& sources);

// Whether the JV-Link control is registered on this PC (its ProgID resolves); false off Windows.
bool JvLinkControlRegistered();

// The service folder given to the program: `option` (--service), else $TORVANE_SERVICE_DIR;
// empty when neither is.
std::filesystem::path GivenServiceFolder(const std::filesystem::path& option);
// The emulated service's folder: the given one, else AppDir/service.
std::filesystem::path EmulatedServiceFolder(const std::filesystem::path& given,
                                            const std::filesystem::path& app_dir);

// The setting read as a choice with its token file; nullopt when [JVLink] Connection is
// malformed (MalformedConnectionSettingMessage tells the user).
std::optional<JvLinkChoice> ReadJvLinkSetting(const SettingsFile& settings);
// Writes [JVLink] Connection and, for a bridge, [JVLink] TokenFile (the token file of another
// choice is left as it was). false with the reason (UTF-8) when the settings file refused.
bool WriteJvLinkSetting(SettingsFile& settings, const JvLinkChoice& choice,
                        std::string* error = nullptr);
// CP932 messages naming the setting: a malformed [JVLink] Connection (value: as read), an
// unreadable [JVLink] TokenFile.
std::string MalformedConnectionSettingMessage(std::string_view value);
std::string UnreadableTokenFileSettingMessage(const std::filesystem::path& file);

// The first line of a token file's text without surrounding blanks (spaces, tabs); may be empty.
std::string TokenLine(std::string_view text);
// The token of a token file: its first line without surrounding blanks; nullopt when the file
// cannot be read or the line is empty.
std::optional<std::string> ReadTokenFile(const std::filesystem::path& file);

class JvLinkConnection {
 public:
  // Why the chosen JV-Link could not be made.
  enum class Problem {
    kNone,
    kTokenFileUnreadable,  // the bridge's token file cannot be read or has no token
    kControlNotOnThisSystem,  // the control was chosen off Windows
    kControlUnavailable,   // the control could not be created (last_error() says why)
  };

  // Makes the JV-Link of `choice` (resolved: not kAutomatic). service_folder: the emulated
  // service's folder; host_clock: the program's own clock (--clock/--speed or the system clock),
  // which must outlive the connection. Nothing is called on the JV-Link yet.
  JvLinkConnection(JvLinkChoice choice, std::filesystem::path service_folder, Clock& host_clock);
  ~JvLinkConnection();
  JvLinkConnection(const JvLinkConnection&) = delete;
  JvLinkConnection& operator=(const JvLinkConnection&) = delete;

  // kNone when the JV-Link was made; otherwise link() must not be used.
  Problem problem() const { return problem_; }
  const JvLinkChoice& choice() const { return choice_; }
  const std::filesystem::path& service_folder() const { return service_folder_; }

  JvLink& link() { return *link_; }
  // The clock the program reads: the emulated service's (its settings' virtual clock once JVInit
  // has read them, else the host clock); the host clock with the bridge and the control.
  const Clock& clock() const;
  // That clock as a virtual clock that can be moved on; null when it is the system clock.
  VirtualClock* virtual_clock();
  // The emulated service; null with the bridge and the control.
  EmulatedJvLink* emulated() { return emulated_.get(); }
  // What went wrong last with the bridge (ASCII) or the control (UTF-8); empty when nothing did
  // or with the emulated service. Never holds the token.
  std::string last_error() const;

 private:
  JvLinkChoice choice_;
  std::filesystem::path service_folder_;
  Clock& host_clock_;
  Problem problem_ = Problem::kNone;
  std::unique_ptr<EmulatedJvLink> emulated_;
  std::unique_ptr<RemoteJvLink> remote_;
  std::unique_ptr<JvLink> control_;  // ComJvLink (Windows)
  JvLink* link_ = nullptr;
};

}  // namespace torvane
