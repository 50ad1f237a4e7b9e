// The files a run reads to learn about the project rather than to analyse
// it: manifests, configuration files, ignore files. One that is there but
// cannot be read, or that its reader cannot parse, changes what the run
// knows about every file, so it is named and counted, never passed over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "support/file.h"

namespace vrn {

namespace fs = std::filesystem;

struct ProjectFileProblem {
  std::string path;      // as it was read
  std::string reason;    // the system's reason, or what the reader refused
  bool refused = false;  // it was read, but its reader could not parse it
};

// Problems noted from any thread.
class ProjectFileProblems {
 public:
  void cannot_read(std::string path, std::string reason);
  void cannot_parse(std::string path, std::string reason);
  // Everything noted, by path bytes, each path once; the list is left empty.
  std::vector<ProjectFileProblem> take();

 private:
  std::mutex mu_;
  std::vector<ProjectFileProblem> problems_;
};

// Whether the file `path` (below `dir_fd`, which may be AT_FDCWD) whose
// read failed with `error` is known to be there: the error says nothing of
// a missing file or of a lack of memory (which throws), and refused access
// came from the file itself, not from a directory above it that cannot be
// searched (its metadata can be read).
bool failed_file_is_there(int dir_fd, const char* path, int error);

// What a file larger than the limit of a read is: one that could not be
// read (the limit guards memory), or one left out by rule.
enum class OverLimit : uint8_t { Problem, Skip };

// Reads a project file whole as UTF-8 text, as the tools that read these
// files take it: a text that starts with the byte-order mark of UTF-16 is
// decoded from that, and other bytes that are not UTF-8 become U+FFFD.
// False, with nothing noted,
// when no regular file is known to be at the path; false, with the problem
// noted in `problems` when given, when one is there but cannot be read or
// is larger than `max_bytes` (unless `over_limit` skips it). Throws
// std::bad_alloc when memory runs out.
bool read_project_file(const fs::path& path, std::string* out, ProjectFileProblems* problems,
                       uint64_t max_bytes = kConfigFileLimit, OverLimit over_limit = OverLimit::Problem);

}  // namespace vrn
