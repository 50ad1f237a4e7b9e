// A gitignore-aware directory walker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace vrn {

namespace fs = std::filesystem;

struct WalkEntry {
  fs::path path;        // the root as given, joined with the path below it
  size_t depth = 0;     // 0 for the root itself
  bool is_dir = false;  // the entry itself (links not followed)
  bool is_symlink = false;
  bool is_file = false;
};

struct WalkOptions {
  bool hidden = true;             // include hidden entries
  bool follow_symlinks = false;
  bool git_ignore = true;         // .gitignore files, inside a git repository
  bool git_exclude = true;        // .git/info/exclude
  bool git_global = true;         // the global excludes file of git's config
  bool ignore_files = true;       // .ignore files
  bool parents = true;            // ignore files of the root's parents
  // Entries for which this returns false are skipped; a skipped directory is
  // not entered.
  std::function<bool(const WalkEntry&)> filter;
};

// Walks `root` on the calling thread, calling `visit` for every entry that
// is not ignored, the root included. Unreadable entries are skipped.
void walk(const fs::path& root, const WalkOptions& options, const std::function<void(const WalkEntry&)>& visit);

}  // namespace vrn
