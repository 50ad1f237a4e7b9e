// A framework definition: how to recognise one framework in a directory,
// which files it loads by name, which directories it loads whole, and which
// declaration names it reads out of the project's code. The built-in table,
// a project's framework file and inline definitions all share these records.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vrn {

// The signals; any one is enough.
struct Detect {
  // A file (or directory) of this name exists in the directory; "{a,b}"
  // alternatives allowed; a name with "/" is a path below the directory.
  std::vector<std::string> config_files;
  // The directory's manifest depends on this package; a trailing "*"
  // matches every name that begins with the text before it.
  std::vector<std::string> dependencies;
  // The directory's manifest has this top-level key.
  std::vector<std::string> package_json_keys;

  bool operator==(const Detect&) const = default;
};

// Directories loaded whole unless one setting of the matched config file
// switches them off.
struct AutoImports {
  std::optional<std::string> disabled_by;  // a config key; false there turns these off
  std::vector<std::string> directories;

  bool operator==(const AutoImports&) const = default;
};

// Names that hold only in the files its globs match (relative to each
// base); an empty `files` makes them hold everywhere, as a bare name does.
struct ScopedGlobals {
  std::vector<std::string> names;
  std::vector<std::string> files;

  bool operator==(const ScopedGlobals&) const = default;
};

// A bare name holds in every file under the detection directory.
using Globals = std::variant<std::string, ScopedGlobals>;

struct Framework {
  std::string name;  // definitions are matched by this text, byte for byte
  Detect detect;
  // Settings read out of the matched config file: each key is the
  // variable's name and the config key read; each value its default.
  // "${key}" stands for the value in paths and globs.
  std::map<std::string, std::string> variables;
  // Directories, relative to the detection directory, that `entry`,
  // `directories` and scoped globals are relative to.
  std::vector<std::string> bases{"."};
  std::vector<std::string> entry;        // globs of files loaded by name
  std::vector<std::string> directories;  // every file below them is an entry
  std::optional<AutoImports> auto_imports;
  std::vector<Globals> globals;

  bool operator==(const Framework&) const = default;
};

// The content of the built-in table or a project framework file.
struct FrameworkFile {
  std::vector<Framework> frameworks;
};

}  // namespace vrn
