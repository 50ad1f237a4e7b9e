/*
 * Gives the optional Language hooks their empty defaults and defines the two-entry registry of
 * stateless language instances. It also derives format and extension lookups by walking that
 * registry in order. supported_extensions keeps only the built-in table's formats that some
 * language analyses.
 */
#include "lang/language.h"

#include <algorithm>

#include "finder/format_table.h"
#include "lang/javascript/javascript_language.h"
#include "lang/python/python_language.h"

namespace vrn {

// A language that does not override these hooks gets no glob matches, no manifest facts, unset
// settings, no config files, no aliases and no source roots.
std::vector<uint32_t> Language::expand_glob(std::string_view, std::string_view, const ProjectIndex&) const { return {}; }
PackageFacts Language::manifest_dependencies(std::string_view, std::string_view) const { return {}; }
ConfigValue Language::config_value(std::string_view, std::string_view, std::string_view) const {
  return ConfigValue::unset();
}
std::span<const std::string_view> Language::config_file_names() const { return {}; }
std::vector<PathAlias> Language::read_project_config(const fs::path&, std::string_view, std::string_view,
                                                     ProjectConfigCache&) const {
  return {};
}
std::vector<fs::path> Language::source_roots(std::span<const std::string_view>) const { return {}; }

namespace {
const JavaScriptLanguage kJavaScript;
const PythonLanguage kPython;
}  // namespace

const std::array<const Language*, 2> LANGUAGES = {&kJavaScript, &kPython};

// A linear, case-sensitive scan that returns the first language in registry order listing the
// format.
const Language* language_for_format(std::string_view format) {
  for (const Language* language : LANGUAGES) {
    for (std::string_view f : language->formats()) {
      if (f == format) return language;
    }
  }
  return nullptr;
}

std::vector<std::string_view> language_formats() {
  std::vector<std::string_view> out;
  for (const Language* language : LANGUAGES) {
    for (std::string_view f : language->formats()) out.push_back(f);
  }
  return out;
}

std::vector<std::string_view> supported_formats() {
  std::vector<std::string_view> out = language_formats();
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string_view> supported_extensions() {
  std::vector<std::string_view> formats = language_formats();
  std::vector<std::string_view> out;
  for (const FormatSpec& spec : builtin_formats()) {
    // Table formats no registered language analyses are skipped. Sorting and erasing adjacent
    // duplicates leaves each extension once.
    if (std::find(formats.begin(), formats.end(), spec.name) == formats.end()) continue;
    for (std::string_view ext : spec.extensions()) out.push_back(ext);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool has_supported_extension(std::string_view text) {
  // Built once, on the first call. Extensions carry no dot, so the byte before the match must be
  // '.': ".ts" matches, but "ts" fails the size check.
  static const std::vector<std::string_view> kExtensions = supported_extensions();
  for (std::string_view ext : kExtensions) {
    if (text.size() > ext.size() && text.ends_with(ext) && text[text.size() - ext.size() - 1] == '.') return true;
  }
  return false;
}

}  // namespace vrn
