#include "pipeline/load_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "finder/open_at.h"
#include "support/file.h"
#include "support/out_of_memory.h"
#include "support/path.h"
#include "support/utf8.h"

namespace vrn {

uint32_t count_lines(std::string_view text) {
  if (text.empty()) return 0;
  auto n = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
  if (text.back() != '\n') ++n;
  return n;
}

namespace {

// The path below `root` when `path` holds the root's text, "/" and then
// names alone (no empty, "." or ".." component, which the components would
// drop or keep): a discovered path most often, whose relative path is then
// its tail, found without splitting either path into components. Nothing
// otherwise. An absolute root without a trailing "/" is taken alone: its
// components are then those of the path's head.
std::optional<std::string_view> plain_tail(std::string_view path, std::string_view root) {
  if (root.empty() || root.front() != '/' || (root.size() > 1 && root.back() == '/')) return std::nullopt;
  if (!path.starts_with(root)) return std::nullopt;
  size_t at = root.size();
  if (root.size() > 1) {
    if (path.size() <= at || path[at] != '/') return std::nullopt;
    ++at;
  }
  const std::string_view tail = path.substr(at);
  for (size_t begin = 0; begin <= tail.size();) {
    size_t end = tail.find('/', begin);
    if (end == std::string_view::npos) end = tail.size();
    const std::string_view name = tail.substr(begin, end - begin);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    begin = end + 1;
  }
  return tail;
}

// relative_path for a path held as text.
std::string relative_text(std::string_view path, const std::vector<fs::path>& roots) {
  // The whole path under no root; a plain tail takes what
  // relative_path_below does to the text once it is joined.
  std::string_view below = path;
  for (const fs::path& root : roots) {
    if (std::optional<std::string_view> tail = plain_tail(path, root.native())) {
      below = *tail;
      break;
    }
    if (path_starts_with(path, std::string_view(root.native()))) return relative_path_below(path, root.native());
  }
  return utf8_lossy(below);
}

}  // namespace

GraphFile list_file(SourceFile file, const Language& language, const std::vector<fs::path>& roots) {
  GraphFile out;
  out.rel_path = relative_text(file.path, roots);
  // The display path is read from unless links gave another.
  out.real_path = file.real_path.empty() ? std::move(file.path) : std::move(file.real_path);
  out.format = std::move(file.format);
  out.language = language.name();
  out.file_flags = language.file_flags(out.rel_path);
  return out;
}

bool read_file_bytes(const std::string& path, std::string* bytes, int* error) {
  return read_regular_at(AT_FDCWD, path.c_str(), bytes, kNoSizeLimit, error);
}

bool load_text(const std::string& real_path, const Language& language, LoadedText* out, ReadBytes read) {
  out->is_text = false;
  out->lines = 0;
  out->is_script = false;
  out->read_error = 0;
  int error = 0;
  if (!read(real_path, &out->bytes, &error)) {
    out->bytes.clear();
    throw_if_out_of_memory(error);
    // Deleted since discovery, or no regular file any more: gone, as if
    // never found.
    if (error == 0 || is_absent_error(error)) return false;
    out->read_error = error;
    return true;
  }
  if (is_valid_utf8(out->bytes)) {
    out->is_text = true;
    out->lines = count_lines(out->bytes);
    out->is_script = language.is_script(out->bytes);
  }
  return true;
}

}  // namespace vrn
