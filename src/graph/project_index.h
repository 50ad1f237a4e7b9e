// The read-only resolution context of one run: where files are, by path.
//
// Filled in this order: `roots`; add_file for every file in id order;
// add_link for every symbolic link discovery met; `aliases` and
// `config_files` (load_project_configs, then sort_aliases); `source_roots`;
// then finish(), which builds the lookup tables that resolution reads. The
// index is read-only afterwards and may be read from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graph/path_filter.h"
#include "graph/path_table.h"
#include "graph/project_dirs.h"
#include "lang/path_alias.h"
#include "support/path.h"
#include "support/project_file.h"

namespace vrn {

class WorkerPool;

// Hashes text keys so that maps keyed by std::string accept string_view
// lookups without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// The project configuration files found, by directory. The names are the
// languages' constant `config_file_names`, so they outlive the index.
using ConfigFilesByDir = std::unordered_map<fs::path, std::vector<std::string_view>, PathHash, PathEq>;

// Paths are kept as text in flat tables: resolution builds and looks up
// candidate paths by the million. Keys compare and hash as paths, component
// by component.
struct ProjectIndex {
  std::vector<fs::path> roots;          // canonical scan roots, in order
  std::vector<PathAlias> aliases;       // deepest dir first, then longer key
  std::vector<fs::path> source_roots;   // sorted, unique
  ConfigFilesByDir config_files;        // where a project starts, as its tools see it
  PathTable file_ids;     // real path -> id
  // Marks every file's path (kFilePath) and every known path (kKnownPath):
  // the extension-less forms of a file's path, and its directory. Asked
  // first: it settles most misses without reading `file_ids`. A recorded
  // link is marked as a file would be, so probes reach it.
  PathFilter path_marks;
  static constexpr uint32_t kFilePath = 1;
  static constexpr uint32_t kKnownPath = 2;

  ProjectIndex() = default;
  // Not copied: the tables of finish() point into `file_ids`'s keys.
  ProjectIndex(const ProjectIndex&) = delete;
  ProjectIndex& operator=(const ProjectIndex&) = delete;
  ProjectIndex(ProjectIndex&&) = default;
  ProjectIndex& operator=(ProjectIndex&&) = default;

  // Makes room for `file_count` files, so that add_file does not grow the
  // tables step by step.
  void reserve(size_t file_count);
  void add_file(std::string_view real_path, uint32_t id);
  // Records a symbolic link (the real path of its directory joined with its
  // name). A path that leads through one names the file at its real path,
  // as the runtimes and compilers read it.
  void add_link(std::string_view path);

  // Builds the tables below from `file_ids` and `aliases`. Call once, after
  // the last change to either.
  void finish();

  std::optional<uint32_t> file_id(std::string_view path) const { return file_id(path, path_hash(path)); }
  // The same, for a caller that has path_hash(path) at hand already.
  std::optional<uint32_t> file_id(std::string_view path, size_t hash) const {
    if (!may_be_file(hash)) return std::nullopt;
    return find_file(path, hash);
  }
  // file_id for a caller that asked may_be_file already. A path that is a
  // recorded link gives the file at its real path.
  std::optional<uint32_t> find_file(std::string_view path, size_t hash) const {
    if (auto id = file_ids.find(path, hash)) return id;
    if (links_.empty()) return std::nullopt;
    return linked_file_id(path, hash);
  }
  // False when no file's path can be the path with an extension added, or
  // a name under it: the lookups of such paths need not be made. True when
  // the path is known, or (rarely) when its hash looks like a known path's.
  bool is_known(std::string_view path) const { return may_be_known(path_hash(path)); }

  // What `path_marks` says of the path of this path_hash: false is sure,
  // true is "maybe".
  bool may_be_file(size_t hash) const { return (path_marks.marks(hash) & kFilePath) != 0; }
  bool may_be_known(size_t hash) const { return (path_marks.marks(hash) & kKnownPath) != 0; }

  bool has_links() const { return !links_.empty(); }
  // When a leading part of `path` (the whole of it included) is a recorded
  // link: `path` with the deepest such part replaced by that part's real
  // path, into `out`, which must not hold `path`; `whole` tells whether
  // that part was the whole path. The file system is asked once, and only
  // then: false, without a system call, when no leading part is a recorded
  // link; false also when the link leads nowhere.
  bool real_path_through_link(std::string_view path, std::string* out, bool* whole = nullptr) const;

  // Links one path may lead through, one after the other, before a lookup
  // gives up (as the system's own limit on links in a path).
  static constexpr size_t kMaxLinkHops = 40;

  // `find` (real path, whole) at the real form of `path` after each link on
  // it, deepest first, until it gives a file: a real path may lead through
  // further links. `whole`: the link was the whole path, so only what lies
  // inside it is new (the names beside it were looked up already). Nothing
  // when no recorded link is on the path.
  template <typename Find>
  std::optional<uint32_t> find_through_links(std::string_view path, Find&& find) const {
    if (links_.empty()) return std::nullopt;
    std::string real[2];  // the last hop's path and this one's
    std::string_view current = path;
    for (size_t hop = 0; hop < kMaxLinkHops; ++hop) {
      std::string& next = real[hop % 2];
      bool whole = false;
      if (!real_path_through_link(current, &next, &whole)) break;
      if (auto id = find(std::string_view(next), whole)) return id;
      if (whole) break;  // nothing lies behind it that `find` did not see
      current = next;
    }
    return std::nullopt;
  }

  // The files whose path lies under `dir` (component-wise, `dir` itself
  // included), in path order.
  std::span<const std::pair<std::string_view, uint32_t>> files_under(std::string_view dir) const;

  // Appends to `out`, in alias order, the positions in `aliases` of the
  // aliases that have `importer` in scope (their `dir` is a leading part of
  // it) and whose key matches `specifier`: equal to it, or for a prefix
  // alias a strict beginning of it. Only the importer's own directories and
  // the specifier's beginnings are looked up, so the cost does not grow
  // with the number of aliases or packages in the project.
  void aliases_in_scope(std::string_view specifier, std::string_view importer, std::vector<uint32_t>* out) const;

 private:
  // The tables of aliases_in_scope, from `aliases`.
  void index_aliases();

  // Marks the path, its extension-less forms and its directory in
  // `path_marks`, as a file's; returns the path's path_hash.
  size_t mark_as_file(std::string_view path);
  // The file at the real path of `path`, when `path` is a recorded link.
  std::optional<uint32_t> linked_file_id(std::string_view path, size_t hash) const;

  bool finished_ = false;
  // Recorded links, with the depths (path_depth) of the shallowest and the
  // deepest, so a path's leading parts outside them are not looked up.
  PathTable links_;
  size_t link_min_depth_ = SIZE_MAX;
  size_t link_max_depth_ = 0;
  // Keys of file_ids, path order. add_file appends to it; finish() sorts it
  // when the files did not come in path order.
  std::vector<std::pair<std::string_view, uint32_t>> files_by_path_;

  // The aliases of one directory of scope: the distinct lengths of their
  // keys, longest first, as alias order takes them.
  struct AliasDir {
    std::vector<size_t> key_lengths;
  };
  PathTable alias_dir_ids_;  // `dir` -> position in alias_dirs_
  std::vector<AliasDir> alias_dirs_;
  // The depths of the directories of scope, so an importer's directories
  // outside them are not looked up.
  size_t alias_min_depth_ = 0;
  size_t alias_max_depth_ = 0;
  // Alias positions, ascending, by their directory's position (four bytes)
  // followed by their key.
  std::unordered_map<std::string, std::vector<uint32_t>, TextHash, std::equal_to<>> aliases_by_dir_key_;
};

// The path without the extension of its file name ("a/b.d.ts" gives
// "a/b.d"), or nothing when the name has none: no '.', or only a leading
// one (".env"); "." and ".." have none either.
std::optional<std::string_view> path_without_extension(std::string_view path);

// Every alias of every project configuration file in the project's
// directories (project_dirs), unsorted. Directories are taken in path
// order, so the result does not depend on hashing. With a pool, the files
// are read on it. With `config_files`, the files read are listed there by
// directory. With `problems`, the files that are there but cannot be read
// or parsed (those an "extends" chain or a workspace search reaches too)
// are noted there.
std::vector<PathAlias> load_project_configs(const ProjectDirs& project, WorkerPool* pool = nullptr,
                                            ConfigFilesByDir* config_files = nullptr,
                                            ProjectFileProblems* problems = nullptr);

// Sorts aliases stably: deeper `dir` first, then longer `key`.
void sort_aliases(std::vector<PathAlias>* aliases);

}  // namespace vrn
