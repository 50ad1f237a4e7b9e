// A gitignore-aware directory walker, sequential or parallel.
//
// Ignore precedence, highest first: .ignore files (the deepest that speaks
// wins), then .gitignore files (the deepest that speaks wins, never above
// the repository's root), then the repository's .git/info/exclude, then the
// user's global git excludes file. Within one file the last matching rule
// wins; a negated rule ("!") re-includes. git's rules (.gitignore, exclude,
// global) apply only inside a git repository: below a directory holding a
// ".git" entry, the root's parents included. The ignore files of the root's
// parent directories apply to the paths below the root. The root itself is
// never ignored or filtered. An ignored directory is not entered.
//
// A directory that cannot be opened or listed to its end is named to
// WalkOptions::on_unreadable and walked as far as it was listed, and an
// ignore file that cannot be read to WalkOptions::on_unreadable_file; one that
// vanished during the walk, and metadata that cannot be read, are passed
// over silently. A lack of file descriptors is no such failure: opens wait
// for one (open_any_length), and the walk ends with OutOfDescriptors when
// none comes free. Nor is a lack of memory: the walk throws std::bad_alloc.
// Only regular files are ever opened (ignore files included), so a FIFO
// never blocks the walk. When links are followed, a directory that is its
// own ancestor is not entered again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace vrn {

namespace fs = std::filesystem;

class WorkerPool;

struct WalkEntry {
  fs::path path;        // the root as given, joined with the path below it
  size_t depth = 0;     // 0 for the root itself
  bool is_dir = false;  // link targets count only when links are followed
  bool is_symlink = false;  // the entry itself is a symbolic link
  bool is_file = false;     // a regular file; same rule as is_dir
};

struct WalkOptions {
  bool hidden = true;             // include hidden entries (names starting with ".")
  bool follow_symlinks = false;
  bool git_ignore = true;         // .gitignore files, inside a git repository
  bool git_exclude = true;        // .git/info/exclude
  bool git_global = true;         // the global excludes file of git's config
  bool ignore_files = true;       // .ignore files
  bool parents = true;            // ignore files of the root's parents
  // Entries for which this returns false are skipped; a skipped directory is
  // not entered. Never asked about the root.
  std::function<bool(const WalkEntry&)> filter;
  // Called for each directory read, with its path (in the form of the
  // entries' paths) and the names of all its entries, ignored ones
  // included, each followed by '\0'; on the walking thread, numbered from
  // 0 up to the walk's thread count. For a later step that would otherwise
  // open the directory again.
  std::function<void(size_t thread, std::string_view dir, std::string_view names)> on_listing;
  // Called for each directory that cannot be opened or listed to its end,
  // with its path (as for on_listing) and the errno; on the walking thread,
  // numbered as for on_listing. Not called for a directory that vanished
  // (ENOENT, ENOTDIR) nor for a lack of memory, which throws.
  std::function<void(size_t thread, std::string_view dir, int error)> on_unreadable;
  // Called for each ignore file that the walk would honour and that is
  // there but cannot be read: .ignore, .gitignore, git's exclude files and
  // the git files that lead to them (configuration, a ".git" file naming
  // the git directory). With its path and the errno; a lack of memory
  // throws instead. Files below the root come in the form of the entries'
  // paths, on the walking thread as for on_listing; those above the root
  // come with the path they were read at, on thread 0 before any directory
  // is read; git's global files, which matter only inside a repository,
  // come on thread 0 after the walk, when it met one.
  std::function<void(size_t thread, std::string_view path, int error)> on_unreadable_file;
};

// Walks `root` on the calling thread, calling `visit` for every entry that
// is not ignored, the root included.
void walk(const fs::path& root, const WalkOptions& options, const std::function<void(const WalkEntry&)>& visit);

// What a visitor tells the walk after seeing an entry.
enum class WalkAction : uint8_t {
  Continue,
  Skip,  // do not enter this directory
  Quit,  // stop the whole walk as soon as possible
};

// One entry as the walk sees it; the views live only during the visit.
struct WalkItem {
  std::string_view path;  // the root as given, joined with the path below it
  std::string_view name;  // the last component; name.data() ends with '\0'
  uint32_t depth = 0;     // 0 for the root itself
  bool is_dir = false;    // link targets count only when links are followed
  bool is_file = false;   // a regular file; same rule as is_dir
  bool is_symlink = false;
  // The open parent directory, for *at() calls with `name`; -1 for the
  // root, whose `path` is then used from the current directory.
  int dir_fd = -1;
};

using WalkVisitor = std::function<WalkAction(const WalkItem&)>;

// The threads of a parallel walk: the processors available, at most 12;
// 1 when that number cannot be determined.
size_t default_walk_threads();

// Walks `root` on `threads` threads (0: default_walk_threads(); 1: the
// calling thread alone). `make_visitor` is called on the calling thread
// once per walking thread before the walk starts; each visitor is then used
// by its thread only. The order of visits is not defined; the call returns
// when the walk is over. `options.filter`, when set, is asked before the
// visitor. With a pool of at least `threads` threads, the walk runs on it.
// What a visitor or a read throws ends the walk and is rethrown here.
void walk_parallel(const fs::path& root, const WalkOptions& options, size_t threads,
                   const std::function<WalkVisitor()>& make_visitor, WorkerPool* pool = nullptr);

}  // namespace vrn
