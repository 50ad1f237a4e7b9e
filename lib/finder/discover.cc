#include "finder/discover.h"

#include <algorithm>
#include <system_error>

#include "finder/format_table.h"
#include "support/file.h"

namespace vrn {

// Provisional walk without ignore files; replaced by the parallel,
// gitignore-aware walker.

namespace {

bool wanted(const std::vector<std::string>& formats, std::string_view format) {
  return formats.empty() || std::find(formats.begin(), formats.end(), format) != formats.end();
}

std::optional<std::string> search_map(const FormatMap& map, std::string_view key,
                                      const std::vector<std::string>& formats) {
  for (const auto& [format, names] : map) {
    if (std::find(names.begin(), names.end(), key) == names.end()) continue;
    if (wanted(formats, format)) return format;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> shebang_format(std::string_view line) {
  auto has = [&](std::string_view s) { return line.find(s) != std::string_view::npos; };
  if (has("python3") || has("python")) return "python";
  if (has("node") || has("nodejs")) return "javascript";
  if (has("ruby")) return "ruby";
  if (has("bash") || has("/sh")) return "bash";
  if (has("perl")) return "perl";
  if (has("php")) return "php";
  return std::nullopt;
}

std::optional<std::string> detect_format(const fs::path& path, const std::vector<std::string>& formats,
                                         const FormatMap& format_extensions, const FormatMap& format_filenames) {
  std::string name = path.filename().native();
  if (!name.empty()) {
    if (auto f = search_map(format_filenames, name, formats)) return f;
  }
  std::string_view ext;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) ext = std::string_view(name).substr(dot + 1);
  if (!ext.empty()) {
    if (auto f = search_map(format_extensions, ext, formats)) return f;
    if (auto f = builtin_format_for_extension(ext)) {
      if (wanted(formats, *f)) return std::string(*f);
      return std::nullopt;
    }
  }
  std::string text;
  if (!read_file(path, &text, 1 << 20).ok() || text.empty()) return std::nullopt;
  std::string_view line(text);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > 1 && line.substr(0, 2) == "#!") {
    if (auto f = shebang_format(line); f && wanted(formats, *f)) return std::string(*f);
  }
  return std::nullopt;
}

std::vector<SourceFile> discover(const FindOptions& options) {
  std::vector<SourceFile> out;
  for (const fs::path& root : options.roots) {
    std::error_code ec;
    fs::path canonical = fs::canonical(root, ec);
    if (ec) canonical = root;
    auto visit = [&](const fs::path& walked, const fs::path& below) {
      std::error_code e;
      if (!fs::is_regular_file(walked, e) || fs::is_symlink(fs::symlink_status(walked, e))) return;
      auto format = detect_format(walked, options.formats, options.format_extensions, options.format_filenames);
      if (!format) return;
      fs::path display = below.empty() ? canonical : canonical / below;
      out.push_back({display, *format, display});
    };
    if (fs::is_regular_file(root, ec)) {
      visit(root, {});
      continue;
    }
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      visit(it->path(), it->path().lexically_relative(root));
    }
  }
  std::sort(out.begin(), out.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return out;
}

}  // namespace vrn
