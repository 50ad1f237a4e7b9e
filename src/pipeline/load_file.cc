#include "pipeline/load_file.h"

#include <algorithm>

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

std::optional<LoadedFile> load_file(SourceFile file, const std::vector<fs::path>& roots) {
  const Language* language = language_for_format(file.format);
  if (!language) return std::nullopt;
  LoadedFile out;
  out.rel_path = relative_path(file.path, roots);
  std::string bytes;
  ReadResult r = read_file(file.real_path, &bytes);
  if (!r.ok()) return std::nullopt;
  out.format = std::move(file.format);
  out.real_path = std::move(file.real_path);
  out.language = language;
  if (is_valid_utf8(bytes)) {
    out.lines = count_lines(bytes);
    out.is_script = language->is_script(bytes);
    out.text = std::move(bytes);
  }
  out.file_flags = language->file_flags(out.rel_path);
  return out;
}

}  // namespace vrn
