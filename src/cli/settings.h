// The resolved settings: the only form in which the rest of the system sees
// the command line and the configuration file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "finder/discover.h"
#include "framework/framework_settings.h"
#include "reporter/finding.h"

namespace vrn {

namespace fs = std::filesystem;

inline constexpr const char* kVersion = "0.3.1";

struct RustDiagnosticsInput {
  std::string text;                 // the compiler's JSON messages, bytes unchecked
  std::optional<fs::path> base_dir; // absent when read from standard input
};

struct Settings {
  // Scan part, read by the analysis.
  std::optional<uint64_t> max_size;
  std::optional<size_t> workers;
  std::vector<fs::path> paths;  // as typed, possibly none
  std::vector<Category> categories{kDefaultCategories.begin(), kDefaultCategories.end()};
  std::vector<std::string> entry;
  FrameworkSettings frameworks;
  std::vector<std::string> ignore;
  std::vector<std::string> formats;  // empty: all formats
  std::optional<RustDiagnosticsInput> rust_diagnostics;
  FormatMap formats_exts;
  uint32_t min_lines = 0;
  bool include_tests = false;
  bool include_entry_exports = false;
  bool no_gitignore = false;
  bool follow_symlinks = false;
  uint8_t min_confidence = 60;

  // Report part, read by the run control.
  std::optional<double> threshold;
  std::vector<std::string> reporters{"console"};
  fs::path output_dir = "report";
  std::string version = kVersion;
  std::optional<int32_t> exit_code;
  bool no_colors = false;
  bool silent = false;
};

struct ConfigIssue {
  bool is_error = false;
  std::string message;  // without the "Warning: " / "Error: " prefix
};

}  // namespace vrn
