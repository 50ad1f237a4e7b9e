// The built-in framework table, "frameworks.yaml", built into the program.
#pragma once

#include <string_view>
#include <vector>

#include "framework/framework.h"

namespace vrn {

// The table's text.
extern const std::string_view BUILTIN_FRAMEWORKS;

// The table's definitions in table order, read and checked on first use
// and kept for the rest of the process. A table that does not read is a
// fatal internal error.
const std::vector<Framework>& builtin_frameworks();

}  // namespace vrn
