// The Language of Python files.
#pragma once

#include "lang/language.h"

namespace vrn {

// The Language of Python files. resolve, rewrite_import and source_roots are defined in
// resolve.cc, and manifest_entries in pyproject_entries.cc.
class PythonLanguage final : public Language {
 public:
  std::string_view name() const override;
  std::span<const std::string_view> formats() const override;
  FileAnalysis analyze(const AnalyzeInput& input) const override;
  std::optional<uint32_t> resolve(std::string_view specifier, std::string_view importer,
                                  const ProjectIndex& index) const override;
  // Only a Named import changes. When specifier plus "." plus imported name resolves to a module,
  // the import becomes a Namespace import of that joined name, with an empty imported name.
  void rewrite_import(Import& import, std::string_view importer, const ProjectIndex& index,
                      NameText& names) const override;
  std::span<const std::string_view> entry_globs() const override;
  std::span<const std::string_view> test_globs() const override;
  bool is_script(std::string_view text) const override;
  std::span<const std::string_view> manifest_names() const override;
  // Reads the text line by line, skipping what does not look like an entry, and ignores
  // manifest_name.
  std::vector<fs::path> manifest_entries(const fs::path& dir, std::string_view manifest_name,
                                         std::string_view text) const override;
  // The parents of the topmost directories holding "__init__.py" or "__init__.pyi", in no set
  // order.
  std::vector<fs::path> source_roots(std::span<const std::string_view> files) const override;
  FileFlags file_flags(std::string_view rel_path) const override;
};

}  // namespace vrn
