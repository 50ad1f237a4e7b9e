// Provisional walk without ignore files.
#include "finder/walker.h"

#include <system_error>

namespace vrn {

void walk(const fs::path& root, const WalkOptions& options, const std::function<void(const WalkEntry&)>& visit) {
  std::error_code ec;
  auto describe = [&](const fs::path& path, size_t depth) {
    WalkEntry e;
    e.path = path;
    e.depth = depth;
    std::error_code err;
    fs::file_status st = fs::symlink_status(path, err);
    e.is_symlink = fs::is_symlink(st);
    e.is_dir = fs::is_directory(st);
    e.is_file = fs::is_regular_file(st);
    return e;
  };
  WalkEntry top = describe(root, 0);
  if (options.filter && !options.filter(top)) return;
  visit(top);
  if (!top.is_dir) return;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    WalkEntry e = describe(it->path(), static_cast<size_t>(it.depth()) + 1);
    if (options.filter && !options.filter(e)) {
      if (e.is_dir) it.disable_recursion_pending();
      continue;
    }
    visit(e);
  }
}

}  // namespace vrn
