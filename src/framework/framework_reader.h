// Framework definitions from text: YAML (the built-in table and most
// project files), JSON (project files named *.json) and a parsed JSON value
// (the inline definitions of the configuration section).
//
// All three map the same schema strictly: keys are exact, an unknown or
// repeated key and a missing required one stop the reading, and the first
// problem is the only one reported. The text readers say where it is
// ("frameworks[2].entry: invalid type: ... at line 9 column 12").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/framework.h"
#include "support/json.h"

namespace vrn {

std::optional<FrameworkFile> read_framework_file_yaml(std::string_view text, std::string* err);
std::optional<FrameworkFile> read_framework_file_json(std::string_view text, std::string* err);

// The value of the configuration key "frameworks": a list of definitions.
std::optional<std::vector<Framework>> read_frameworks_value(const Json& value, std::string* err);

}  // namespace vrn
