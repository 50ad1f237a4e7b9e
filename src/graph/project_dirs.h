// The project's directories: every ancestor of every file's real path up
// to the scan root that contains it, and every scan root, each with the
// names it holds. The entry scan looks for manifests and frameworks in
// them, the project index for configuration files; with the names at
// hand, neither opens a directory again nor tries a name that is not
// there.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrn {

namespace fs = std::filesystem;

struct GraphFile;
class DirListings;
class WorkerPool;

struct ProjectDirs {
  std::vector<fs::path> dirs;  // in path order, each once
  // Per directory, the names of its entries sorted by bytes; nothing when
  // it could not be listed.
  std::vector<std::optional<std::vector<std::string_view>>> names;
  // The listings read here, which `names` views when the walk had none.
  std::deque<std::string> listed_here;

  // False only when directory `d` was listed and holds no entry `name`:
  // for a directory that could not be listed the file itself must be
  // tried, as it may still open.
  bool may_hold(size_t d, std::string_view name) const;
};

// `listings`, when given, are the directories that the discovery walk
// read, by path; the views of the result point into them, so they must
// outlive it. A directory not among them is listed here, on the pool when
// one is given.
ProjectDirs project_dirs(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots,
                         const DirListings* listings = nullptr, WorkerPool* pool = nullptr);

}  // namespace vrn
