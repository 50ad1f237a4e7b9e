#include "rustc/rust_diagnostics.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "rustc/cargo_message.h"
#include "rustc/item_extent.h"
#include "support/file.h"
#include "support/path.h"
#include "support/unicode.h"

namespace vrn {

namespace {

constexpr std::string_view kUnusedImport = "unused import: `";
constexpr std::string_view kUnusedImports = "unused imports: ";
constexpr std::string_view kIsNever = " is never ";
constexpr uint8_t kTestTargetConfidence = 85;

// The texts of the source files that messages point into, each read at
// most once per call; nothing for a file that is not readable UTF-8 text.
class SourceCache {
 public:
  const std::string* text(const fs::path& path) {
    auto [it, inserted] = texts_.try_emplace(path.native());
    if (inserted) {
      std::string text;
      if (read_text_file(path, &text).ok()) it->second = std::move(text);
    }
    return it->second ? &*it->second : nullptr;
  }

 private:
  std::unordered_map<std::string, std::optional<std::string>> texts_;
};

// Where a message's file is, and how the findings name it.
struct SpanSource {
  fs::path resolved;  // canonical when the file exists, else normalised
  std::string path;   // the finding's path
  bool in_root = false;
};

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

std::optional<SpanSource> resolve_span_source(const std::optional<std::string>& manifest_path,
                                              const std::string& file_name, const std::vector<fs::path>& roots,
                                              const fs::path& base) {
  fs::path dir = base;
  if (manifest_path) {
    fs::path manifest(*manifest_path);
    if (manifest.has_parent_path()) dir = base / manifest.parent_path();  // an absolute one replaces base
  }
  std::optional<fs::path> found = find_span_file(dir, file_name);
  fs::path path = found ? std::move(*found) : dir / file_name;
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  // Lexically normalised before the containment test either way, so that
  // "root/../../x" cannot pass for a file below the root.
  SpanSource source;
  source.resolved = ec ? normalize_path(path) : normalize_path(canonical);
  if (roots.empty()) {
    source.path = path_to_text(source.resolved);
    std::replace(source.path.begin(), source.path.end(), '\\', '/');
    return source;
  }
  for (const fs::path& root : roots) {
    if (!path_starts_with(source.resolved, root)) continue;
    source.path = relative_path_below(source.resolved.native(), root.native());
    // A span naming the scan root itself names no file.
    if (source.path.empty()) return std::nullopt;
    source.in_root = true;
    return source;
  }
  return std::nullopt;
}

// Resolutions by manifest path and file name: the compiler repeats a
// message for each target, and a file draws many messages, so each pair is
// looked up on disk once.
class SpanSources {
 public:
  SpanSources(const std::vector<fs::path>& roots, const fs::path& base) : roots_(roots), base_(base) {}

  const SpanSource* find(const std::optional<std::string>& manifest_path, const std::string& file_name) {
    // A NUL byte would cut the path short behind the containment test's
    // back; without one, the key below is unambiguous.
    if (has_nul(file_name) || (manifest_path && has_nul(*manifest_path))) return nullptr;
    key_.clear();
    key_.push_back(manifest_path ? 'm' : '-');
    if (manifest_path) key_.append(*manifest_path);
    key_.push_back('\0');
    key_.append(file_name);
    auto it = resolved_.find(key_);
    if (it == resolved_.end()) {
      it = resolved_.emplace(key_, resolve_span_source(manifest_path, file_name, roots_, base_)).first;
    }
    return it->second ? &*it->second : nullptr;
  }

 private:
  const std::vector<fs::path>& roots_;
  const fs::path& base_;
  std::string key_;
  std::unordered_map<std::string, std::optional<SpanSource>> resolved_;
};

const Span* primary_span(const Diagnostic& d) {
  for (const Span& s : d.spans) {
    if (s.is_primary) return &s;
  }
  return nullptr;
}

std::string finding_message(const RustMessageClass& c, const std::string& path, uint32_t line,
                            std::string_view code) {
  std::string m;
  if (c.category == Category::UnusedImport) {
    m.append(path).append(":").append(std::to_string(line)).append(" imports `").append(c.name);
    m.append("` and never uses it");
    return m;
  }
  m.append(symbol_kind_word(c.kind)).append(" `").append(c.name).append("` in ").append(path);
  m.append(" is never used (rustc `").append(code).append("`)");
  return m;
}

// The finding of one line of the output, or nothing when the line is not
// a usable unused-import or dead-code message.
std::optional<Finding> finding_from_line(std::string_view line, bool include_tests, SpanSources* sources,
                                         FindingTexts* texts, SourceCache* cache) {
  if (!line.starts_with('{')) return std::nullopt;
  std::optional<CargoMessage> cargo = parse_cargo_message(line);
  if (!cargo || cargo->reason != "compiler-message" || !cargo->message) return std::nullopt;
  const bool test_target =
      cargo->target && std::find(cargo->target->kind.begin(), cargo->target->kind.end(), "test") !=
                           cargo->target->kind.end();
  if (test_target && !include_tests) return std::nullopt;
  const Diagnostic& d = *cargo->message;
  if (!d.code || (d.code->code != "unused_imports" && d.code->code != "dead_code")) return std::nullopt;
  // Only the first primary span counts: one inside a macro expansion
  // points at generated code, not at the item.
  const Span* span = primary_span(d);
  if (!span || span->expansion) return std::nullopt;
  std::optional<RustMessageClass> c = classify_rust_message(d.message);
  if (!c) return std::nullopt;
  const SpanSource* source = sources->find(cargo->manifest_path, span->file_name);
  if (!source) return std::nullopt;

  Finding f;
  f.start = {span->line_start, span->column_start == 0 ? 0 : span->column_start - 1, 0};
  const std::string* text = source->in_root ? cache->text(source->resolved) : nullptr;
  if (text) {
    LineColumn end = item_end(*text, span->line_start);
    f.end = {end.line, end.column, 0};
  } else {
    f.end = {span->line_start, span->column_start, 0};
  }
  f.lines = f.end.line < span->line_start ? 1 : f.end.line - span->line_start + 1;
  f.category = c->category;
  f.symbol_kind = c->kind;
  f.language = "rust";
  f.message = texts->keep(finding_message(*c, source->path, span->line_start, d.code->code));
  f.path = texts->keep(source->path);
  f.name = texts->keep(std::move(c->name));
  if (test_target) {
    f.reasons.push_back(Reason::InTestFile);
    f.confidence = kTestTargetConfidence;
  } else {
    f.confidence = 100;
  }
  return f;
}

}  // namespace

std::optional<RustMessageClass> classify_rust_message(std::string_view m) {
  RustMessageClass c;
  if (m.starts_with(kUnusedImport)) {
    if (m.size() <= kUnusedImport.size() || !m.ends_with('`')) return std::nullopt;
    std::string_view path = m.substr(kUnusedImport.size(), m.size() - kUnusedImport.size() - 1);
    size_t sep = path.rfind("::");
    std::string_view last = sep == std::string_view::npos ? path : path.substr(sep + 2);
    while (!last.empty() && (last.front() == '{' || last.front() == '}')) last.remove_prefix(1);
    while (!last.empty() && (last.back() == '{' || last.back() == '}')) last.remove_suffix(1);
    c.name = last;
  } else if (m.starts_with(kUnusedImports)) {
    for (char ch : m.substr(kUnusedImports.size())) {
      if (ch != '`') c.name += ch;
    }
  } else {
    size_t never = m.find(kIsNever);
    if (never == std::string_view::npos) return std::nullopt;
    std::string_view head = m.substr(0, never);
    if (!head.ends_with('`')) return std::nullopt;
    size_t open = head.find(" `");
    // The final backtick alone does not open a name.
    if (open == std::string_view::npos || open + 1 == head.size() - 1) return std::nullopt;
    std::string_view word = head.substr(0, open);
    auto row = std::find_if(RUST_KIND_WORDS.begin(), RUST_KIND_WORDS.end(),
                            [&](const RustKindWord& w) { return w.word == word; });
    if (row == RUST_KIND_WORDS.end()) return std::nullopt;
    c.category = row->category;
    c.kind = row->kind;
    c.name = head.substr(open + 2, head.size() - open - 3);
  }
  // An empty name would read as a file finding everywhere downstream.
  if (c.name.empty()) return std::nullopt;
  return c;
}

std::optional<fs::path> find_span_file(const fs::path& dir, const fs::path& file_name) {
  fs::path d = dir;
  while (true) {
    fs::path candidate = d / file_name;
    if (path_exists(candidate)) return candidate;
    fs::path parent = d.parent_path();
    if (parent == d) return std::nullopt;
    d = std::move(parent);
  }
}

std::vector<Finding> read_rust_diagnostics(std::string_view text, const std::vector<fs::path>& roots,
                                           const fs::path& base, bool include_tests, FindingTexts* texts) {
  std::vector<Finding> findings;
  SpanSources sources(roots, base);
  SourceCache cache;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_unicode(line);
    if (std::optional<Finding> f = finding_from_line(line, include_tests, &sources, texts, &cache)) {
      findings.push_back(std::move(*f));
    }
  }
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (int c = a.path.compare(b.path); c != 0) return c < 0;
    if (a.start.line != b.start.line) return a.start.line < b.start.line;
    if (a.start.column != b.start.column) return a.start.column < b.start.column;
    return a.name < b.name;
  });
  dedup_rust_findings(&findings);
  return findings;
}

void dedup_rust_findings(std::vector<Finding>* findings) {
  auto same = [](const Finding& a, const Finding& b) {
    return a.path == b.path && a.start == b.start && a.name == b.name;
  };
  findings->erase(std::unique(findings->begin(), findings->end(), same), findings->end());
}

}  // namespace vrn
