// The names under which the project files that could not be used are
// reported: relative to the scan roots, as the source files are; under the
// scanned path of a link for a file reached through one; and each file
// once, however many readers met it under however many paths.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/analysis.h"
#include "support/project_file.h"

namespace vrn {

namespace fs = std::filesystem;

struct NamedProjectFile {
  std::string read_path;  // as it was read
  UnreadablePath shown;   // relative to the roots; outside them, whole
};

// `problems` as ProjectFileProblems::take gives them; `links` as the walk
// recorded them (the real path of each link's directory joined with its
// name). Two problems are one file only when both paths lead to the same
// file; the first in `problems` order stays. A path outside the roots that
// lies at or below the target of a link is named through that link (the
// one whose target is the longest), and again while the result stays
// outside, a bounded number of times. In `problems` order.
std::vector<NamedProjectFile> name_project_files(std::vector<ProjectFileProblem> problems,
                                                 const std::vector<fs::path>& roots,
                                                 const std::vector<std::string>& links);

}  // namespace vrn
