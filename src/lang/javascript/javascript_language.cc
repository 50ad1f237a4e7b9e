#include "lang/javascript/javascript_language.h"

namespace vrn {

namespace {
constexpr std::string_view kFormats[] = {"javascript", "jsx", "typescript", "tsx", "vue", "svelte", "astro"};
constexpr std::string_view kManifests[] = {"package.json"};
}  // namespace

std::string_view JavaScriptLanguage::name() const { return "js"; }
std::span<const std::string_view> JavaScriptLanguage::formats() const { return kFormats; }

// The operations below are filled in by the JavaScript analysis, resolution
// and project-configuration layers.
FileAnalysis JavaScriptLanguage::analyze(const AnalyzeInput&) const { return {}; }
std::optional<uint32_t> JavaScriptLanguage::resolve(std::string_view, const fs::path&, const ProjectIndex&) const {
  return std::nullopt;
}
void JavaScriptLanguage::rewrite_import(Import&, const fs::path&, const ProjectIndex&) const {}
std::vector<uint32_t> JavaScriptLanguage::expand_glob(std::string_view, const fs::path&, const ProjectIndex&) const {
  return {};
}
std::span<const std::string_view> JavaScriptLanguage::entry_globs() const { return {}; }
std::span<const std::string_view> JavaScriptLanguage::test_globs() const { return {}; }
bool JavaScriptLanguage::is_script(std::string_view) const { return false; }
std::span<const std::string_view> JavaScriptLanguage::manifest_names() const { return kManifests; }
std::vector<fs::path> JavaScriptLanguage::manifest_entries(const fs::path&, std::string_view, std::string_view) const {
  return {};
}
PackageFacts JavaScriptLanguage::manifest_dependencies(std::string_view, std::string_view) const { return {}; }
ConfigValue JavaScriptLanguage::config_value(std::string_view, std::string_view, std::string_view) const {
  return ConfigValue::unset();
}
std::span<const std::string_view> JavaScriptLanguage::config_file_names() const { return {}; }
std::vector<PathAlias> JavaScriptLanguage::read_project_config(const fs::path&, std::string_view,
                                                               std::string_view) const {
  return {};
}
FileFlags JavaScriptLanguage::file_flags(std::string_view) const { return {}; }

}  // namespace vrn
