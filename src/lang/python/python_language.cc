#include "lang/python/python_language.h"

namespace vrn {

namespace {
constexpr std::string_view kFormats[] = {"python"};
constexpr std::string_view kManifests[] = {"pyproject.toml"};
}  // namespace

std::string_view PythonLanguage::name() const { return "python"; }
std::span<const std::string_view> PythonLanguage::formats() const { return kFormats; }

// Python analysis is not built yet: files load and count, and yield nothing.
FileAnalysis PythonLanguage::analyze(const AnalyzeInput&) const { return {}; }
std::optional<uint32_t> PythonLanguage::resolve(std::string_view, const fs::path&, const ProjectIndex&) const {
  return std::nullopt;
}
void PythonLanguage::rewrite_import(Import&, const fs::path&, const ProjectIndex&) const {}
std::span<const std::string_view> PythonLanguage::entry_globs() const { return {}; }
std::span<const std::string_view> PythonLanguage::test_globs() const { return {}; }
bool PythonLanguage::is_script(std::string_view) const { return false; }
std::span<const std::string_view> PythonLanguage::manifest_names() const { return kManifests; }
std::vector<fs::path> PythonLanguage::manifest_entries(const fs::path&, std::string_view, std::string_view) const {
  return {};
}
std::vector<fs::path> PythonLanguage::source_roots(std::span<const fs::path>) const { return {}; }
FileFlags PythonLanguage::file_flags(std::string_view) const { return {}; }

}  // namespace vrn
