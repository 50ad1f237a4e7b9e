// Framework detection and activation: which known frameworks are in force
// in one directory, and for each, the files it loads and the declaration
// names it reads, anchored at that directory and resolved against the
// settings of the config file that gave it away.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "finder/glob.h"
#include "framework/framework_settings.h"
#include "framework/package_facts.h"
#include "lang/language.h"
#include "support/project_file.h"

namespace vrn {

namespace fs = std::filesystem;

// Texts looked up by string_view without a copy.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// One compiled element of a definition's `globals`.
struct GlobalScope {
  // Absent for a bare name and for a scoped one with no `files`: the names
  // then hold in every file under the detection directory.
  std::optional<GlobSet> files;
  NameSet names;
};

// A framework in force in one directory. Paths are in the form of the
// directory it was detected in (the entry scan uses real paths), and so
// must the files asked about be.
struct ActiveFramework {
  std::string name;
  fs::path dir;                       // the detection directory, as passed in
  std::vector<fs::path> bases;        // normalised, unique, in order
  GlobSet entry;                      // matched against paths relative to a base
  std::vector<fs::path> directories;  // loaded whole
  std::vector<GlobalScope> globals;
  NameSet global_names;               // every name of every scope

  // Whether the framework loads the file.
  bool is_entry(const fs::path& file) const;
  // Whether the framework supplies `name` as a global in the file.
  bool is_global(const fs::path& file, std::string_view name) const;
  bool supplies_globals() const { return !global_names.empty(); }
};

// The config file whose presence activated a framework: its name as
// matched and, when the definition reads settings out of it and it could
// be read, its text. Only it gives variables their values and switches
// auto-imports off.
struct MatchedConfig {
  std::string name;
  std::optional<std::string> text;
};

// The frameworks in force in `dir`, in the order of `known`; none when
// detection is off. `is_root`: the directory is a scan root, where forced
// frameworks hold.
std::vector<ActiveFramework> frameworks_in_directory(const FrameworkSettings& settings, const fs::path& dir,
                                                     const PackageFacts& facts, bool is_root);
// The same with the names of `dir` given (directory_names), for a caller
// that has them already. A config file whose settings a definition reads
// and that is there but cannot be read, or that does not parse as JSON
// when its name ends ".json", is noted in `problems` when given.
std::vector<ActiveFramework> frameworks_in_directory(const FrameworkSettings& settings, const fs::path& dir,
                                                     const NameSet& names, const PackageFacts& facts, bool is_root,
                                                     ProjectFileProblems* problems = nullptr);

// One definition in one directory whose entry names are `names`; nothing
// when none of its signals is there.
std::optional<ActiveFramework> activate_framework(const fs::path& dir, const NameSet& names, const PackageFacts& facts,
                                                  bool is_root, const FrameworkSettings& settings,
                                                  const KnownFramework& framework,
                                                  ProjectFileProblems* problems = nullptr);

// The names (files and directories alike) of the entries of `dir` that are
// valid UTF-8; empty when it cannot be listed.
NameSet directory_names(const fs::path& dir);

// Each variable's value: the config file's setting when it is a safe
// relative directory, else the default as written.
VariablePairs resolve_variables(const std::map<std::string, std::string>& variables, const MatchedConfig* config);

// One setting of a config file: JSON files (name ending ".json") are read
// as JSON, the others are asked of each language in order.
ConfigValue read_config_setting(std::string_view file_name, std::string_view text, std::string_view key);

// A relative directory ("./src/" gives "src", "" gives "."), or nothing
// for a text that could leave the project: absolute, with a ".." segment
// or with a ":".
std::optional<std::string> clean_relative_dir(std::string_view text);

// The definition's globals with their file globs compiled: `scoped_files`
// holds, per element, its globs with the variables replaced
// (substitute_definition).
std::vector<GlobalScope> compile_globals(const std::vector<Globals>& globals,
                                         const std::vector<std::vector<std::string>>& scoped_files);

}  // namespace vrn
