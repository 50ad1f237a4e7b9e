// The outputs of --list-frameworks and --debug.
#pragma once

#include <string>

#include "cli/settings.h"

namespace vrn {

// One line per known framework definition; no line feed at the end.
std::string list_frameworks_text(const FrameworkSettings& frameworks);

// The resolved settings as pretty JSON, keys sorted.
std::string debug_json(const Settings& settings);

}  // namespace vrn
