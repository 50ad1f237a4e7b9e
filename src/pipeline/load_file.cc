#include "pipeline/load_file.h"

#include <fcntl.h>

#include <algorithm>

#include "finder/open_at.h"
#include "support/file.h"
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

// relative_path for a path held as text.
std::string relative_text(std::string_view path, const std::vector<fs::path>& roots) {
  for (const fs::path& root : roots) {
    if (path_starts_with(path, std::string_view(root.native()))) return relative_path_below(path, root.native());
  }
  std::string text = utf8_lossy(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

std::optional<ListedFile> list_file(SourceFile file, const std::vector<fs::path>& roots) {
  const Language* language = language_for_format(file.format);
  if (!language) return std::nullopt;
  ListedFile out;
  out.rel_path = relative_text(file.path, roots);
  out.format = std::move(file.format);
  out.real_path = std::move(file.real_path);
  out.language = language;
  out.file_flags = language->file_flags(out.rel_path);
  return out;
}

bool read_file_bytes(const std::string& path, std::string* bytes) {
  return read_regular_at(AT_FDCWD, path.c_str(), bytes, kNoSizeLimit);
}

bool load_text(const std::string& real_path, const Language& language, LoadedText* out, ReadBytes read) {
  out->is_text = false;
  out->lines = 0;
  out->is_script = false;
  if (!read(real_path, &out->bytes)) return false;
  if (is_valid_utf8(out->bytes)) {
    out->is_text = true;
    out->lines = count_lines(out->bytes);
    out->is_script = language.is_script(out->bytes);
  }
  return true;
}

}  // namespace vrn
