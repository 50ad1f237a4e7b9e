// "console-full": the console listing with the first lines of every
// unused declaration under it.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

#include "reporter/console.h"
#include "reporter/console_listing.h"
#include "reporter/escape.h"
#include "reporter/style.h"
#include "reporter/writers.h"
#include "support/file.h"
#include "support/utf8.h"

namespace vrn {

namespace {

constexpr uint32_t kExcerptLines = 10;

// Lines split at '\n', one '\r' before it dropped; a final '\n' starts no
// further line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    std::string_view line = text.substr(pos, nl - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    pos = nl + 1;
  }
  return lines;
}

class SourceExcerpts final : public ExcerptWriter {
 public:
  SourceExcerpts(std::span<const fs::path> roots, bool no_colors) : roots_(roots), no_colors_(no_colors) {}

  void write(std::string* out, const Finding& finding) override {
    const std::vector<std::string_view>* lines = source_lines(finding.path);
    if (!lines) return;
    uint32_t start = finding.start.line;
    uint64_t last = std::min<uint64_t>(static_cast<uint64_t>(start) + kExcerptLines - 1, finding.end.line);
    // Lines are numbered from 1.
    uint64_t first = start == 0 ? 1 : start;
    std::vector<std::string_view> shown;
    for (uint64_t n = first; n <= last && n <= lines->size(); ++n) shown.push_back((*lines)[n - 1]);
    // As if the taken lines were joined with line feeds and split again: a
    // carriage return left at the end of a line before another goes, and an
    // empty last line is not shown.
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
      if (shown[i].ends_with('\r')) shown[i].remove_suffix(1);
    }
    if (!shown.empty() && shown.back().empty()) shown.pop_back();
    for (size_t i = 0; i < shown.size(); ++i) {
      char number[32];
      std::snprintf(number, sizeof number, "%5llu", static_cast<unsigned long long>(start + i));
      out->append("     ");
      paint(out, Style::Grey, number, no_colors_);
      out->push_back(' ');
      // A minified line would otherwise be printed whole under every
      // finding it holds.
      if (shown[i].size() > kExcerptLineLimit) {
        append_visible(out, utf8_prefix(shown[i], kExcerptLineLimit), true);
        out->append("...");
      } else {
        append_visible(out, shown[i], true);
      }
      out->push_back('\n');
    }
    if (static_cast<uint64_t>(start) + kExcerptLines - 1 < finding.end.line) {
      out->append("     ");
      paint(out, Style::Grey, "  ...  ", no_colors_);
      out->push_back('\n');
    }
  }

 private:
  struct Source {
    std::string text;
    std::vector<std::string_view> lines;  // views into `text`
  };

  // The file's lines, read and split once per path; nothing is kept for a
  // file that is missing or not UTF-8, so a later finding tries again.
  // The keys view the findings' paths, which outlive the report.
  const std::vector<std::string_view>* source_lines(std::string_view path) {
    auto it = cache_.find(path);
    if (it != cache_.end()) return &it->second.lines;
    std::optional<fs::path> file = resolve_source_path(path, roots_);
    if (!file) return nullptr;
    std::string text;
    if (!read_text_file(*file, &text).ok()) return nullptr;
    // Nodes never move, so the views stay valid once the text is in place.
    Source& source = cache_[path];
    source.text = std::move(text);
    source.lines = split_lines(source.text);
    return &source.lines;
  }

  std::span<const fs::path> roots_;
  bool no_colors_;
  std::unordered_map<std::string_view, Source> cache_;
};

class ConsoleFullReporter final : public Reporter {
 public:
  explicit ConsoleFullReporter(bool no_colors) : no_colors_(no_colors) {}
  ReportResult report(const FindingList& findings, const ReportContext& context, const fs::path&) override {
    return print_console_text(console_full_text(findings, context, no_colors_));
  }
  std::string_view name() const override { return "console-full"; }

 private:
  bool no_colors_;
};

}  // namespace

std::optional<fs::path> resolve_source_path(std::string_view path, std::span<const fs::path> roots) {
  fs::path own(path);
  if (vrn::is_regular_file(own)) return own;
  for (const fs::path& root : roots) {
    fs::path joined = root / own;
    if (vrn::is_regular_file(joined)) return joined;
  }
  return std::nullopt;
}

std::string console_full_text(const FindingList& findings, const ReportContext& context, bool no_colors) {
  std::string out;
  SourceExcerpts excerpts(context.roots, no_colors);
  console_listing(&out, findings, context, no_colors, &excerpts);
  return out;
}

std::unique_ptr<Reporter> make_console_full_reporter(const ReporterOptions& options) {
  return std::make_unique<ConsoleFullReporter>(options.no_colors);
}

}  // namespace vrn
