// The JV-Link a bridge worker serves: the one place that decides which JvLink the bridge drives.
// With --service it is the emulated service of that folder on the bridge's clock; on Windows,
// without --service, the JV-Link control itself (ComJvLink).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "acquire/jv_link.h"
#include "shell/clock.h"

namespace torvane::bridge {

// What the bridge's own options say about the JV-Link; the client never chooses any of it.
struct JvLinkSettings {
  std::filesystem::path service;     // the emulated service's folder
  std::optional<JapanTime> clock;    // none: the system clock
  double speed = 1.0;
};

struct BridgeJvLink {
  std::unique_ptr<Clock> clock;  // outlives `link`, which may refer to it
  std::unique_ptr<JvLink> link;
};

// The JvLink of a worker, or an empty link with `error` set.
BridgeJvLink MakeBridgeJvLink(const JvLinkSettings& settings, std::string& error);

}  // namespace torvane::bridge
