// Which files are entry points and which are tests, decided before any file
// is analysed; and which frameworks are in force where.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/active_framework.h"
#include "framework/framework_settings.h"
#include "support/path.h"

namespace vrn {

struct GraphFile;

struct EntryScan {
  // (name, detection directory), sorted by name then directory, unique.
  std::vector<std::pair<std::string, fs::path>> frameworks;
  std::vector<ActiveFramework> active;
  // Detection directory -> positions in `active`.
  std::unordered_map<fs::path, std::vector<size_t>, PathHash, PathEq> frameworks_by_dir;
  std::unordered_set<uint32_t> entries;  // file indexes
  std::unordered_set<uint32_t> tests;
};

EntryScan scan_entries(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots,
                       const std::vector<std::string>& entry_patterns, const FrameworkSettings& frameworks);

// Every ancestor directory of every file's real path up to the scan root
// that contains it, and every scan root.
std::unordered_set<fs::path, PathHash, PathEq> project_directories(const std::vector<GraphFile>& files,
                                                                   const std::vector<fs::path>& roots);

}  // namespace vrn
