/*
 * Turns the connection text, the settings, the folders and the registry into one resolved
 * JvLinkChoice, then builds the JV-Link that choice names. ParseJvLinkChoice and JvLinkChoiceText
 * convert between text and choice. NoteServiceFolders records the facts that ResolveJvLinkChoice
 * needs for the automatic choice. ReadJvLinkSetting and WriteJvLinkSetting carry a choice and its
 * token file through the settings file. JvLinkConnection's constructor makes the emulated service,
 * the control or the remote link, records a Problem when it cannot, and points link_ into
 * whichever owned object it made.
 */
#include "acquire/jv_link_connection.h"

#include <cstdlib>

#ifdef _WIN32
#include <objbase.h>
#include <windows.h>

#include "acquire/com_jv_link.h"
#endif

#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "shell/cp932_text.h"

namespace torvane {

std::optional<JvLinkChoice> ParseJvLinkChoice(std::string_view text) {
  JvLinkChoice choice;
  // An empty or "auto" text gives the default choice, kAutomatic.
  if (text.empty() || EqualsIgnoreAsciiCase(text, "auto")) return choice;
  if (EqualsIgnoreAsciiCase(text, "emulated")) {
    choice.kind = JvLinkKind::kEmulated;
    return choice;
  }
  if (EqualsIgnoreAsciiCase(text, "com")) {
    choice.kind = JvLinkKind::kControl;
    return choice;
  }
  // Any other text must parse as a bridge address; if it does not, the whole text is rejected.
  std::optional<BridgeAddress> address = ParseBridgeUrl(text);
  if (!address) return std::nullopt;
  choice.kind = JvLinkKind::kBridge;
  choice.bridge = std::move(*address);
  return choice;
}

std::string JvLinkChoiceText(const JvLinkChoice& choice) {
  switch (choice.kind) {
    case JvLinkKind::kAutomatic: return "";
    case JvLinkKind::kEmulated: return "emulated";
    case JvLinkKind::kControl: return "com";
    case JvLinkKind::kBridge: break;
  }
  const bool ipv6 = choice.bridge.host.find(':') != std::string::npos;
  return "tcp://" + (ipv6 ? "[" + choice.bridge.host + "]" : choice.bridge.host) + ":" +
         choice.bridge.port;
}

void NoteServiceFolders(JvLinkChoiceSources& sources, const std::filesystem::path& given,
                        const std::filesystem::path& app_dir) {
  sources.service_folder_given = !given.empty();
  std::error_code error;
  // The error_code overload keeps a failing check from throwing; an error counts as no service
  // folder.
  sources.app_dir_has_service = std::filesystem::exists(app_dir / "service", error);
  // The registry lookup runs only when its answer can matter. With a service folder present, the
  // automatic choice is emulated whatever the registry says.
  if (!sources.service_folder_given && !sources.app_dir_has_service)
    sources.control_registered = JvLinkControlRegistered();
}

JvLinkChoice ResolveJvLinkChoice(const JvLinkChoiceSources& sources) {
  // An option of "auto" does not stop here. However, because any option at all blocks the setting
  // on the next line, "--jvlink auto" also sets aside a setting of "com" and lands on the
  // automatic choice.
  if (sources.option && sources.option->kind != JvLinkKind::kAutomatic) return *sources.option;
  if (!sources.option && sources.setting && sources.setting->kind != JvLinkKind::kAutomatic)
    return *sources.setting;
  JvLinkChoice automatic;
  // Control only when no folder is given, AppDir/service is absent and the control is registered;
  // every other combination is emulated.
  automatic.kind = !sources.service_folder_given && !sources.app_dir_has_service &&
                           sources.control_registered
                       ? JvLinkKind::kControl
                       : JvLinkKind::kEmulated;
  return automatic;
}

bool JvLinkControlRegistered() {
#ifdef _WIN32
  // The ProgID is looked up in the registry; COM is entered for the lookup when this thread has
  // not entered it yet.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CLSID clsid;
  const bool registered =
      SUCCEEDED(CLSIDFromProgID(std::wstring(kJvLinkProgId).c_str(), &clsid));
  // SUCCEEDED also covers S_FALSE, which CoInitializeEx returns when this thread had already
  // entered COM in the same model, and that still needs a matching CoUninitialize. A failed entry,
  // such as one in a different apartment model, is left unbalanced on purpose.
  if (SUCCEEDED(init)) CoUninitialize();
  return registered;
#else
  return false;
#endif
}

std::filesystem::path GivenServiceFolder(const std::filesystem::path& option) {
  if (!option.empty()) return option;
  const std::string variable(kServiceDirEnvironmentVariable);
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv(variable.c_str()); env != nullptr && *env != '\0')
    return PathFromUtf8(env);
  return {};
}

std::filesystem::path EmulatedServiceFolder(const std::filesystem::path& given,
                                            const std::filesystem::path& app_dir) {
  return given.empty() ? app_dir / "service" : given;
}

std::optional<JvLinkChoice> ReadJvLinkSetting(const SettingsFile& settings) {
  std::optional<JvLinkChoice> choice = ParseJvLinkChoice(Read(settings, kJvLinkConnection));
  if (!choice) return std::nullopt;
  if (choice->kind == JvLinkKind::kBridge) {
    const std::string token_file = Read(settings, kJvLinkTokenFile);
    // The setting holds CP932 bytes, so they are converted to UTF-8 before becoming a path.
    // TokenFile is looked at only for a bridge choice.
    if (!token_file.empty()) choice->token_file = PathFromUtf8(Cp932ToUtf8Lossy(token_file));
  }
  return choice;
}

bool WriteJvLinkSetting(SettingsFile& settings, const JvLinkChoice& choice, std::string* error) {
  if (choice.kind == JvLinkKind::kBridge) {
    // The token file is written before Connection, so a name that CP932 cannot hold fails before
    // Connection is changed.
    std::optional<std::string> token_file = Utf8ToCp932(Utf8Path(choice.token_file));
    if (!token_file) {
      if (error) *error = "the token file's name cannot be written in CP932";
      return false;
    }
    if (!Write(settings, kJvLinkTokenFile, *token_file, error)) return false;
  }
  return Write(settings, kJvLinkConnection, JvLinkChoiceText(choice), error);
}

std::string MalformedConnectionSettingMessage(std::string_view value) {
  return std::string(CP932("設定ファイル torvane.ini の [JVLink] Connection が正しくありません"
                           "（auto、emulated、com、tcp://ホスト:ポート のいずれか）: ")) +
         std::string(value);
}

std::string UnreadableTokenFileSettingMessage(const std::filesystem::path& file) {
  return std::string(CP932("設定ファイル torvane.ini の [JVLink] TokenFile を読めません: ")) +
         Utf8ToCp932Lossy(Utf8Path(file));
}

std::string TokenLine(std::string_view text) {
  // Only the text before the first CR or LF counts. "  abc \r\nxyz" gives "abc": first is 2, the
  // last non-blank is 4, and the length is 4 - 2 + 1 = 3.
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(line.substr(first, line.find_last_not_of(" \t") - first + 1));
}

std::optional<std::string> ReadTokenFile(const std::filesystem::path& file) {
  std::optional<std::string> text = ReadFileBytes(file);
  if (!text) return std::nullopt;
  std::string line = TokenLine(*text);
  // An empty or all-blank first line fails even when later lines hold text.
  if (line.empty()) return std::nullopt;
  return line;
}

JvLinkConnection::JvLinkConnection(JvLinkChoice choice, std::filesystem::path service_folder,
                                   Clock& host_clock)
    : choice_(std::move(choice)), service_folder_(std::move(service_folder)),
      host_clock_(host_clock) {
  // kAutomatic is built as emulated and choice_ is rewritten to match, so choice() reports
  // kEmulated rather than kAutomatic.
  switch (choice_.kind) {
    case JvLinkKind::kAutomatic:
    case JvLinkKind::kEmulated:
      choice_.kind = JvLinkKind::kEmulated;
      emulated_ = std::make_unique<EmulatedJvLink>(service_folder_, host_clock_);
      link_ = emulated_.get();
      break;
    case JvLinkKind::kControl: {
#ifdef _WIN32
      // The raw pointer is taken before ownership moves into control_; moving the unique_ptr does
      // not move the object, so link_ stays valid. When the control is not ready, problem_ is set
      // but link_ still points at it.
      auto control = std::make_unique<ComJvLink>();
      if (!control->ready()) problem_ = Problem::kControlUnavailable;
      link_ = control.get();
      control_ = std::move(control);
#else
      problem_ = Problem::kControlNotOnThisSystem;
#endif
      break;
    }
    case JvLinkKind::kBridge: {
      RemoteJvLinkOptions remote;
      remote.address = choice_.bridge;
      if (!choice_.token_file.empty()) {
        std::optional<std::string> token = ReadTokenFile(choice_.token_file);
        if (!token) {
          // No RemoteJvLink is made and link_ stays null, as it also does for
          // kControlNotOnThisSystem; that is why link() must not be used unless problem() is
          // kNone.
          problem_ = Problem::kTokenFileUnreadable;
          break;
        }
        remote.token = std::move(*token);
      }
      remote_ = std::make_unique<RemoteJvLink>(std::move(remote));
      link_ = remote_.get();
      break;
    }
  }
}

JvLinkConnection::~JvLinkConnection() = default;

const Clock& JvLinkConnection::clock() const {
  return emulated_ ? emulated_->ServiceClock() : host_clock_;
}

VirtualClock* JvLinkConnection::virtual_clock() {
  // A virtual clock from the emulated service's settings comes first. Otherwise the host clock is
  // returned only if it is itself a VirtualClock; dynamic_cast yields null for any other clock.
  if (emulated_)
    if (VirtualClock* settings_clock = emulated_->SettingsClock()) return settings_clock;
  return dynamic_cast<VirtualClock*>(&host_clock_);
}

std::string JvLinkConnection::last_error() const {
  if (remote_) return remote_->last_error();
#ifdef _WIN32
  // control_ is held as a JvLink, so it is cast back to ComJvLink, the only type the constructor
  // stores there, to reach last_error.
  if (control_) return static_cast<const ComJvLink&>(*control_).last_error();
#endif
  return {};
}

}  // namespace torvane
