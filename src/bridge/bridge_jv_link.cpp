/*
 * Builds the clock and the JvLink a bridge worker drives from its settings: the emulated service
 * of the given folder on that clock, or, on Windows with no folder, the COM control.
 */
#include "bridge/bridge_jv_link.h"

#include "acquire/emulated_jv_link.h"
#include "shell/virtual_clock.h"

#ifdef _WIN32
#include "acquire/com_jv_link.h"
#endif

namespace torvane::bridge {

BridgeJvLink MakeBridgeJvLink(const JvLinkSettings& settings, std::string& error) {
  BridgeJvLink made;
  // A start time in the settings gives a virtual clock that runs at settings.speed; without one,
  // the system clock.
  if (settings.clock)
    made.clock = std::make_unique<VirtualClock>(*settings.clock, settings.speed);
  else
    made.clock = std::make_unique<SystemClock>();
  if (settings.service.empty()) {
#ifdef _WIN32
    auto control = std::make_unique<ComJvLink>();
    if (!control->ready()) {
      error = control->last_error();
      return made;
    }
    made.link = std::move(control);
#else
    error = "no service folder (--service or $TORVANE_SERVICE_DIR)";
#endif
    return made;
  }
  // The clock is made first and declared first in BridgeJvLink, so it is destroyed after the link
  // it is handed to.
  made.link = std::make_unique<EmulatedJvLink>(settings.service, *made.clock);
  return made;
}

}  // namespace torvane::bridge
