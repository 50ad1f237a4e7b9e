#include "entry/entry_scan.h"

#include "pipeline/analysis.h"

namespace vrn {

std::unordered_set<fs::path, PathHash, PathEq> project_directories(const std::vector<GraphFile>& files,
                                                                   const std::vector<fs::path>& roots) {
  std::unordered_set<fs::path, PathHash, PathEq> dirs;
  auto is_root = [&](const fs::path& dir) {
    for (const fs::path& root : roots) {
      if (path_equals(dir, root)) return true;
    }
    return false;
  };
  for (const GraphFile& file : files) {
    fs::path dir = file.real_path.parent_path();
    while (!dir.empty()) {
      bool inserted = dirs.insert(dir).second;
      if (!inserted || is_root(dir)) break;
      fs::path parent = dir.parent_path();
      if (path_equals(parent, dir)) break;
      dir = std::move(parent);
    }
  }
  for (const fs::path& root : roots) dirs.insert(root);
  return dirs;
}

// Entry and test classification comes with the entry scan proper; until
// then scripts are the only entries.
EntryScan scan_entries(const std::vector<GraphFile>& files, const std::vector<fs::path>&,
                       const std::vector<std::string>&, const FrameworkSettings&) {
  EntryScan scan;
  for (const GraphFile& file : files) {
    if (file.is_entry || file.file_flags.package_marker) scan.entries.insert(file.id);
  }
  return scan;
}

}  // namespace vrn
