// The Language of the JavaScript family: javascript, jsx, typescript, tsx,
// and the scripts of vue, svelte and astro components.
#pragma once

#include "lang/language.h"

namespace vrn {

// Every member overrides a Language operation, and the class is final, so callers reach it through
// the Language interface.
class JavaScriptLanguage final : public Language {
 public:
  std::string_view name() const override;
  std::span<const std::string_view> formats() const override;
  FileAnalysis analyze(const AnalyzeInput& input) const override;
  std::optional<uint32_t> resolve(std::string_view specifier, std::string_view importer,
                                  const ProjectIndex& index) const override;
  // The import is taken by non-const reference along with a mutable NameText, so this call can
  // change the import in place and keep new text in `names`.
  void rewrite_import(Import& import, std::string_view importer, const ProjectIndex& index,
                      NameText& names) const override;
  // Gives a list of numbers for a pattern, read relative to `importer` from `index`.
  std::vector<uint32_t> expand_glob(std::string_view pattern, std::string_view importer,
                                    const ProjectIndex& index) const override;
  std::span<const std::string_view> entry_globs() const override;
  std::span<const std::string_view> test_globs() const override;
  bool is_script(std::string_view text) const override;
  std::span<const std::string_view> manifest_names() const override;
  std::vector<fs::path> manifest_entries(const fs::path& dir, std::string_view manifest_name,
                                         std::string_view text) const override;
  PackageFacts manifest_dependencies(std::string_view manifest_name, std::string_view text) const override;
  ConfigValue config_value(std::string_view file_name, std::string_view text, std::string_view key) const override;
  std::span<const std::string_view> config_file_names() const override;
  // The cache is passed by non-const reference, so successive calls can share it.
  std::vector<PathAlias> read_project_config(const fs::path& dir, std::string_view file_name, std::string_view text,
                                             ProjectConfigCache& cache) const override;
  FileFlags file_flags(std::string_view rel_path) const override;
};

}  // namespace vrn
