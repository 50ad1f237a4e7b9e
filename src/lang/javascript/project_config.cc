// Which reader a project configuration file goes to, and the settings that
// framework detection reads from configuration programs.
#include "lang/javascript/bundler_aliases.h"
#include "lang/javascript/config_files.h"
#include "lang/javascript/javascript_language.h"
#include "lang/javascript/tsconfig_paths.h"
#include "lang/javascript/workspaces.h"

namespace vrn {

std::vector<PathAlias> JavaScriptLanguage::read_project_config(const fs::path& dir, std::string_view file_name,
                                                               std::string_view text,
                                                               ProjectConfigCache& cache) const {
  // Any name beginning with tsconfig or jsconfig, such as tsconfig.app.json, is read for compiler
  // path mappings, and reading problems go to the cache.
  if (file_name.size() >= 8 && (file_name.starts_with("tsconfig") || file_name.starts_with("jsconfig"))) {
    return read_tsconfig_paths(dir, file_name, text, DiskConfigFiles(cache.problems));
  }
  // Only the exact name package.json is read for workspace aliases, and only this reader receives
  // the cache itself.
  if (file_name == "package.json") return workspace_package_aliases(dir, text, DiskConfigFiles(cache.problems), &cache);
  // Every other name, even a plain source file such as a.ts, is scanned for bundler alias
  // settings.
  return scan_bundler_aliases(dir, file_name, text);
}

ConfigValue JavaScriptLanguage::config_value(std::string_view file_name, std::string_view text,
                                             std::string_view key) const {
  return config_program_value(file_name, text, key);
}

}  // namespace vrn
