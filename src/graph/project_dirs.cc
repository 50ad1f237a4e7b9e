#include "graph/project_dirs.h"

#include <algorithm>
#include <unordered_set>

#include "finder/dir_listings.h"
#include "finder/pool_parts.h"
#include "pipeline/graph_file.h"
#include "support/path.h"

namespace vrn {

namespace {

// The directory of a path as fs::path::parent_path gives it: the text
// before the last '/' ("/" for a name at the root, empty for a bare name).
std::string_view parent_text(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  while (slash > 0 && path[slash - 1] == '/') --slash;
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

bool ProjectDirs::may_hold(size_t d, std::string_view name) const {
  if (!names[d]) return true;
  return std::binary_search(names[d]->begin(), names[d]->end(), name);
}

ProjectDirs project_dirs(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots,
                         const DirListings* listings, WorkerPool* pool) {
  // Climbs from each file's directory, stopping at a directory already
  // found or at a root; the views point into the files' real paths.
  std::unordered_set<std::string_view, PathHash, PathEq> found;
  auto is_root = [&](std::string_view dir) {
    return std::any_of(roots.begin(), roots.end(), [&](const fs::path& root) { return path_equals(dir, root.native()); });
  };
  std::string_view last_dir;
  for (const GraphFile& file : files) {
    // The files of a directory mostly come one after another, and a file
    // beside the one before adds nothing.
    std::string_view dir = parent_text(file.real_path);
    if (!last_dir.empty() && dir == last_dir) continue;
    last_dir = dir;
    while (!dir.empty()) {
      if (!found.insert(dir).second || is_root(dir)) break;
      std::string_view parent = parent_text(dir);
      if (path_equals(parent, dir)) break;
      dir = parent;
    }
  }
  std::vector<std::string_view> sorted(found.begin(), found.end());
  for (const fs::path& root : roots) {
    if (!found.contains(root.native())) sorted.push_back(root.native());
  }
  std::sort(sorted.begin(), sorted.end(), [](std::string_view a, std::string_view b) { return path_compare(a, b) < 0; });
  sorted.erase(std::unique(sorted.begin(), sorted.end(), [](std::string_view a, std::string_view b) {
                 return path_equals(a, b);
               }),
               sorted.end());

  ProjectDirs out;
  out.dirs.reserve(sorted.size());
  for (std::string_view d : sorted) out.dirs.emplace_back(d);
  out.names.resize(sorted.size());
  // Directories the walk did not read (above a root given as a file, or
  // reached through links) are listed once, here.
  std::vector<std::optional<std::string>> read(sorted.size());
  for_each_part(pool, sorted.size(), 64, [&](size_t, size_t begin, size_t end) {
    for (size_t d = begin; d < end; ++d) {
      std::optional<std::string_view> listing = listings ? listings->find(out.dirs[d].native()) : std::nullopt;
      if (listing) {
        out.names[d] = sorted_names(*listing);
      } else if ((read[d] = list_directory(out.dirs[d].native()))) {
        out.names[d] = std::vector<std::string_view>();
      }
    }
  });
  for (size_t d = 0; d < sorted.size(); ++d) {
    if (!read[d]) continue;
    out.names[d] = sorted_names(out.listed_here.emplace_back(std::move(*read[d])));
  }
  return out;
}

}  // namespace vrn
