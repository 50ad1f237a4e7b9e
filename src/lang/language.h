// Everything that differs between the analysed languages sits behind
// `Language`. Implementations hold no state: every operation may run on any
// thread at any time. The analysis core never branches on a language.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/package_facts.h"
#include "lang/path_alias.h"
#include "lang/project_config_cache.h"
#include "lang/records.h"

namespace vrn {

namespace fs = std::filesystem;

struct ProjectIndex;

// The value of one setting in a configuration file.
struct ConfigValue {
  enum class Kind : uint8_t { Unset, False, Text };
  Kind kind = Kind::Unset;
  std::string text;  // for Kind::Text

  static ConfigValue unset() { return {}; }
  static ConfigValue literal_false() { return {Kind::False, {}}; }
  static ConfigValue of(std::string t) { return {Kind::Text, std::move(t)}; }
};

class Language {
 public:
  virtual ~Language() = default;

  // 0. The name stored in graph records and findings ("js", "python").
  virtual std::string_view name() const = 0;
  // 1. The format names this language analyses.
  virtual std::span<const std::string_view> formats() const = 0;
  // 2. One file's declarations, imports and uses. Runs on the worker pool.
  virtual FileAnalysis analyze(const AnalyzeInput& input) const = 0;
  // 3. The file an import specifier names, if it is a project file. It
  // reads the importer only through the importer's directory: the graph
  // resolves a specifier once for the files of one directory.
  virtual std::optional<uint32_t> resolve(std::string_view specifier, std::string_view importer,
                                          const ProjectIndex& index) const = 0;
  // 4. May rewrite an import's specifier and kind before resolution. A
  // specifier it makes is kept in `names`, which the caller keeps as long
  // as the import.
  virtual void rewrite_import(Import& import, std::string_view importer, const ProjectIndex& index,
                              NameText& names) const = 0;
  // 5. The files a Glob import matches.
  virtual std::vector<uint32_t> expand_glob(std::string_view pattern, std::string_view importer,
                                            const ProjectIndex& index) const;
  // 6., 7. Default entry and test globs.
  virtual std::span<const std::string_view> entry_globs() const = 0;
  virtual std::span<const std::string_view> test_globs() const = 0;
  // 8. Whether a file's text makes it a script (an entry by itself).
  virtual bool is_script(std::string_view text) const = 0;
  // 9. File names of the language's package manifests.
  virtual std::span<const std::string_view> manifest_names() const = 0;
  // 10. Entry-point candidates a manifest declares.
  virtual std::vector<fs::path> manifest_entries(const fs::path& dir, std::string_view manifest_name,
                                                 std::string_view text) const = 0;
  // 11. Dependency names and top-level keys of a manifest.
  virtual PackageFacts manifest_dependencies(std::string_view manifest_name, std::string_view text) const;
  // 12. One setting of a configuration file that is a program.
  virtual ConfigValue config_value(std::string_view file_name, std::string_view text, std::string_view key) const;
  // 13. Project configuration files to read in every project directory.
  virtual std::span<const std::string_view> config_file_names() const;
  // 14. The path aliases one configuration file declares. `cache` lives for
  // the run's whole set of configuration files.
  virtual std::vector<PathAlias> read_project_config(const fs::path& dir, std::string_view file_name,
                                                     std::string_view text, ProjectConfigCache& cache) const;
  // 15. Package source roots, given every file's real path.
  virtual std::vector<fs::path> source_roots(std::span<const std::string_view> files) const;
  // 16. Marks derived from a relative path ('/' separators).
  virtual FileFlags file_flags(std::string_view rel_path) const = 0;
};

// The registry: JavaScriptLanguage first, PythonLanguage second. Every loop
// over languages follows this order.
extern const std::array<const Language*, 2> LANGUAGES;

// The language of a format name ("typescript"), or null. Case-sensitive.
const Language* language_for_format(std::string_view format);

// Every language's formats, in registry order.
std::vector<std::string_view> language_formats();

// language_formats() in byte order.
std::vector<std::string_view> supported_formats();

// The built-in table's extensions of analysed formats, sorted, unique.
std::vector<std::string_view> supported_extensions();

// The text ends with "." and a supported extension (case-sensitive).
bool has_supported_extension(std::string_view text);

// 1 to 100 bytes; first character alphabetic, '_' or '$'; the others
// alphabetic, numeric, '_' or '$'.
bool is_identifier(std::string_view text);

}  // namespace vrn
