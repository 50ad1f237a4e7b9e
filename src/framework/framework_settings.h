// The framework part of the settings: which definitions are known (the
// built-in table, then the project's framework file, then the inline
// definitions of the configuration, a later one replacing an earlier one of
// the same name in place), which the user forces, and whether detection
// runs at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/definition_texts.h"
#include "framework/expansion_budget.h"
#include "framework/framework.h"

namespace vrn {

namespace fs = std::filesystem;

// One known definition, with its config file names expanded once.
struct KnownFramework : Framework {
  // `detect.config_files`, each through expand_braces, in order. Detection
  // uses these, never the raw patterns.
  std::vector<std::string> config_file_names;
};

struct FrameworkSettings {
  std::vector<KnownFramework> known;
  std::vector<std::string> forced;  // as given; unknown names stay
  bool detect = true;               // false: no framework is active anywhere
};

// True when a path text could name something outside the directory it is
// joined to: it begins with "/" or one of its "/"-separated segments is "..".
bool leaves_directory(std::string_view text);

// The built-in definitions, no forced names, detection on.
FrameworkSettings default_framework_settings();

struct FrameworkInputs {
  std::optional<fs::path> file;      // --frameworks-config, else frameworksConfig
  std::vector<Framework> inline_definitions;
  std::vector<std::string> forced;
  bool no_frameworks = false;
  std::optional<fs::path> current_dir;  // where velko.frameworks.* is looked for
};

struct ResolvedFrameworks {
  FrameworkSettings settings;
  std::vector<std::string> messages;  // each one a configuration error
};

// Never fails: a bad project file or inline definition becomes a message
// and its definitions are left out; the built-ins always stay.
ResolvedFrameworks resolve_frameworks(const FrameworkInputs& inputs);

// Each definition with its config file names expanded, and its paths and
// globs measured with the variables' defaults (what a directory whose
// config file sets none of them gets), all paid from `budget`; false when
// it runs out first. With no `out`, only measures.
bool expand_definitions(const std::vector<Framework>& definitions, ExpansionBudget* budget,
                        std::vector<KnownFramework>* out);
// Whether one source's definitions expand within one budget; `message`
// says why not. Cheap next to the checks of validate_framework, which
// compile every glob: a few aliases can name one glob a million times.
bool fits_expansion_budget(const std::vector<Framework>& definitions, std::string* message);

// Adds each definition in order: one with a known name replaces that entry
// in place, any other is appended. The definitions are one source, with one
// expansion budget for their config file names and, with the variables'
// defaults, their paths and globs: past it none is added, and `message`
// (when given) says why.
bool extend_known_frameworks(std::vector<KnownFramework>* known, const std::vector<Framework>& definitions,
                             std::string* message = nullptr);

// The first of velko.frameworks.yaml, .yml and .json in `dir` that is a
// regular file (links followed).
std::optional<fs::path> find_framework_file(const fs::path& dir);

// A framework file's definitions, or one message "{path}: {problem}".
// `shown` is the path as messages show it.
bool load_framework_file(const fs::path& path, std::string_view shown, std::vector<Framework>* out,
                         std::string* message);

// Reads a framework file's text (JSON when `json`, else YAML), measures
// its definitions against one expansion budget and checks every one; the
// first problem is the message.
bool parse_framework_file(std::string_view text, bool json, std::vector<Framework>* out, std::string* message);

// Nothing when the definition is sound, else the first problem.
std::optional<std::string> validate_framework(const Framework& framework);

// "a{b,c}d" gives abd, acd; groups nest and repeat ("a{b,c}{d,e}" gives
// four names in order); empty alternatives are kept; an unclosed group
// leaves the text as it is. At most kMaxBraceNames names come out, the
// first ones in order, however many the text stands for. With a budget,
// every text built on the way is paid from it, and the names found before
// it ran out are all there is (the budget then says so).
inline constexpr size_t kMaxBraceNames = 1024;
std::vector<std::string> expand_braces(std::string_view text, ExpansionBudget* budget = nullptr);

// One --list-frameworks line per known definition: the name padded to
// `width` characters, two spaces, then what detects it. A project's file
// writes these texts, so control characters in them show as escapes.
std::vector<std::string> framework_list_lines(const std::vector<KnownFramework>& known, size_t width);

}  // namespace vrn
