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

bool failed_file_is_there(int dir_fd, const char* path, int error) {
  throw_if_out_of_memory(error);
  if (error == 0 || is_absent_error(error)) return false;
  struct stat st;
  return error != EACCES || ::fstatat(dir_fd, path, &st, 0) == 0;
}

namespace {

// A text that starts with the byte-order mark of UTF-16 (little or big
// endian), decoded to UTF-8 without the mark; a surrogate that is not half
// of a pair becomes U+FFFD, and an odd last byte is dropped, as node and
// the TypeScript compiler drop it. False for other texts.
bool decode_utf16(std::string_view bytes, std::string* out) {
  const bool little = bytes.starts_with("\xFF\xFE");
  if (!little && !bytes.starts_with("\xFE\xFF")) return false;
  auto unit = [&](size_t at) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    return little ? (char32_t{b} << 8 | a) : (char32_t{a} << 8 | b);
  };
  std::string text;
  text.reserve(bytes.size());
  size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    append_utf8(&text, cp);
  }
  *out = std::move(text);
  return true;
}

}  // namespace

bool read_project_file(const fs::path& path, std::string* out, ProjectFileProblems* problems, uint64_t max_bytes,
                       OverLimit over_limit) {
  ReadResult read = read_file(path, out, max_bytes);
  if (read.ok()) {
    if (!is_valid_utf8(*out) && !decode_utf16(*out, out)) *out = utf8_lossy(*out);
    return true;
  }
  // read.code 0: no regular file there (a directory, a FIFO...).
  if (!failed_file_is_there(AT_FDCWD, path.c_str(), read.code)) return false;
  if (read.status == ReadStatus::TooLarge && over_limit == OverLimit::Skip) return false;
  if (problems) problems->cannot_read(path.native(), read.error);
  return false;
}

}  // namespace vrn
