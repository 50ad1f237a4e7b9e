// The command line: the `Cli` record and its parser.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vrn {

namespace fs = std::filesystem;

// One field per argument, in the order of the help output.
struct Cli {
  std::vector<fs::path> paths;
  std::vector<std::string> categories;  // split at ','
  std::optional<uint8_t> min_confidence;
  std::optional<uint32_t> min_lines;
  std::vector<std::string> entry;
  std::optional<fs::path> config;
  std::optional<fs::path> frameworks_config;
  std::vector<std::string> framework;
  bool no_frameworks = false;
  std::optional<fs::path> rust_diagnostics;
  std::vector<std::string> ignore;
  bool include_tests = false;
  bool include_entry_exports = false;
  std::vector<std::string> formats;  // --format
  std::optional<std::string> formats_exts;
  std::vector<std::string> reporters;  // split at ','
  fs::path output = "report";
  std::optional<double> threshold;
  std::optional<int32_t> exit_code;
  bool no_gitignore = false;
  bool follow_symlinks = false;
  std::optional<std::string> max_size;
  std::optional<size_t> workers;
  bool no_colors = false;
  bool silent = false;
  bool list = false;
  bool list_frameworks = false;
  bool debug = false;
};

// What parsing ended with.
struct ParseOutcome {
  enum class Kind { Run, Help, Version, Error };
  Kind kind = Kind::Run;
  Cli cli;            // for Run
  std::string text;   // help or version text (stdout), or the error (stderr)
  int exit_code = 0;  // 0 for Help and Version, 2 for Error
};

// Parses the arguments after the program name. Never prints or exits.
ParseOutcome parse_arguments(const std::vector<std::string>& args);

// Parses the process's command line; prints help, version or the error and
// exits (0 or 2) unless the outcome is a run.
Cli parse_command_line(int argc, char** argv);

}  // namespace vrn
