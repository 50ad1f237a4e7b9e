// What the readers of project configuration files learn about files other
// than the one they were handed, kept for one run: every package of a
// repository asks about the same directories above it, so each of them is
// looked at (and its manifest parsed) once. Used on the main thread only.
#pragma once

#include <filesystem>
#include <unordered_map>

#include "support/path.h"
#include "support/project_file.h"

namespace vrn {

struct ProjectConfigCache {
  // Directory -> whether it is a workspace root.
  std::unordered_map<fs::path, bool, PathHash, PathEq> workspace_roots;
  // Where the files that cannot be read or parsed are noted; none: nowhere.
  ProjectFileProblems* problems = nullptr;
};

}  // namespace vrn
