// Turns the command line, the configuration file section and the defaults
// into Settings, collecting every problem as a ConfigIssue.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/settings.h"
#include "support/file.h"

namespace vrn {

// The most compiler output --rust-diagnostics reads: a generous bound that
// keeps a device that never ends (/dev/zero) from exhausting memory.
inline constexpr uint64_t kRustDiagnosticsLimit = uint64_t{1} << 30;

struct ResolvedSettings {
  Settings settings;
  std::vector<ConfigIssue> issues;  // in the order they arose
};

// What resolution reads from the process besides the command line.
struct SettingsEnvironment {
  std::optional<fs::path> current_dir;  // absent when it cannot be determined
  std::string current_dir_error;        // the operating system's text then
  bool no_color = false;                // NO_COLOR is set, to anything
  std::function<ReadResult(std::string*)> read_stdin;  // at most kRustDiagnosticsLimit bytes
};

SettingsEnvironment process_environment();

// Every step runs even after an error, so one run reports all problems.
ResolvedSettings resolve_settings(const Cli& cli);
ResolvedSettings resolve_settings(const Cli& cli, const SettingsEnvironment& env);

// A byte count from "500kb", "2 g", "1.5mb", "10"; nothing when invalid.
std::optional<uint64_t> parse_size(std::string_view text);

// "typescript:mts,cts;python:pyw" as format -> extensions; pieces without a
// format or an extension are skipped, a later piece replaces an earlier one.
FormatMap parse_formats_exts(std::string_view text);

// The command-line list when it has items, else the configuration list when
// the key was present (even empty), else nothing.
std::vector<std::string> cli_or_config_list(const std::vector<std::string>& cli,
                                            const std::optional<std::vector<std::string>>& config);

}  // namespace vrn
