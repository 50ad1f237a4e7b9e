// PythonLanguage::resolve, rewrite_import and source_roots.
//
// Resolution runs for every import of the project, on the worker pool, and
// an absolute import looks for its module under each directory above the
// importer. Candidate paths are built as text in per-thread buffers, and
// their hashes are grown from the hash of their directory (one hash per
// added name) instead of being taken again over the whole path. A module
// path that leads through a symbolic link discovery met is looked up again
// at its real path.
#include "lang/python/resolve.h"

#include <sys/stat.h>

#include <string>
#include <unordered_set>

#include "lang/python/python_language.h"
#include "support/path.h"
#include "support/per_thread.h"

namespace vrn {

namespace {

constexpr std::string_view kInit = "__init__.py";

// A directory with its path hash, when the path is canonical.
struct Dir {
  std::string_view path;
  std::optional<size_t> hash;
};

Dir make_dir(std::string_view path) { return {path, canonical_path_hash(path)}; }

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

// Whether a hash may be grown by `name` as a path component.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// `dir` joined with `name` into `out`, with its hash when it can be grown.
std::optional<size_t> join(const Dir& dir, std::string_view name, std::string* out) {
  out->assign(dir.path);
  if (!out->empty() && out->back() != '/') out->push_back('/');
  out->append(name);
  if (!dir.hash || !is_plain_name(name)) return std::nullopt;
  return path_hash_push(*dir.hash, name);
}

std::optional<uint32_t> find_file(const ProjectIndex& index, std::string_view path, std::optional<size_t> hash) {
  return hash ? index.file_id(path, *hash) : index.file_id(path);
}

// This thread's buffers, reused from call to call, one set per function.
struct ResolveScratch {
  std::string stem;
  std::string probe;
  std::string marker_path;
  std::vector<std::string_view> components;
  std::vector<Dir> dirs;
  std::string module;
};

ResolveScratch& scratch_of_thread() { return per_thread<ResolveScratch>(); }

// The candidates of the module whose path without extension is `stem`,
// with its hash when it may be grown; `extendable`: the stem ends in a
// name that ".py" may grow.
std::optional<uint32_t> stem_file(const ProjectIndex& index, std::string_view stem, std::optional<size_t> hash,
                                  bool extendable) {
  std::string& probe = scratch_of_thread().probe;
  // Each candidate makes the stem a known path (the extension-less form of
  // stem.py and stem.pyi, the directory of stem/__init__.py): one lookup
  // settles most misses.
  if (!(hash ? index.may_be_known(*hash) : index.is_known(stem))) return std::nullopt;
  extendable = extendable && hash;
  auto with_extension = [&](std::string_view ext) -> std::optional<uint32_t> {
    probe.assign(stem).append(ext);
    return extendable ? index.file_id(probe, path_hash_extend(*hash, ext)) : index.file_id(probe);
  };
  if (auto id = with_extension(".py")) return id;
  const std::optional<size_t> init_hash = join(Dir{stem, hash}, kInit, &probe);
  if (auto id = find_file(index, probe, init_hash)) return id;
  return with_extension(".pyi");
}

// The module's candidates under `base` (see module_file); through a link,
// at the real path.
std::optional<uint32_t> module_file_in(const ProjectIndex& index, const Dir& base,
                                       std::span<const std::string_view> components) {
  std::string& stem = scratch_of_thread().stem;
  stem.assign(base.path);
  std::optional<size_t> hash = base.hash;
  for (std::string_view c : components) {
    if (!stem.empty() && stem.back() != '/') stem.push_back('/');
    stem.append(c);
    hash = hash && is_plain_name(c) ? std::optional<size_t>(path_hash_push(*hash, c)) : std::nullopt;
  }
  // "stem.py" grows the stem's last name, which an empty stem or one that
  // ends in a root or ".." does not have.
  if (auto id = stem_file(index, stem, hash, !components.empty())) return id;
  // A stem that is itself a link to a directory names its package marker;
  // the names beside it were tried already.
  return index.find_through_links(stem, [&](std::string_view real, bool whole) -> std::optional<uint32_t> {
    if (!whole) return stem_file(index, real, canonical_path_hash(real), true);
    std::string& probe = scratch_of_thread().probe;
    const std::optional<size_t> init_hash = join(make_dir(real), kInit, &probe);
    return find_file(index, probe, init_hash);
  });
}

// Whether `dir` holds "__init__.py": a file of the run certainly exists, so
// the disk is asked only about the others.
bool has_package_marker(const ProjectIndex& index, const Dir& dir) {
  std::string& path = scratch_of_thread().marker_path;
  const std::optional<size_t> hash = join(dir, kInit, &path);
  if (find_file(index, path, hash)) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The importer's directory and those above it, each with its hash, from the
// directory up to the top.
void ancestors(std::string_view dir, std::vector<Dir>* out) {
  out->clear();
  for (std::optional<std::string_view> d = dir; d; d = path_parent(*d)) out->push_back({*d, std::nullopt});
  // Hashes grow from the top down, one name at a time.
  std::optional<size_t> hash;
  for (size_t i = out->size(); i-- > 0;) {
    Dir& d = (*out)[i];
    if (i + 1 == out->size()) {
      hash = canonical_path_hash(d.path);
    } else if (hash) {
      const std::string_view above = (*out)[i + 1].path;
      const bool continues = d.path.size() > above.size() && d.path.starts_with(above);
      std::string_view name = continues ? d.path.substr(above.size()) : std::string_view();
      if (!name.empty() && name.front() == '/' && above != "/" && !above.empty()) name.remove_prefix(1);
      hash = continues && is_plain_name(name) && !above.empty() ? std::optional<size_t>(path_hash_push(*hash, name))
                                                                : canonical_path_hash(d.path);
    }
    d.hash = hash;
  }
}

// The package base among `dirs` (the importer's directory and those above
// it): the first directory without "__init__.py", or the topmost one.
const Dir& package_base(const ProjectIndex& index, const std::vector<Dir>& dirs) {
  size_t i = 0;
  while (i + 1 < dirs.size() && has_package_marker(index, dirs[i])) ++i;
  return dirs[i];
}

std::string_view file_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<uint32_t> module_file(const ProjectIndex& index, std::string_view base,
                                    std::span<const std::string_view> components) {
  return module_file_in(index, make_dir(base), components);
}

std::optional<uint32_t> resolve_module(std::string_view specifier, std::string_view importer,
                                       const ProjectIndex& index) {
  std::vector<std::string_view>& components = scratch_of_thread().components;
  const size_t level = split_specifier(specifier, &components);
  std::optional<std::string_view> dir = path_parent(importer);

  if (level > 0) {
    for (size_t i = 1; i < level && dir; ++i) dir = path_parent(*dir);
    if (!dir) return std::nullopt;
    return module_file(index, *dir, components);
  }

  if (components.empty()) return std::nullopt;
  if (dir) {
    // The package base is one of the directories from the importer's up:
    // unless one of them holds the module, the climb to it, which asks the
    // disk, is spared (most imports name installed modules).
    std::vector<Dir>& dirs = scratch_of_thread().dirs;
    ancestors(*dir, &dirs);
    bool held = false;
    for (const Dir& d : dirs) {
      if (module_file_in(index, d, components)) {
        held = true;
        break;
      }
    }
    if (held) {
      if (auto id = module_file_in(index, package_base(index, dirs), components)) return id;
    }
  }
  for (const fs::path& root : index.roots) {
    if (auto id = module_file(index, root.native(), components)) return id;
  }
  for (const fs::path& root : index.source_roots) {
    if (auto id = module_file(index, root.native(), components)) return id;
  }
  return std::nullopt;
}

std::vector<fs::path> python_source_roots(std::span<const std::string_view> files) {
  std::unordered_set<std::string_view, PathHash, PathEq> packages;
  for (std::string_view path : files) {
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

std::optional<uint32_t> PythonLanguage::resolve(std::string_view specifier, std::string_view importer,
                                                const ProjectIndex& index) const {
  return resolve_module(specifier, importer, index);
}

void PythonLanguage::rewrite_import(Import& import, std::string_view importer, const ProjectIndex& index,
                                    NameText& names) const {
  if (import.kind != ImportKind::Named) return;
  std::string& module = scratch_of_thread().module;
  module.assign(import.specifier);
  if (module.empty() || module.back() != '.') module.push_back('.');
  module.append(import.imported_name);
  if (!resolve_module(module, importer, index)) return;
  import.specifier = names.copy(module);
  import.kind = ImportKind::Namespace;
  import.imported_name = {};
}

std::vector<fs::path> PythonLanguage::source_roots(std::span<const std::string_view> files) const {
  return python_source_roots(files);
}

}  // namespace vrn
