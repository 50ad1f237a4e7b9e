// JavaScriptLanguage::resolve, rewrite_import and expand_glob, and the
// lookups they share. Candidate paths are built as text in a few buffers
// per call, never as fs::path: resolution runs once per import of the
// project, and most candidates are settled by one to three hash lookups.
#include "lang/javascript/resolve.h"

#include <algorithm>
#include <string>

#include "finder/glob.h"
#include "lang/javascript/javascript_language.h"
#include "support/path.h"
#include "support/per_thread.h"
#include "support/utf8.h"

namespace vrn {

namespace {

// `base` joined with `rest` into `out`; a rest that starts with '/'
// replaces the base, as a join of an absolute path does.
void join_into(std::string_view base, std::string_view rest, std::string* out) {
  if (!rest.empty() && rest.front() == '/') {
    out->assign(rest);
    return;
  }
  out->assign(base);
  if (!out->empty() && out->back() != '/' && !rest.empty()) out->push_back('/');
  out->append(rest);
}

// Two buffers: the joined text and its normal form.
struct Scratch {
  std::string joined;
  std::string normal;

  std::string_view join_normal(std::string_view base, std::string_view rest) {
    join_into(base, rest, &joined);
    normalize_path_into(joined, &normal);
    return normal;
  }
};

// This thread's buffers, reused from call to call; each function that keeps
// a view into one while it calls another has its own.
struct ResolveScratch {
  Scratch aliases;
  Scratch roots;
  Scratch relative;
  Scratch rewrite;
  Scratch glob;
  std::string probe;
  std::vector<uint32_t> in_scope;
};

ResolveScratch& scratch_of_thread() { return per_thread<ResolveScratch>(); }

// Where the file name of a path ends, when its last component is a plain
// name; nothing for an empty path, a root, "." or "..".
std::optional<size_t> name_end(std::string_view path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  size_t slash = end == 0 ? std::string_view::npos : path.rfind('/', end - 1);
  size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view name = path.substr(start, end - start);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return end;
}

// `path` with "." and `ext` appended to its file name, into `out`.
void with_extension(std::string_view path, std::string_view ext, std::string* out) {
  if (auto end = name_end(path)) {
    out->assign(path.substr(0, *end));
    out->push_back('.');
    out->append(ext);
  } else {
    *out = append_extension(fs::path(path), ext).native();
  }
}

struct ScriptSwap {
  std::string_view from;
  std::string_view to;
};
constexpr ScriptSwap kScriptSwaps[] = {{".js", ".ts"}, {".mjs", ".mts"}, {".cjs", ".cts"}, {".jsx", ".tsx"}};

bool is_relative(std::string_view specifier) {
  return specifier.starts_with("./") || specifier.starts_with("../") || specifier == "..";
}

// The first file that the candidates of the aliases at `in_scope` (alias
// positions, in alias order) give for the specifier.
std::optional<uint32_t> resolve_with_aliases(const ProjectIndex& index, const std::vector<uint32_t>& in_scope,
                                             std::string_view specifier) {
  Scratch& scratch = scratch_of_thread().aliases;
  for (uint32_t i : in_scope) {
    const PathAlias& alias = index.aliases[i];
    std::string_view rest = specifier.substr(alias.key.size());
    for (const fs::path& target : alias.targets) {
      std::string_view candidate = rest.empty() ? std::string_view(target.native())
                                                : scratch.join_normal(target.native(), rest);
      if (auto id = resolve_candidate(index, candidate)) return id;
    }
  }
  return std::nullopt;
}

// A catch-all mapping (an empty key) that fails does not claim the specifier.
bool any_claims(const ProjectIndex& index, const std::vector<uint32_t>& in_scope) {
  for (uint32_t i : in_scope) {
    if (!index.aliases[i].key.empty()) return true;
  }
  return false;
}

// A package manifest or a bundler configuration: where the bundler takes
// the project to begin.
bool marks_project_root(std::string_view config_file_name) {
  return config_file_name == "package.json" || config_file_name.starts_with("vite.config") ||
         config_file_name.starts_with("svelte.config") || config_file_name.starts_with("nuxt.config") ||
         config_file_name.starts_with("wxt.config");
}

// The directory where a root-relative path of an importer in `importer_dir`
// starts: the nearest directory at or above it that holds a package.json or
// a bundler configuration, up to the scan root that holds it; else that
// scan root (the first root for an importer outside every root).
std::string_view project_root_of(const ProjectIndex& index, std::string_view importer_dir) {
  std::optional<std::string_view> dir = importer_dir;
  while (dir && !dir->empty()) {
    if (auto it = index.config_files.find(*dir); it != index.config_files.end()) {
      for (std::string_view name : it->second) {
        if (marks_project_root(name)) return *dir;
      }
    }
    for (const fs::path& root : index.roots) {
      if (path_equals(*dir, std::string_view(root.native()))) return *dir;
    }
    std::optional<std::string_view> parent = path_parent(*dir);
    if (parent && path_equals(*parent, *dir)) break;
    dir = parent;
  }
  for (const fs::path& root : index.roots) {
    if (path_starts_with(importer_dir, std::string_view(root.native()))) return root.native();
  }
  return index.roots.empty() ? importer_dir : std::string_view(index.roots.front().native());
}

// resolve_candidate within the index alone: the candidate as written,
// never through a link.
std::optional<uint32_t> candidate_file(const ProjectIndex& index, std::string_view candidate) {
  // Candidates are nearly always in canonical form: then every probe is
  // hashed from the candidate's own hash by adding the probe's last bytes.
  const std::optional<size_t> canonical = canonical_path_hash(candidate);
  const size_t hash = canonical ? *canonical : path_hash(candidate);
  if (auto id = index.file_id(candidate, hash)) return id;
  // Spares the probes for candidates that cannot name a project file.
  const bool known = index.may_be_known(hash);
  auto stem_known = [&] {
    auto stem = path_without_extension(candidate);
    return stem && index.is_known(*stem);
  };
  if (!known && !stem_known()) return std::nullopt;

  std::string& probe = scratch_of_thread().probe;
  // Every file named candidate.ext or candidate/index.ext put the candidate
  // itself into the known paths, so an unknown candidate skips these probes.
  if (known) {
    const std::optional<size_t> end = name_end(candidate);
    const bool extendable = canonical && end && *end == candidate.size();
    if (extendable) {
      // The name ends the candidate: candidate + "." + ext, then
      // candidate + "/index." + ext. `probe` holds the text up to the
      // extension, whose hash is `head_hash`; a probe's text is written
      // only when the path marks do not rule it out.
      auto first_with_extension = [&](size_t head_hash) -> std::optional<uint32_t> {
        const size_t head = probe.size();
        for (std::string_view ext : JS_EXTENSIONS) {
          const size_t probe_hash = path_hash_extend(head_hash, ext);
          if (!index.may_be_file(probe_hash)) continue;
          probe.resize(head);
          probe.append(ext);
          if (auto id = index.find_file(probe, probe_hash)) return id;
        }
        return std::nullopt;
      };
      probe.assign(candidate);
      probe.push_back('.');
      if (auto id = first_with_extension(path_hash_extend(hash, "."))) return id;
      probe.resize(candidate.size());
      probe.append("/index.");
      if (auto id = first_with_extension(path_hash_push(hash, "index."))) return id;
    } else {
      for (std::string_view ext : JS_EXTENSIONS) {
        with_extension(candidate, ext, &probe);
        if (auto id = index.file_id(probe)) return id;
      }
      std::string name;
      for (std::string_view ext : JS_EXTENSIONS) {
        name.assign("index.");
        name.append(ext);
        join_into(candidate, name, &probe);
        if (auto id = index.file_id(probe)) return id;
      }
    }
  }
  // Likewise a sibling foo.ts made the stem foo known.
  if (known && !stem_known()) return std::nullopt;
  if (auto end = name_end(candidate)) {
    std::string_view head = candidate.substr(0, *end);
    size_t slash = head.rfind('/');
    std::string_view file_name = slash == std::string_view::npos ? head : head.substr(slash + 1);
    if (!is_valid_utf8(file_name)) return std::nullopt;
    for (const ScriptSwap& swap : kScriptSwaps) {
      if (!file_name.ends_with(swap.from)) continue;
      probe.assign(head.substr(0, head.size() - swap.from.size()));
      probe.append(swap.to);
      return index.file_id(probe);
    }
  }
  return std::nullopt;
}

// The index file of the directory `dir`, by probe extension.
std::optional<uint32_t> index_file(const ProjectIndex& index, std::string_view dir) {
  std::string& probe = scratch_of_thread().probe;
  for (std::string_view ext : JS_EXTENSIONS) {
    probe.assign(dir);
    probe.append("/index.");
    probe.append(ext);
    if (auto id = index.file_id(probe)) return id;
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint32_t> resolve_candidate(const ProjectIndex& index, std::string_view candidate) {
  if (auto id = candidate_file(index, candidate)) return id;
  // A candidate that is itself a link to a directory names its index file;
  // the names beside it were probed already.
  return index.find_through_links(candidate, [&](std::string_view real, bool whole) {
    return whole ? index_file(index, real) : candidate_file(index, real);
  });
}

std::optional<uint32_t> resolve_under_roots(const ProjectIndex& index, std::string_view text) {
  Scratch& scratch = scratch_of_thread().roots;
  for (const fs::path& root : index.roots) {
    if (auto id = resolve_candidate(index, scratch.join_normal(root.native(), text))) return id;
  }
  return std::nullopt;
}

std::optional<uint32_t> resolve_alias(const ProjectIndex& index, std::string_view specifier,
                                      std::string_view importer) {
  std::vector<uint32_t> in_scope;
  index.aliases_in_scope(specifier, importer, &in_scope);
  return resolve_with_aliases(index, in_scope, specifier);
}

bool alias_in_scope(const ProjectIndex& index, std::string_view specifier, std::string_view importer) {
  std::vector<uint32_t> in_scope;
  index.aliases_in_scope(specifier, importer, &in_scope);
  return any_claims(index, in_scope);
}

std::optional<std::string_view> strip_root_prefix(std::string_view specifier) {
  if (specifier.starts_with("~~/") || specifier.starts_with("@@/")) return specifier.substr(3);
  if (specifier.starts_with("~/") || specifier.starts_with("@/")) return specifier.substr(2);
  return std::nullopt;
}

std::optional<uint32_t> JavaScriptLanguage::resolve(std::string_view specifier, std::string_view importer,
                                                    const ProjectIndex& index) const {
  // A query such as ?raw names no other file.
  std::string_view spec = specifier.substr(0, specifier.find('?'));
  if (spec.empty()) return std::nullopt;
  std::string_view importer_path = importer;
  auto dir = path_parent(importer_path);
  if (!dir) return std::nullopt;

  if (is_relative(spec)) {
    Scratch& scratch = scratch_of_thread().relative;
    return resolve_candidate(index, scratch.join_normal(*dir, spec));
  }
  if (spec.front() == '/') return resolve_under_roots(index, spec.substr(1));

  std::vector<uint32_t>& in_scope = scratch_of_thread().in_scope;
  in_scope.clear();
  index.aliases_in_scope(spec, importer_path, &in_scope);
  if (auto id = resolve_with_aliases(index, in_scope, spec)) return id;
  // A rule that claims the specifier and fails is not overridden by roots.
  if (any_claims(index, in_scope)) return std::nullopt;
  if (auto rest = strip_root_prefix(spec)) {
    if (auto id = resolve_under_roots(index, *rest)) return id;
  }
  // An installed package, scoped or not.
  if (spec.front() == '@' || spec.find('/') == std::string_view::npos) return std::nullopt;
  return resolve_under_roots(index, spec);
}

void JavaScriptLanguage::rewrite_import(Import& import, std::string_view importer, const ProjectIndex& index,
                                        NameText& names) const {
  // A path written in a string ("./setup") may name a file beside the
  // importer or, failing that, one at a scan root.
  if (import.kind != ImportKind::Bare || import.specifier.size() <= 1 || !import.specifier.starts_with("./")) return;
  if (auto dir = path_parent(importer)) {
    Scratch& scratch = scratch_of_thread().rewrite;
    if (resolve_candidate(index, scratch.join_normal(*dir, import.specifier))) return;
  }
  std::string_view rest = import.specifier.substr(2);
  if (!resolve_under_roots(index, rest)) return;
  std::string rooted;
  rooted.reserve(rest.size() + 1);
  rooted.push_back('/');
  rooted.append(rest);
  import.specifier = names.copy(rooted);
}

std::vector<uint32_t> JavaScriptLanguage::expand_glob(std::string_view pattern, std::string_view importer,
                                                      const ProjectIndex& index) const {
  auto dir = path_parent(importer);
  auto base = glob_base(pattern);
  if (!dir || !base) return {};
  Scratch& scratch = scratch_of_thread().glob;
  // "/src/views/*.tsx" is rooted at the project, as the bundler reads it.
  std::string_view from = *dir;
  std::string_view base_text = base->first;
  if (pattern.starts_with('/')) {
    from = project_root_of(index, *dir);
    while (base_text.starts_with('/')) base_text.remove_prefix(1);
  }
  std::string_view base_dir = scratch.join_normal(from, base_text);
  // A glob over a whole scan root expands to nothing.
  auto is_root = [&](std::string_view path) {
    return std::any_of(index.roots.begin(), index.roots.end(),
                       [&](const fs::path& root) { return path_equals(path, std::string_view(root.native())); });
  };
  if (is_root(base_dir)) return {};
  auto files = index.files_under(base_dir);
  // A base that leads through a link: its files are under its real path.
  std::string through[2];
  for (size_t hop = 0; files.empty() && hop < ProjectIndex::kMaxLinkHops; ++hop) {
    std::string& real = through[hop % 2];
    if (!index.real_path_through_link(base_dir, &real)) break;
    base_dir = real;
    if (is_root(base_dir)) return {};
    files = index.files_under(base_dir);
  }
  GlobOptions options;
  options.literal_separator = true;
  std::string err;
  // A rest that does not compile matches every file under the base.
  std::optional<Glob> glob = Glob::compile(base->second, options, &err);
  std::vector<uint32_t> out;
  for (const auto& [path, id] : files) {
    if (glob && !glob->matches(relative_path_below(path, base_dir))) continue;
    out.push_back(id);
  }
  return out;
}

}  // namespace vrn
