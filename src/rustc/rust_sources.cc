#include "rustc/rust_sources.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "finder/open_at.h"
#include "support/file.h"
#include "support/utf8.h"

namespace vrn {

namespace {

constexpr std::array<std::string_view, 3> RUST_SKIP_DIRS = {".git", "target", "node_modules"};

// The extension is exactly "rs" ("x.rs"; a dot file named ".rs" has none).
bool is_rust_file_name(std::string_view name) { return name.size() > 3 && name.ends_with(".rs"); }

}  // namespace

bool skip_rust_walk_dir(const WalkItem& entry) {
  if (!entry.is_dir) return true;
  return std::find(RUST_SKIP_DIRS.begin(), RUST_SKIP_DIRS.end(), entry.name) == RUST_SKIP_DIRS.end();
}

uint32_t count_text_lines(std::string_view text) {
  auto lines = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

RustSourceCount count_rust_sources(const std::vector<fs::path>& roots, bool no_gitignore) {
  RustSourceCount count;
  WalkOptions options;
  options.hidden = false;
  options.follow_symlinks = false;
  options.git_ignore = !no_gitignore;
  std::string text;  // one file's text at a time
  for (const fs::path& root : roots) {
    // One thread: the walk runs on the calling thread.
    walk_parallel(root, options, 1, [&] {
      return WalkVisitor([&](const WalkItem& item) {
        // The root is walked whatever its name: the user asked for it.
        if (item.depth > 0 && !skip_rust_walk_dir(item)) return WalkAction::Skip;
        if (!item.is_file || item.is_symlink || !is_rust_file_name(item.name)) return WalkAction::Continue;
        // Below the root the name is opened in its open directory.
        std::string root_path;
        const bool below = item.dir_fd >= 0;
        if (!below) root_path = item.path;
        if (!read_regular_at(below ? item.dir_fd : AT_FDCWD, below ? item.name.data() : root_path.c_str(), &text,
                             kNoSizeLimit)) {
          return WalkAction::Continue;
        }
        if (!is_valid_utf8(text)) return WalkAction::Continue;
        count.files += 1;
        count.lines += count_text_lines(text);
        return WalkAction::Continue;
      });
    });
  }
  return count;
}

}  // namespace vrn
