/*
 * Derives the aliases by which sibling packages import a workspace package. find_workspace_root
 * climbs from the package directory's parent and tests each ancestor for a marker file or for a
 * package.json with a "workspaces" key; given a ProjectConfigCache, it stores each directory's
 * answer. workspace_package_aliases parses the package's own manifest and turns its usable
 * "exports" entries into aliases through export_condition_target and export_key. It then adds a
 * name alias and a name-plus-"/" prefix alias, all scoped at the found root.
 */
#include "lang/javascript/workspaces.h"

#include <array>

#include "lang/javascript/build_output.h"
#include "support/json_like_js.h"
#include "support/path.h"

namespace vrn {

namespace {

// Only existence is tested, so a directory bearing one of these names counts as well.
constexpr std::array<std::string_view, 6> kWorkspaceMarkers = {
    "pnpm-workspace.yaml", "pnpm-workspace.yml", "lerna.json", "turbo.json", "nx.json", "rush.json"};

// Drops every leading "./", so "././a.js" gives "a.js"; a leading "../" is kept.
std::string_view strip_dot_slashes(std::string_view text) {
  while (text.starts_with("./")) text.remove_prefix(2);
  return text;
}

// Markers are checked first, so a marked directory never has its package.json read. Any
// "workspaces" key counts, whatever its value, null included.
bool is_workspace_root(const fs::path& dir, const ConfigFiles& files) {
  for (std::string_view marker : kWorkspaceMarkers) {
    if (files.exists(dir / marker)) return true;
  }
  std::string text;
  const fs::path manifest = dir / "package.json";
  if (!files.read_text(manifest, &text)) return false;
  std::string err;
  ParsedJson json = parse_json_like_js(text, &err);
  // Without a cache, a broken manifest is reported again by every lookup that reaches it.
  if (!json) files.refused(manifest, std::move(err));
  return json && json->is_object() && json->contains("workspaces");
}

PathAlias single(const fs::path& dir, std::string key, fs::path target, bool prefix) {
  return PathAlias{dir, std::move(key), {std::move(target)}, prefix};
}

}  // namespace

// The loop moves to the parent before testing, so the package directory itself is never a
// candidate. It stops at a relative path's empty parent or at the root, whose parent is itself.
// Example: "/m/packages/a" tests "/m/packages", then "/m".
fs::path find_workspace_root(const fs::path& package_dir, const ConfigFiles& files, ProjectConfigCache* cache) {
  fs::path dir = package_dir;
  for (int tested = 0; tested < kMaxWorkspaceAncestors; ++tested) {
    fs::path parent = dir.parent_path();
    if (parent.empty() || path_equals(parent, dir)) break;
    dir = std::move(parent);
    bool root = false;
    if (!cache) {
      root = is_workspace_root(dir, files);
    } else if (auto it = cache->workspace_roots.find(dir); it != cache->workspace_roots.end()) {
      root = it->second;
    } else {
      root = is_workspace_root(dir, files);
      cache->workspace_roots.emplace(dir, root);
    }
    if (root) return dir;
  }
  return package_dir;
}

// A string is checked before the depth, so a string still counts at depth zero. A condition that
// leads nowhere falls through to the next: {"types": "pkg", "default": "./d.js"} gives "./d.js".
// Arrays are neither string nor object, so they give none.
std::optional<std::string> export_condition_target(const Json& value, int depth) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (!s.empty() && s[0] == '.') return s;
    return std::nullopt;
  }
  if (!value.is_object() || depth <= 0) return std::nullopt;
  for (const char* condition : {"source", "types", "development", "import", "module", "default", "require"}) {
    auto it = value.find(condition);
    if (it == value.end()) continue;
    if (auto target = export_condition_target(*it, depth - 1)) return target;
  }
  return std::nullopt;
}

// Leading dots are removed before leading slashes, so "..//x" gives "x". Trailing slashes are cut
// only without a wildcard; an empty remainder then means the bare name.
std::string export_key(std::string_view name, std::string_view subpath, bool wildcard) {
  while (subpath.starts_with('.')) subpath.remove_prefix(1);
  while (subpath.starts_with('/')) subpath.remove_prefix(1);
  if (!wildcard) {
    while (subpath.ends_with('/')) subpath.remove_suffix(1);
    if (subpath.empty()) return std::string(name);
  }
  std::string key(name);
  key += '/';
  key += subpath;
  return key;
}

std::vector<PathAlias> workspace_package_aliases(const fs::path& package_dir, std::string_view text,
                                                 const ConfigFiles& files, ProjectConfigCache* cache) {
  std::string err;
  ParsedJson json = parse_json_like_js(text, &err);
  if (!json) files.refused(package_dir / "package.json", std::move(err));
  if (!json || !json->is_object()) return {};
  auto name_it = json->find("name");
  if (name_it == json->end() || !name_it->is_string()) return {};
  const std::string& name = name_it->get_ref<const std::string&>();
  // A name starting with '.' would look like a relative specifier, so it yields no aliases.
  if (name.empty() || name[0] == '.') return {};

  const fs::path root = find_workspace_root(package_dir, files, cache);
  std::vector<std::pair<std::string, std::string>> exports;  // (subpath, target)
  if (auto it = json->find("exports"); it != json->end()) {
    if (it->is_object()) {
      for (const auto& [subpath, value] : it->items()) {
        // Keys not starting with '.' are conditions written directly under "exports", and they are
        // skipped.
        if (subpath.empty() || subpath[0] != '.') continue;
        if (auto target = export_condition_target(value, kExportConditionDepth)) {
          exports.emplace_back(subpath, std::move(*target));
        }
      }
    } else if (it->is_string()) {
      const std::string& s = it->get_ref<const std::string&>();
      // A string "exports" is handled as the single entry ".".
      if (!s.empty() && s[0] == '.') exports.emplace_back(".", s);
    }
  }

  std::vector<PathAlias> out;
  for (const auto& [subpath, target] : exports) {
    fs::path p = package_dir / strip_dot_slashes(target);
    size_t star = subpath.find('*');
    // Everything from the '*' on is dropped from the key, which keeps its prefix: "./feature-*"
    // gives "my-lib/feature-". The target becomes the directory that holds the wildcard file.
    if (star != std::string::npos) {
      // "./utils/*": "./dist/utils/*.js" maps my-lib/utils/ onto dist/utils.
      std::optional<std::string_view> parent = path_parent(p.native());
      out.push_back(single(root, export_key(name, std::string_view(subpath).substr(0, star), true),
                           normalize_path(parent ? fs::path(*parent) : p), true));
    } else {
      out.push_back(single(root, export_key(name, subpath, false), normalize_path(p), false));
    }
  }

  // Each string field adds its build_output_candidates. A non-string "browser" (an object map) is
  // skipped.
  PathAlias by_name{root, name, {}, false};
  for (const char* field : {"main", "module", "browser"}) {
    auto it = json->find(field);
    if (it == json->end() || !it->is_string()) continue;
    for (fs::path& candidate :
         build_output_candidates(package_dir, strip_dot_slashes(it->get_ref<const std::string&>()))) {
      by_name.targets.push_back(std::move(candidate));
    }
  }
  by_name.targets.push_back(package_dir);
  by_name.targets.push_back(package_dir / "src");
  out.push_back(std::move(by_name));
  // The prefix alias is added last and resolves any deeper path under the name against the package
  // directory and its "src".
  out.push_back(PathAlias{root, name + "/", {package_dir, package_dir / "src"}, true});
  return out;
}

}  // namespace vrn
