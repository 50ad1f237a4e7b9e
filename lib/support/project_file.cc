#include "support/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "support/out_of_memory.h"
#include "support/utf8.h"

namespace vrn {

void ProjectFileProblems::cannot_read(std::string path, std::string reason) {
  std::lock_guard<std::mutex> lock(mu_);
  problems_.push_back({std::move(path), std::move(reason), false});
}

void ProjectFileProblems::cannot_parse(std::string path, std::string reason) {
  std::lock_guard<std::mutex> lock(mu_);
  problems_.push_back({std::move(path), std::move(reason), true});
}

std::vector<ProjectFileProblem> ProjectFileProblems::take() {
  std::vector<ProjectFileProblem> out;
  {
    std::lock_guard<std::mutex> lock(mu_);
    out.swap(problems_);
  }
  // Several readers may meet one file, on threads in any order: the
  // problems are ordered in full, so the one kept does not depend on that.
  std::sort(out.begin(), out.end(), [](const ProjectFileProblem& a, const ProjectFileProblem& b) {
    return std::tie(a.path, a.refused, a.reason) < std::tie(b.path, b.refused, b.reason);
  });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const ProjectFileProblem& a, const ProjectFileProblem& b) { return a.path == b.path; }),
            out.end());
  return out;
}

bool is_absent_error(int error) { return error == ENOENT || error == ENOTDIR; }

bool failed_file_is_there(int dir_fd, const char* path, int error) {
  throw_if_out_of_memory(error);
  if (error == 0 || is_absent_error(error)) return false;
  struct stat st;
  return error != EACCES || ::fstatat(dir_fd, path, &st, 0) == 0;
}

bool read_project_file(const fs::path& path, std::string* out, ProjectFileProblems* problems, uint64_t max_bytes,
                       OverLimit over_limit) {
  ReadResult read = read_file(path, out, max_bytes);
  if (read.ok()) {
    if (!is_valid_utf8(*out)) *out = utf8_lossy(*out);
    return true;
  }
  // read.code 0: no regular file there (a directory, a FIFO...).
  if (!failed_file_is_there(AT_FDCWD, path.c_str(), read.code)) return false;
  if (read.status == ReadStatus::TooLarge && over_limit == OverLimit::Skip) return false;
  if (problems) problems->cannot_read(path.native(), read.error);
  return false;
}

}  // namespace vrn
