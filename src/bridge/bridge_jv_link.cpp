#include "bridge/bridge_jv_link.h"

#include "acquire/emulated_jv_link.h"
#include "shell/virtual_clock.h"

namespace torvane::bridge {

BridgeJvLink MakeBridgeJvLink(const JvLinkSettings& settings, std::string& error) {
  BridgeJvLink made;
  if (settings.clock)
    made.clock = std::make_unique<VirtualClock>(*settings.clock, settings.speed);
  else
    made.clock = std::make_unique<SystemClock>();
  // The Windows build returns the JV-Link control (ComJvLink) here.
  if (settings.service.empty()) {
    error = "no service folder (--service or $TORVANE_SERVICE_DIR)";
    return made;
  }
  made.link = std::make_unique<EmulatedJvLink>(settings.service, *made.clock);
  return made;
}

}  // namespace torvane::bridge
