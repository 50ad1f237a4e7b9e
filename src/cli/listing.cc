#include "cli/listing.h"

#include <algorithm>
#include <cmath>

#include "lang/language.h"
#include "reporter/escape.h"
#include "support/json.h"
#include "support/path.h"

namespace vrn {

std::string list_frameworks_text(const FrameworkSettings& frameworks) {
  size_t width = 0;
  // The names as the lines show them, control characters escaped.
  for (const KnownFramework& f : frameworks.known) width = std::max(width, visible(f.name).size());
  std::string out;
  for (const std::string& line : framework_list_lines(frameworks.known, width)) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

namespace {

Json path_list(const std::vector<fs::path>& paths) {
  Json out = Json::array();
  for (const fs::path& p : paths) out.push_back(path_to_text(p));
  return out;
}

template <typename T>
Json optional_number(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

std::string debug_json(const Settings& s) {
  // Json keeps keys sorted, so the members print in byte order.
  Json out = Json::object();
  Json categories = Json::array();
  for (Category c : s.categories) categories.push_back(category_key(c));
  out["categories"] = std::move(categories);
  out["entry"] = s.entry;
  out["exitCode"] = optional_number(s.exit_code);
  out["followSymlinks"] = s.follow_symlinks;
  Json formats = Json::array();
  if (!s.formats.empty()) {
    for (const std::string& f : s.formats) formats.push_back(f);
  } else {
    std::vector<std::string_view> all = language_formats();
    std::sort(all.begin(), all.end());
    for (std::string_view f : all) formats.push_back(f);
  }
  out["formats"] = std::move(formats);
  Json formats_exts = Json::object();
  for (const auto& [format, exts] : s.formats_exts) formats_exts[format] = exts;
  out["formatsExts"] = std::move(formats_exts);
  Json known = Json::array();
  for (const KnownFramework& f : s.frameworks.known) known.push_back(f.name);
  out["frameworks"] = Json{{"detect", s.frameworks.detect}, {"forced", s.frameworks.forced}, {"known", known}};
  out["ignore"] = s.ignore;
  out["includeEntryExports"] = s.include_entry_exports;
  out["includeTests"] = s.include_tests;
  out["maxSize"] = optional_number(s.max_size);
  out["minConfidence"] = s.min_confidence;
  out["minLines"] = s.min_lines;
  out["noColors"] = s.no_colors;
  out["noGitignore"] = s.no_gitignore;
  out["outputDir"] = path_to_text(s.output_dir);
  out["paths"] = path_list(s.paths);
  out["reporters"] = s.reporters;
  out["rustDiagnostics"] = s.rust_diagnostics.has_value();
  out["silent"] = s.silent;
  out["threshold"] = s.threshold && std::isfinite(*s.threshold) ? Json(*s.threshold) : Json(nullptr);
  out["workers"] = optional_number(s.workers);
  return write_json(out);
}

}  // namespace vrn
