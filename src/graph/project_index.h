// The read-only resolution context of one run: where files are, by path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lang/path_alias.h"
#include "support/path.h"

namespace vrn {

struct GraphFile;

struct ProjectIndex {
  std::vector<fs::path> roots;          // canonical scan roots, in order
  std::vector<PathAlias> aliases;       // deepest dir first, then longer key
  std::vector<fs::path> source_roots;   // sorted, unique
  std::unordered_map<fs::path, uint32_t, PathHash, PathEq> file_ids;  // real path -> id
  // Extension-less forms of every file's path, and every file's directory.
  std::unordered_set<fs::path, PathHash, PathEq> known_paths;

  void add_file(fs::path real_path, uint32_t id);

  std::optional<uint32_t> file_id(const fs::path& path) const {
    auto it = file_ids.find(path);
    if (it == file_ids.end()) return std::nullopt;
    return it->second;
  }
  bool is_known(const fs::path& path) const { return known_paths.count(path) != 0; }
};

// Every alias of every project configuration file in the project's
// directories, unsorted.
std::vector<PathAlias> load_project_configs(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots);

// Sorts aliases stably: deeper `dir` first, then longer `key`.
void sort_aliases(std::vector<PathAlias>* aliases);

}  // namespace vrn
