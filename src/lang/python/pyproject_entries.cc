// Entry modules of pyproject.toml, read by lines: a TOML parse would reject
// a whole file for one slip that does not touch the tables read here.
#include "lang/python/pyproject_entries.h"

#include "lang/python/python_language.h"
#include "support/path.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

namespace {

// Exact match for the three script tables; prefix match for entry-point groups and Poetry plugins,
// so a subtable header such as "project.entry-points.console_scripts" also counts.
bool is_entry_table(std::string_view name) {
  return name == "project.scripts" || name == "project.gui-scripts" || name == "tool.poetry.scripts" ||
         name.starts_with("project.entry-points") || name.starts_with("tool.poetry.plugins");
}

// Letters, digits (Unicode), "." and "_" only, and at least one of them.
bool is_module_name(std::string_view text) {
  if (text.empty()) return false;
  size_t pos = 0;
  while (pos < text.size()) {
    // decode_utf8 advances pos past the whole code point, so multi-byte letters and digits are
    // checked as single characters.
    char32_t cp = decode_utf8(text, &pos);
    if (!(is_alphabetic(cp) || is_numeric(cp) || cp == '.' || cp == '_')) return false;
  }
  return true;
}

// The value without surrounding quotes, spaces and commas.
std::string_view strip_value(std::string_view value) {
  // A line like `cli = "pkg.cli:main",` yields pkg.cli:main; a value made only of these characters
  // yields empty.
  constexpr std::string_view kStrip = "\"' ,";
  size_t start = value.find_first_not_of(kStrip);
  if (start == std::string_view::npos) return {};
  size_t end = value.find_last_not_of(kStrip);
  return value.substr(start, end - start + 1);
}

// The module of one `name = "module:attr"` line, or empty.
std::string_view entry_module(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view value = strip_value(trim_unicode(line.substr(eq + 1)));
  // With no ':' the whole value is the module. An inline table such as `{ reference = ... }` keeps
  // its braces and spaces, so is_module_name rejects it.
  std::string_view module = trim_unicode(value.substr(0, value.find(':')));
  return is_module_name(module) ? module : std::string_view{};
}

}  // namespace

std::vector<fs::path> module_entry_candidates(const fs::path& dir, std::string_view module) {
  fs::path p = dir;
  fs::path s = dir / "src";
  bool any = false;
  size_t start = 0;
  // `<=` lets the part after the last dot be read. Empty parts from "a..b" or a leading dot are
  // skipped. For example, "pkg.cli" gives dir/pkg/cli.py, dir/pkg/cli/__init__.py,
  // dir/src/pkg/cli.py and dir/src/pkg/cli/__init__.py.
  while (start <= module.size()) {
    size_t dot = module.find('.', start);
    if (dot == std::string_view::npos) dot = module.size();
    if (dot > start) {
      p /= module.substr(start, dot - start);
      s /= module.substr(start, dot - start);
      any = true;
    }
    start = dot + 1;
  }
  if (!any) return {};
  std::vector<fs::path> out;
  out.reserve(4);
  for (const fs::path* base : {&p, &s}) {
    out.push_back(append_extension(*base, "py"));
    out.push_back(*base / "__init__.py");
  }
  return out;
}

std::vector<fs::path> pyproject_entries(const fs::path& dir, std::string_view text) {
  std::vector<fs::path> out;
  bool in_section = false;
  size_t start = 0;
  // `<=` reads a last line that has no newline; a trailing newline yields an empty final line,
  // which is skipped.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    start = nl + 1;
    // CRLF files leave '\r' before the newline.
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_unicode(line);
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      // Every header resets the flag, so entries count only until the next table. An array header
      // "[[x]]" leaves "[x]" here, which is no entry table.
      in_section = is_entry_table(trim_unicode(line.substr(1, line.size() - 2)));
      continue;
    }
    if (!in_section || line.empty() || line.front() == '#') continue;
    std::string_view module = entry_module(line);
    if (module.empty()) continue;
    // Candidates are appended without removing duplicates, so a module named by two entries adds
    // its four paths twice.
    for (fs::path& candidate : module_entry_candidates(dir, module)) out.push_back(std::move(candidate));
  }
  return out;
}

// The manifest name is ignored: every manifest text is read as a pyproject.toml.
std::vector<fs::path> PythonLanguage::manifest_entries(const fs::path& dir, std::string_view,
                                                       std::string_view text) const {
  return pyproject_entries(dir, text);
}

}  // namespace vrn
