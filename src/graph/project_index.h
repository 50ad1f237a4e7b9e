// The read-only resolution context of one run: where files are, by path.
//
// Filled in this order: `roots`; add_file for every file in id order;
// `aliases` and `config_files` (load_project_configs, then sort_aliases);
// `source_roots`; then finish(), which builds the lookup tables that
// resolution reads. The index is read-only afterwards and may be read from
// any thread.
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
  // first: it settles most misses without reading `file_ids`.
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

  // Builds the tables below from `file_ids` and `aliases`. Call once, after
  // the last change to either.
  void finish();

  std::optional<uint32_t> file_id(std::string_view path) const { return file_id(path, path_hash(path)); }
  // The same, for a caller that has path_hash(path) at hand already.
  std::optional<uint32_t> file_id(std::string_view path, size_t hash) const {
    if (!may_be_file(hash)) return std::nullopt;
    return file_ids.find(path, hash);
  }
  // False when no file's path can be the path with an extension added, or
  // a name under it: the lookups of such paths need not be made. True when
  // the path is known, or (rarely) when its hash looks like a known path's.
  bool is_known(std::string_view path) const { return may_be_known(path_hash(path)); }

  // What `path_marks` says of the path of this path_hash: false is sure,
  // true is "maybe".
  bool may_be_file(size_t hash) const { return (path_marks.marks(hash) & kFilePath) != 0; }
  bool may_be_known(size_t hash) const { return (path_marks.marks(hash) & kKnownPath) != 0; }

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

  bool finished_ = false;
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
