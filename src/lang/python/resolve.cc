// PythonLanguage::resolve, rewrite_import and source_roots. Candidate paths
// are built as text in per-thread buffers: resolution runs for every import
// of the project, on the worker pool.
#include "lang/python/resolve.h"

#include <sys/stat.h>

#include <string>
#include <unordered_set>

#include "lang/python/python_language.h"
#include "support/path.h"

namespace vrn {

namespace {

constexpr std::string_view kInit = "__init__.py";

// `base` joined with the components by "/", into `out`.
void join_components(std::string_view base, std::span<const std::string_view> components, std::string* out) {
  out->assign(base);
  for (std::string_view c : components) {
    if (!out->empty() && out->back() != '/') out->push_back('/');
    out->append(c);
  }
}

// The level (leading dots) of a specifier and its dotted path split on ".",
// empty parts dropped ("..a..b" gives 2, [a, b]).
size_t split_specifier(std::string_view specifier, std::vector<std::string_view>* components) {
  size_t level = 0;
  while (level < specifier.size() && specifier[level] == '.') ++level;
  components->clear();
  std::string_view rest = specifier.substr(level);
  while (!rest.empty()) {
    size_t dot = rest.find('.');
    std::string_view part = rest.substr(0, dot);
    if (!part.empty()) components->push_back(part);
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return level;
}

// Whether `dir` holds "__init__.py": a file of the run certainly exists, so
// the disk is asked only about the others.
bool has_package_marker(const ProjectIndex& index, std::string_view dir) {
  thread_local std::string path;
  path.assign(dir);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(kInit);
  if (index.file_id(path)) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The directory where the climb from `dir` through package directories
// stops: the first one without "__init__.py", or the topmost one.
std::string_view package_base(const ProjectIndex& index, std::string_view dir) {
  while (has_package_marker(index, dir)) {
    auto parent = path_parent(dir);
    if (!parent) break;
    dir = *parent;
  }
  return dir;
}

// Whether the module is a file under `dir` or under one of its ancestors.
// The package base is one of them, so without such a file the climb to it,
// which asks the disk, can be spared: most imports name installed modules.
bool under_some_ancestor(const ProjectIndex& index, std::string_view dir,
                         std::span<const std::string_view> components) {
  for (std::optional<std::string_view> d = dir; d; d = path_parent(*d)) {
    if (module_file(index, *d, components)) return true;
  }
  return false;
}

std::string_view file_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<uint32_t> module_file(const ProjectIndex& index, std::string_view base,
                                    std::span<const std::string_view> components) {
  thread_local std::string stem, probe;
  join_components(base, components, &stem);
  // Each candidate makes the stem a known path (the extension-less form of
  // stem.py and stem.pyi, the directory of stem/__init__.py): one lookup
  // settles most misses.
  if (!index.is_known(stem)) return std::nullopt;
  probe.assign(stem).append(".py");
  if (auto id = index.file_id(probe)) return id;
  probe.assign(stem);
  if (!probe.empty() && probe.back() != '/') probe.push_back('/');
  probe.append(kInit);
  if (auto id = index.file_id(probe)) return id;
  probe.assign(stem).append(".pyi");
  return index.file_id(probe);
}

std::optional<uint32_t> resolve_module(std::string_view specifier, std::string_view importer,
                                       const ProjectIndex& index) {
  thread_local std::vector<std::string_view> components;
  const size_t level = split_specifier(specifier, &components);
  std::optional<std::string_view> dir = path_parent(importer);

  if (level > 0) {
    for (size_t i = 1; i < level && dir; ++i) dir = path_parent(*dir);
    if (!dir) return std::nullopt;
    return module_file(index, *dir, components);
  }

  if (components.empty()) return std::nullopt;
  if (dir && under_some_ancestor(index, *dir, components)) {
    if (auto id = module_file(index, package_base(index, *dir), components)) return id;
  }
  for (const fs::path& root : index.roots) {
    if (auto id = module_file(index, root.native(), components)) return id;
  }
  for (const fs::path& root : index.source_roots) {
    if (auto id = module_file(index, root.native(), components)) return id;
  }
  return std::nullopt;
}

std::vector<fs::path> python_source_roots(std::span<const fs::path> files) {
  std::unordered_set<std::string_view, PathHash, PathEq> packages;
  for (const fs::path& file : files) {
    std::string_view path = file.native();
    std::string_view name = file_name(path);
    if (name != "__init__.py" && name != "__init__.pyi") continue;
    if (auto dir = path_parent(path)) packages.insert(*dir);
  }
  std::unordered_set<std::string_view, PathHash, PathEq> roots;
  for (std::string_view dir : packages) {
    std::optional<std::string_view> parent = path_parent(dir);
    while (parent && packages.contains(*parent)) {
      dir = *parent;
      parent = path_parent(dir);
    }
    if (parent && !parent->empty()) roots.insert(*parent);
  }
  return std::vector<fs::path>(roots.begin(), roots.end());
}

std::optional<uint32_t> PythonLanguage::resolve(std::string_view specifier, const fs::path& importer,
                                                const ProjectIndex& index) const {
  return resolve_module(specifier, importer.native(), index);
}

void PythonLanguage::rewrite_import(Import& import, const fs::path& importer, const ProjectIndex& index) const {
  if (import.kind != ImportKind::Named) return;
  std::string module = import.specifier;
  if (module.empty() || module.back() != '.') module.push_back('.');
  module.append(import.imported_name);
  if (!resolve_module(module, importer.native(), index)) return;
  import.specifier = std::move(module);
  import.kind = ImportKind::Namespace;
  import.imported_name.clear();
}

std::vector<fs::path> PythonLanguage::source_roots(std::span<const fs::path> files) const {
  return python_source_roots(files);
}

}  // namespace vrn
