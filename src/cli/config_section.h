// The dead-code section of the shared configuration file: finding the file,
// picking the section out of it and converting it to `Section`, with the
// exact texts of every failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/framework.h"
#include "support/json.h"
#include "support/value_text.h"

namespace vrn {

namespace fs = std::filesystem;

// Every field is absent unless the section sets it to something other than
// null. Paths are taken as written, relative to the working directory.
struct Section {
  std::optional<bool> enabled;  // accepted so that files holding it load; means nothing
  std::optional<std::vector<std::string>> categories;
  std::optional<uint8_t> min_confidence;
  std::optional<uint32_t> min_lines;
  std::optional<std::vector<std::string>> entry;
  std::optional<std::vector<std::string>> ignore;
  std::optional<bool> include_tests;
  std::optional<bool> include_entry_exports;
  std::optional<double> threshold;
  std::optional<std::vector<Framework>> frameworks;  // inline framework definitions, unchecked
  std::optional<std::string> frameworks_config;
  std::optional<std::vector<std::string>> framework;
  std::optional<bool> no_frameworks;
  std::optional<std::string> rust_diagnostics;
};

// The outcome of reading a configuration: a section, none, or a failure.
struct ConfigLoad {
  std::optional<Section> section;  // absent: no configuration
  std::string error;               // non-empty: the failure text
  bool failed() const { return !error.empty(); }
};

// The configuration of one named file.
ConfigLoad load_config_file(const fs::path& path);

// The configuration found in `dir`: the first of ".dormi.json",
// ".config/dormi.json" and ".config/.dormi.json" that is a regular file,
// else the "dormi" key of package.json.
ConfigLoad discover_config(const fs::path& dir);

// The section under "deadCode", else "dead-code", else "velko".
ConfigLoad find_section(const Json& value);

}  // namespace vrn
