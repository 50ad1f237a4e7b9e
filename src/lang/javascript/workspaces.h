// The aliases of a workspace package: other packages of the same repository
// import it by its name, its "exports" subpaths or any path below its name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/javascript/config_files.h"
#include "lang/path_alias.h"
#include "lang/project_config_cache.h"
#include "support/json.h"

namespace vrn {

namespace fs = std::filesystem;

// Ancestors of a package directory searched for a workspace marker.
inline constexpr int kMaxWorkspaceAncestors = 12;
// Levels of nested condition objects looked through in "exports".
inline constexpr int kExportConditionDepth = 4;

// The aliases of the package.json in `package_dir` whose text is given, all
// scoped at the workspace root: one per usable "exports" entry, then the
// name (its "main", "module" and "browser" with their source candidates,
// the package directory, its "src"), then the name followed by "/" as a
// prefix onto the package directory and its "src". The workspace search
// keeps its answers in `cache` when given.
std::vector<PathAlias> workspace_package_aliases(const fs::path& package_dir, std::string_view text,
                                                 const ConfigFiles& files, ProjectConfigCache* cache = nullptr);

// The nearest of the package directory's first kMaxWorkspaceAncestors
// ancestors that holds a workspace marker (pnpm-workspace.yaml,
// pnpm-workspace.yml, lerna.json, turbo.json, nx.json, rush.json, or a
// package.json with a "workspaces" key); the package directory itself when
// none does. With a cache, each directory is tested once per run, however
// many packages lie below it (a large root manifest is parsed once).
fs::path find_workspace_root(const fs::path& package_dir, const ConfigFiles& files,
                             ProjectConfigCache* cache = nullptr);

// The relative path an "exports" value leads to: a string beginning with
// '.', or the first such target of the conditions source, types,
// development, import, module, default, require (in this order) through at
// most `depth` nested objects. Arrays of fallbacks give none.
std::optional<std::string> export_condition_target(const Json& value, int depth);

// The alias key of an "exports" subpath: "./utils" of my-lib gives
// "my-lib/utils", "." gives "my-lib"; for a wildcard the part before the '*'
// keeps its trailing '/' ("./utils/" gives "my-lib/utils/").
std::string export_key(std::string_view name, std::string_view subpath, bool wildcard);

}  // namespace vrn
