// Turns the command line, the configuration file section and the defaults
// into Settings, collecting every problem as a ConfigIssue.
#pragma once

#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/settings.h"

namespace vrn {

struct ResolvedSettings {
  Settings settings;
  std::vector<ConfigIssue> issues;  // in the order they arose
};

ResolvedSettings resolve_settings(const Cli& cli);

}  // namespace vrn
