#include "graph/project_index.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>

#include "finder/worker_pool.h"
#include "lang/language.h"
#include "support/fatal.h"
#include "support/file.h"
#include "support/per_thread.h"

namespace vrn {

std::optional<std::string_view> path_without_extension(std::string_view path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
  size_t name_start = (slash == std::string_view::npos || end == 0) ? 0 : slash + 1;
  std::string_view name = path.substr(name_start, end - name_start);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return path.substr(0, name_start + dot);
}

namespace {

// This thread's buffers for the lookups through links: the path handed to
// the system, and the real path of a link a probe names.
struct LinkScratch {
  std::string query;
  std::string target;
};

// True when the path is plain: an optional root, then names joined by one
// '/', none of them "." or "..", and no '/' at the end. Plain paths compare
// as path_compare orders them by their bytes alone, with '/' sorting before
// every other byte.
bool is_plain_path(std::string_view path) {
  size_t i = !path.empty() && path[0] == '/' ? 1 : 0;
  if (i == path.size()) return true;
  while (true) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == path.size()) return true;
    i = end + 1;
  }
}

int compare_plain_paths(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  // Paths of a project share long beginnings: eight bytes at a time.
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x != y) {
        i += static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
        break;
      }
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  if (a[i] == '/') return -1;
  if (b[i] == '/') return 1;
  return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
}

// The path_hash of a file's path and of its extension-less forms.
struct FileHashes {
  size_t file = 0;
  // At most three extension-less forms: a.b.c.d.ts gives a.b.c.d, a.b.c,
  // a.b. A name without an extension is its own form.
  size_t forms[3] = {};
  int form_count = 0;
};

// From the file's path, its directory (path_parent) and the directory's
// path_hash.
FileHashes file_hashes(std::string_view path, std::optional<std::string_view> parent, size_t parent_hash) {
  FileHashes out;
  const std::string_view name = path_file_name(path);
  // A plain path's hash runs over its names in order, so the directory's
  // hash, each form's and the file's follow one another: the path's bytes
  // are hashed once. A form ending in "." or ".." (a name starting with
  // "..") would not be a name: such paths take the long way.
  if (parent && is_plain_path(path) && !name.starts_with("..")) {
    size_t stem_ends[3];
    int stems = 0;
    for (size_t end = name.size(); stems < 3;) {
      const size_t dot = name.rfind('.', end - 1);
      if (dot == std::string_view::npos || dot == 0) break;
      stem_ends[stems++] = end = dot;
    }
    size_t hash = parent_hash;
    size_t hashed = 0;  // bytes of `name` in `hash`
    for (int i = stems; i-- > 0;) {
      const std::string_view stem = name.substr(0, stem_ends[i]);
      hash = hashed == 0 ? path_hash_push(hash, stem) : path_hash_extend(hash, stem.substr(hashed));
      hashed = stem.size();
      out.forms[out.form_count++] = hash;
    }
    out.file = hashed == 0 ? path_hash_push(hash, name) : path_hash_extend(hash, name.substr(hashed));
    if (stems == 0) out.forms[out.form_count++] = out.file;
    return out;
  }
  out.file = path_hash(path);
  std::string_view form = path;
  if (auto stripped = path_without_extension(form)) form = *stripped;
  out.forms[out.form_count++] = path_hash(form);
  for (int i = 0; i < 2; ++i) {
    auto stripped = path_without_extension(form);
    if (!stripped) break;
    form = *stripped;
    out.forms[out.form_count++] = path_hash(form);
  }
  return out;
}

}  // namespace

void ProjectIndex::reserve(size_t file_count) {
  // A file's path and its extension-less form; directories are few.
  path_marks.reserve(2 * file_count);
  file_ids.reserve(file_count);
  files_by_path_.reserve(file_count);
}

size_t ProjectIndex::mark_as_file(std::string_view path) {
  const std::optional<std::string_view> parent = path_parent(path);
  const size_t parent_hash = parent ? path_hash(*parent) : 0;
  if (parent) path_marks.add(parent_hash, kKnownPath);
  const FileHashes hashes = file_hashes(path, parent, parent_hash);
  for (int i = 0; i < hashes.form_count; ++i) path_marks.add(hashes.forms[i], kKnownPath);
  path_marks.add(hashes.file, kFilePath);
  return hashes.file;
}

void ProjectIndex::add_file(std::string_view path, uint32_t id) {
  const size_t hash = mark_as_file(path);
  // The table's copy of the path outlives the caller's text.
  files_by_path_.emplace_back(file_ids.insert_or_assign(path, id, hash), id);
  finished_ = false;
}

void ProjectIndex::add_link(std::string_view path) {
  links_.insert_or_assign(path, 0, mark_as_file(path));
  const size_t depth = path_depth(path);
  link_min_depth_ = std::min(link_min_depth_, depth);
  link_max_depth_ = std::max(link_max_depth_, depth);
}

namespace {

// The real path of `path` into `out`, however long; false when it leads
// nowhere. `path` is copied first: the system call wants it ended by a
// '\0'.
bool system_real_path(std::string_view path, std::string* out) {
  std::string& text = per_thread<LinkScratch>().query;
  text.assign(path);
  return real_path_any_length(text.c_str(), out);
}

}  // namespace

std::optional<uint32_t> ProjectIndex::linked_file_id(std::string_view path, size_t hash) const {
  if (!links_.contains(path, hash)) return std::nullopt;
  std::string& real = per_thread<LinkScratch>().target;
  if (!system_real_path(path, &real)) return std::nullopt;
  return file_ids.find(real);
}

bool ProjectIndex::real_path_through_link(std::string_view path, std::string* out, bool* whole) const {
  if (links_.empty()) return false;
  // The deepest leading part that is a link. The leading parts of a
  // canonical path are hashed as they grow, one name at a time; depths
  // outside the links' are passed over. Other paths take each part whole.
  const bool canonical = canonical_path_hash(path).has_value();
  const size_t min_depth = canonical ? link_min_depth_ : 0;
  const size_t max_depth = canonical ? link_max_depth_ : SIZE_MAX;
  size_t link_end = 0;
  size_t depth = 0;
  size_t hash = path_hash(std::string_view());
  size_t i = 0;
  if (path.starts_with('/')) {
    hash = path_hash("/");
    depth = 1;
    i = 1;
  }
  while (i < path.size() && depth < max_depth) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(i, end - i);
    const std::string_view lead = path.substr(0, end);
    ++depth;
    hash = canonical && name != ".." ? path_hash_push(hash, name) : path_hash(lead);
    if (depth >= min_depth && links_.contains(lead, hash)) link_end = end;
    i = end + 1;
  }
  if (link_end == 0) return false;
  if (!system_real_path(path.substr(0, link_end), out)) return false;
  out->append(path.substr(link_end));
  if (whole) *whole = link_end == path.size();
  return true;
}

void ProjectIndex::finish() {
  // Nearly every path is plain and compares by its bytes; the others take
  // path_compare.
  struct Keyed {
    std::string_view path;
    uint32_t id;
    bool plain;
  };
  auto less = [](const Keyed& a, const Keyed& b) {
    return (a.plain && b.plain ? compare_plain_paths(a.path, b.path) : path_compare(a.path, b.path)) < 0;
  };
  // The files come numbered in path order, as a rule: then the order they
  // were added in is the table's, and nothing needs sorting. A path added
  // twice leaves one entry in `file_ids` with the later id: sorted anew.
  bool sorted = files_by_path_.size() == file_ids.size();
  Keyed previous{};
  for (size_t i = 0; i < files_by_path_.size() && sorted; ++i) {
    const Keyed current{files_by_path_[i].first, files_by_path_[i].second, is_plain_path(files_by_path_[i].first)};
    sorted = i == 0 || less(previous, current);
    previous = current;
  }
  if (!sorted) {
    std::vector<Keyed> keyed;
    keyed.reserve(file_ids.size());
    for (const PathTable::Entry& e : file_ids.entries()) keyed.push_back({e.path, e.value, is_plain_path(e.path)});
    std::sort(keyed.begin(), keyed.end(), less);
    files_by_path_.clear();
    files_by_path_.reserve(keyed.size());
    for (const Keyed& k : keyed) files_by_path_.emplace_back(k.path, k.id);
  }
  index_aliases();
  finished_ = true;
}

std::span<const std::pair<std::string_view, uint32_t>> ProjectIndex::files_under(std::string_view dir) const {
  if (!finished_) fatal("project index read before finish()");
  // A directory sorts before everything under it, and everything under it
  // forms one run in path order.
  auto first = std::partition_point(files_by_path_.begin(), files_by_path_.end(),
                                    [&](const auto& f) { return path_compare(f.first, dir) < 0; });
  auto last = first;
  while (last != files_by_path_.end() && path_starts_with(last->first, dir)) ++last;
  return {first, last};
}

namespace {

// The lookup key of the aliases of directory `dir` with key `key`.
void dir_key(uint32_t dir, std::string_view key, std::string* out) {
  out->assign(reinterpret_cast<const char*>(&dir), sizeof dir);
  out->append(key);
}

}  // namespace

void ProjectIndex::index_aliases() {
  alias_dir_ids_ = PathTable();
  alias_dirs_.clear();
  aliases_by_dir_key_.clear();
  alias_min_depth_ = SIZE_MAX;
  alias_max_depth_ = 0;
  std::string key;
  for (size_t i = 0; i < aliases.size(); ++i) {
    const PathAlias& alias = aliases[i];
    const std::string_view dir = alias.dir.native();
    const uint32_t d = static_cast<uint32_t>(alias_dirs_.size());
    if (alias_dir_ids_.insert(dir, d)) {
      alias_dirs_.emplace_back();
      const size_t depth = path_depth(dir);
      alias_min_depth_ = std::min(alias_min_depth_, depth);
      alias_max_depth_ = std::max(alias_max_depth_, depth);
    }
    const uint32_t at = *alias_dir_ids_.find(dir);
    dir_key(at, alias.key, &key);
    auto [it, added] = aliases_by_dir_key_.try_emplace(key);
    it->second.push_back(static_cast<uint32_t>(i));
    if (added) alias_dirs_[at].key_lengths.push_back(alias.key.size());
  }
  for (AliasDir& dir : alias_dirs_) {
    std::sort(dir.key_lengths.begin(), dir.key_lengths.end(), std::greater<>());
    dir.key_lengths.erase(std::unique(dir.key_lengths.begin(), dir.key_lengths.end()), dir.key_lengths.end());
  }
}

void ProjectIndex::aliases_in_scope(std::string_view specifier, std::string_view importer,
                                    std::vector<uint32_t>* out) const {
  if (!finished_) fatal("project index read before finish()");
  if (alias_dirs_.empty()) return;
  // This thread's buffers, reused from call to call.
  struct Scratch {
    std::vector<size_t> ends;
    std::string key;
  };
  Scratch& scratch = per_thread<Scratch>();
  // Where each leading part of the importer ends: ends[k] for k components.
  std::vector<size_t>& ends = scratch.ends;
  ends.assign(1, 0);
  PathComponents components(importer);
  PathComponent c;
  while (components.next(&c)) {
    ends.push_back(static_cast<size_t>(c.text.data() - importer.data()) + c.text.size());
    // The root and a leading "." can only start the importer, and their
    // views do not point into it.
    if (c.kind == ComponentKind::Root || c.kind == ComponentKind::CurDir) ends.back() = 1;
  }
  // Alias order is deepest directory first, then longer key: the
  // importer's directories from the deepest, each one's keys from the
  // longest. Directories of scope that contain the importer all differ in
  // depth, so this is alias order.
  std::string& key = scratch.key;
  const size_t deepest = std::min(ends.size() - 1, alias_max_depth_);
  for (size_t k = deepest + 1; k-- > alias_min_depth_;) {
    const std::optional<uint32_t> dir = alias_dir_ids_.find(importer.substr(0, ends[k]));
    if (!dir) continue;
    for (size_t length : alias_dirs_[*dir].key_lengths) {
      if (length > specifier.size()) continue;
      dir_key(*dir, specifier.substr(0, length), &key);
      auto it = aliases_by_dir_key_.find(std::string_view(key));
      if (it == aliases_by_dir_key_.end()) continue;
      const bool exact = length == specifier.size();
      for (uint32_t i : it->second) {
        if (aliases[i].prefix ? !exact : exact) out->push_back(i);
      }
    }
  }
}

std::vector<PathAlias> load_project_configs(const ProjectDirs& project, WorkerPool* pool, ConfigFilesByDir* config_files,
                                            ProjectFileProblems* problems) {
  const std::vector<fs::path>& dirs = project.dirs;
  // Most directories hold none of the many names, which their listings
  // tell; the files found are read on the pool, and by their languages in
  // order.
  struct Found {
    const Language* language;
    std::string_view name;
    std::string text;
  };
  auto find = [&](size_t d) {
    std::vector<Found> found;
    std::string text;
    for (const Language* language : LANGUAGES) {
      for (std::string_view name : language->config_file_names()) {
        if (!project.may_hold(d, name) || !read_project_file(dirs[d] / name, &text, problems)) continue;
        found.push_back({language, name, std::move(text)});
        text = std::string();
      }
    }
    return found;
  };
  std::vector<std::vector<Found>> found_by_dir;
  if (pool) {
    std::vector<size_t> positions(dirs.size());
    for (size_t d = 0; d < dirs.size(); ++d) positions[d] = d;
    found_by_dir = pool->map(positions, find);
  } else {
    for (size_t d = 0; d < dirs.size(); ++d) found_by_dir.push_back(find(d));
  }

  std::vector<PathAlias> out;
  ProjectConfigCache cache;
  cache.problems = problems;
  for (size_t d = 0; d < dirs.size(); ++d) {
    for (const Found& f : found_by_dir[d]) {
      if (config_files) (*config_files)[dirs[d]].push_back(f.name);
      for (PathAlias& alias : f.language->read_project_config(dirs[d], f.name, f.text, cache)) {
        out.push_back(std::move(alias));
      }
    }
  }
  return out;
}

void sort_aliases(std::vector<PathAlias>* aliases) {
  std::vector<std::pair<size_t, size_t>> keys;  // (depth, key length) per alias
  std::vector<size_t> order(aliases->size());
  keys.reserve(aliases->size());
  for (size_t i = 0; i < aliases->size(); ++i) {
    order[i] = i;
    keys.emplace_back(path_depth((*aliases)[i].dir.native()), (*aliases)[i].key.size());
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (keys[a].first != keys[b].first) return keys[a].first > keys[b].first;
    return keys[a].second > keys[b].second;
  });
  std::vector<PathAlias> sorted;
  sorted.reserve(aliases->size());
  for (size_t i : order) sorted.push_back(std::move((*aliases)[i]));
  *aliases = std::move(sorted);
}

}  // namespace vrn
