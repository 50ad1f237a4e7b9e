// The warnings that name the input a run could not read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pipeline/analysis.h"

namespace vrn {

// Past this many paths, the rest are counted in one line.
inline constexpr size_t kUnreadableShown = 20;

// One line per path, "Warning: cannot read {path}: {reason}" (or "cannot
// parse" for a project file its reader refused), in the given order; past
// kUnreadableShown paths, the first ones and then "Warning: cannot read or
// parse {n} more paths", which counts both kinds. Paths are not yet made
// visible.
std::vector<std::string> unreadable_warnings(const std::vector<UnreadablePath>& paths);

}  // namespace vrn
