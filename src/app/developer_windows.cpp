// Registration of this family of window commands (being built).
#include "app/window_commands.h"

namespace torvane::app {

void RegisterDeveloperCommands(CommandTable& /*commands*/, WindowServices& /*services*/) {}

}  // namespace torvane::app
