// `jvlink-settings`: the button of the JVデータ取得 window that opens JV-Link's settings dialog,
// for a PC (or a bridge) that has no window of this program.
#include <memory>

#include "acquire/jv_link.h"
#include "acquire/jv_result_text.h"
#include "cli/acquisition_commands.h"
#include "cli/acquisition_support.h"
#include "cli/command_support.h"
#include "racing/cp932.h"

namespace torvane::cli {

void RegisterJvLinkSettingsCommand(CLI::App& app) {
  auto options = std::make_shared<AcquisitionOptions>();
  CLI::App* command = app.add_subcommand(
      "jvlink-settings",
      "open JV-Link's settings dialog (service key); through a bridge on the bridge's screen");
  AddAcquisitionOptions(*command, *options);
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      ServiceConnection service(app, *options, AppDirOf(app));
      const int rc = service.link().JVSetUIProperties();
      if (rc != jv::kOk)
        throw CliError{std::string(CP932("JVSetUIPropertiesエラー：")) +
                       JvResultText("JVSetUIProperties", rc)};
    });
  });
}

}  // namespace torvane::cli
