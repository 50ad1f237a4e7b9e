/*
 * Renders two diagnostic listings: the known framework definitions as aligned text lines, and the
 * resolved Settings as JSON. list_frameworks_text measures the widest name as displayed, hands
 * that width to framework_list_lines and joins the lines it returns. debug_json drives one
 * JsonText writer member by member, in the order its calls are listed. The three helpers in the
 * anonymous namespace each write a key and then its value, so every call to them must fall between
 * an open_object and its matching close.
 */
#include "cli/listing.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "lang/language.h"
#include "reporter/escape.h"
#include "support/json.h"
#include "support/path.h"

namespace vrn {

std::string list_frameworks_text(const FrameworkSettings& frameworks) {
  // The width starts at 0 and stays 0 when no framework is known.
  size_t width = 0;
  // The names as the lines show them, control characters escaped.
  for (const KnownFramework& f : frameworks.known) width = std::max(width, visible(f.name).size());
  std::string out;
  for (const std::string& line : framework_list_lines(frameworks.known, width)) {
    // A separator goes before every line except the first, so the text never ends in a line feed
    // and is empty when there are no lines.
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

namespace {

// Writes the key and then an array of the texts in their given order, duplicates kept; an empty
// vector gives [].
void string_list(JsonText* out, std::string_view key, const std::vector<std::string>& texts) {
  out->key(key);
  out->open_array();
  for (const std::string& text : texts) out->string(text);
  out->close();
}

// An empty optional gives null. Otherwise the choice between signed_integer and integer is made at
// compile time from T, so a signed value such as an exit code of -3 keeps its sign.
template <typename T>
void optional_number(JsonText* out, std::string_view key, const std::optional<T>& value) {
  out->key(key);
  if (!value) {
    out->null();
  } else if constexpr (std::is_signed_v<T>) {
    out->signed_integer(*value);
  } else {
    out->integer(*value);
  }
}

void boolean(JsonText* out, std::string_view key, bool value) {
  out->key(key);
  out->boolean(value);
}

}  // namespace

std::string debug_json(const Settings& s) {
  // Written straight as text, the members in byte order.
  std::string text;
  JsonText out(&text, 0);
  out.open_object();
  out.key("categories");
  out.open_array();
  // Categories are written in their stored order; resolution sorts them and removes duplicates
  // before they get here.
  for (Category c : s.categories) out.string(category_key(c));
  out.close();
  string_list(&out, "entry", s.entry);
  optional_number(&out, "exitCode", s.exit_code);
  boolean(&out, "followSymlinks", s.follow_symlinks);
  out.key("formats");
  out.open_array();
  // An empty formats list means every language format, so the listing shows language_formats
  // sorted by byte. An explicit list is shown exactly as given, e.g. vue, mylang, vue with the
  // duplicate kept.
  if (!s.formats.empty()) {
    for (const std::string& f : s.formats) out.string(f);
  } else {
    std::vector<std::string_view> all = language_formats();
    std::sort(all.begin(), all.end());
    for (std::string_view f : all) out.string(f);
  }
  out.close();
  out.key("formatsExts");
  out.open_object();
  // Formats come out in the map's own iteration order; the test expects b before mylang even
  // though mylang was inserted first.
  for (const auto& [format, exts] : s.formats_exts) string_list(&out, format, exts);
  out.close();
  out.key("frameworks");
  out.open_object();
  boolean(&out, "detect", s.frameworks.detect);
  string_list(&out, "forced", s.frameworks.forced);
  out.key("known");
  out.open_array();
  // Only the framework names are listed, not their detection rules.
  for (const KnownFramework& f : s.frameworks.known) out.string(f.name);
  out.close();
  out.close();
  string_list(&out, "ignore", s.ignore);
  boolean(&out, "includeEntryExports", s.include_entry_exports);
  boolean(&out, "includeTests", s.include_tests);
  optional_number(&out, "maxSize", s.max_size);
  out.member("minConfidence", s.min_confidence);
  out.member("minLines", s.min_lines);
  boolean(&out, "noColors", s.no_colors);
  boolean(&out, "noGitignore", s.no_gitignore);
  out.member("outputDir", path_to_text(s.output_dir));
  out.key("paths");
  out.open_array();
  for (const fs::path& p : s.paths) out.string(path_to_text(p));
  out.close();
  string_list(&out, "reporters", s.reporters);
  // Only whether diagnostics were loaded is shown, never the text that was read.
  boolean(&out, "rustDiagnostics", s.rust_diagnostics.has_value());
  boolean(&out, "silent", s.silent);
  out.key("threshold");
  // JSON has no token for NaN or infinity, so an absent or non-finite threshold is written as
  // null.
  if (s.threshold && std::isfinite(*s.threshold)) {
    out.number(*s.threshold);
  } else {
    out.null();
  }
  optional_number(&out, "workers", s.workers);
  out.close();
  return text;
}

}  // namespace vrn
