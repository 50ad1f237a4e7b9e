#include "rustc/rust_diagnostics.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "rustc/cargo_message.h"
#include "rustc/item_extent.h"
#include "support/file.h"
#include "support/out_of_memory.h"
#include "support/path.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

namespace {

constexpr std::string_view kUnusedImport = "unused import: `";
constexpr std::string_view kUnusedImports = "unused imports: ";
constexpr std::string_view kIsNever = " is never ";
constexpr std::string_view kAreNever = " are never ";
constexpr std::string_view kMultiple = "multiple ";
constexpr uint8_t kTestTargetConfidence = 85;

// A source file that messages point into, with where its lines begin.
struct SourceText {
  std::string text;
  std::vector<size_t> starts;  // line_starts(text)
};

// The source files that messages point into, each read and indexed at most
// once per call; nothing for a file that is not readable UTF-8 text.
class SourceCache {
 public:
  const SourceText* text(const fs::path& path) {
    auto [it, inserted] = texts_.try_emplace(path.native());
    if (inserted) {
      SourceText source;
      if (read_text_file(path, &source.text).ok()) {
        source.starts = line_starts(source.text);
        it->second = std::move(source);
      }
    }
    return it->second ? &*it->second : nullptr;
  }

 private:
  std::unordered_map<std::string, std::optional<SourceText>> texts_;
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
  throw_if_out_of_memory(ec);
  // Lexically normalised before the containment test either way, so that
  // "root/../../x" cannot pass for a file below the root.
  const bool on_disk = !ec;
  SpanSource source;
  source.resolved = on_disk ? normalize_path(canonical) : normalize_path(path);
  // A file found on the disk is named as the disk names it, a backslash
  // being part of a name; one only the compiler names keeps its text, where
  // a backslash is a separator of the machine that wrote it.
  auto named = [&](std::string text) {
    if (!on_disk) std::replace(text.begin(), text.end(), '\\', '/');
    return text;
  };
  if (roots.empty()) {
    source.path = named(path_to_text(source.resolved));
    return source;
  }
  for (const fs::path& root : roots) {
    if (!path_starts_with(source.resolved, root)) continue;
    source.path = named(relative_path_below(source.resolved.native(), root.native()));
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

// The byte offset of character `column` (from 1) of `text`; its length
// for the column just past the end, npos beyond that.
size_t column_offset(std::string_view text, uint32_t column) {
  if (column == 0) return std::string_view::npos;
  size_t pos = 0;
  for (uint32_t c = 1; c < column; ++c) {
    if (pos >= text.size()) return std::string_view::npos;
    decode_utf8(text, &pos);
  }
  return pos;
}

bool is_name_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '_' ||
         c == '#';  // a raw identifier, r#type
}

// The item that a span marks on its first line, with the text of that line
// before and after the mark; nothing when the mark is not a name.
struct MarkedName {
  std::string_view before, name, after;
};

std::optional<MarkedName> marked_name(const Span& span) {
  if (span.text.empty()) return std::nullopt;
  const SpanLine& l = span.text.front();
  const size_t begin = column_offset(l.text, l.highlight_start);
  const size_t end = column_offset(l.text, l.highlight_end);
  if (begin == std::string_view::npos || end == std::string_view::npos || begin >= end) return std::nullopt;
  std::string_view text = l.text;
  MarkedName m{text.substr(0, begin), text.substr(begin, end - begin), text.substr(end)};
  if (!std::all_of(m.name.begin(), m.name.end(), is_name_byte)) return std::nullopt;
  return m;
}

// The name of the item at a primary span of a message naming several, when
// the message does not list them: the span marks the name, except on a
// field of a tuple struct, where it marks the type and the field has none.
std::optional<std::string_view> name_from_span(const Span& span, std::string_view word) {
  std::optional<MarkedName> m = marked_name(span);
  if (!m) return std::nullopt;
  if (word == "fields" && !trim_unicode(m->after).starts_with(':')) return std::nullopt;
  return m->name;
}

// One member of "associated items": a constant when its line declares one
// («const K: u8 = 1;»), else a function.
SymbolKind associated_item_kind(const Span& span) {
  std::optional<MarkedName> m = marked_name(span);
  if (m) {
    std::string_view before = trim_unicode(m->before);
    if (before == "const" || before.ends_with(" const")) return SymbolKind::Property;
  }
  return SymbolKind::Method;
}

std::string finding_message(Category category, SymbolKind kind, std::string_view name, const std::string& path,
                            uint32_t line, std::string_view code) {
  std::string m;
  if (category == Category::UnusedImport) {
    m.append(path).append(":").append(std::to_string(line)).append(" imports `").append(name);
    m.append("` and never uses it");
    return m;
  }
  m.append(symbol_kind_word(kind)).append(" `").append(name).append("` in ").append(path);
  m.append(" is never used (rustc `").append(code).append("`)");
  return m;
}

// What every finding of one compiler message shares.
struct MessageContext {
  const CargoMessage& cargo;
  bool test_target = false;
  SpanSources* sources;
  SourceCache* cache;
  FindingTexts* texts;
};

// Whether the items of a message are elements of a list, which end at
// their own ",", rather than items, which end at their ";" or closing
// brace. The message's word tells fields and variants. Every import counts
// as one: its span starts at the name, so a name inside a braced list ends
// at its "," and a lone `use` at its ";", where an item's scan stops too.
bool is_list_element(const RustMessageClass& c) {
  return c.category == Category::UnusedImport || c.word == "field" || c.word == "fields" || c.word == "variant" ||
         c.word == "variants";
}

// Where an element's span starts in its source, as a byte column: the
// compiler counts columns in characters from 1. Column 0 when the line is
// shorter than the span's column.
LineColumn element_start(const SourceText& source, const Span& span) {
  const size_t index = span.line_start < 2 ? 0 : span.line_start - 1;
  if (index >= source.starts.size()) return {span.line_start, 0};
  std::string_view line = std::string_view(source.text).substr(source.starts[index]);
  line = line.substr(0, line.find('\n'));
  const size_t column = column_offset(line, span.column_start);
  return {span.line_start, column == std::string_view::npos ? 0 : static_cast<uint32_t>(column)};
}

// The finding of one item at `span`, or nothing when its file is outside
// every scan root.
std::optional<Finding> finding_at(const MessageContext& m, const Span& span, Category category, SymbolKind kind,
                                  std::string_view name, bool element) {
  const SpanSource* source = m.sources->find(m.cargo.manifest_path, span.file_name);
  if (!source) return std::nullopt;
  Finding f;
  f.start = {span.line_start, span.column_start == 0 ? 0 : span.column_start - 1, 0};
  const SourceText* text = source->in_root ? m.cache->text(source->resolved) : nullptr;
  if (text) {
    LineColumn end = element ? element_end(text->text, text->starts, element_start(*text, span))
                             : item_end(text->text, text->starts, span.line_start);
    f.end = {end.line, end.column, 0};
  } else {
    f.end = {span.line_start, span.column_start, 0};
  }
  f.lines = f.end.line < span.line_start ? 1 : f.end.line - span.line_start + 1;
  f.category = category;
  f.symbol_kind = kind;
  f.language = "rust";
  const std::string_view code = m.cargo.message->code->code;
  f.message = m.texts->keep(finding_message(category, kind, name, source->path, span.line_start, code));
  f.path = m.texts->keep(source->path);
  f.name = m.texts->keep(std::string(name));
  if (m.test_target) {
    f.reasons.push_back(Reason::InTestFile);
    f.confidence = kTestTargetConfidence;
  } else {
    f.confidence = 100;
  }
  return f;
}

// Appends the findings of one line of the output: none when the line is
// not a usable unused-import or dead-code message, one per item it names.
void findings_from_line(std::string_view line, bool include_tests, SpanSources* sources, FindingTexts* texts,
                        SourceCache* cache, std::vector<Finding>* out) {
  if (!line.starts_with('{')) return;
  std::optional<CargoMessage> cargo = parse_cargo_message(line);
  if (!cargo || cargo->reason != "compiler-message" || !cargo->message) return;
  const bool test_target =
      cargo->target && std::find(cargo->target->kind.begin(), cargo->target->kind.end(), "test") !=
                           cargo->target->kind.end();
  if (test_target && !include_tests) return;
  const Diagnostic& d = *cargo->message;
  if (!d.code || (d.code->code != "unused_imports" && d.code->code != "dead_code")) return;
  const Span* first = primary_span(d);
  if (!first) return;
  std::optional<RustMessageClass> c = classify_rust_message(d.message);
  if (!c) return;
  const MessageContext context{*cargo, test_target, sources, cache, texts};
  const bool element = is_list_element(*c);

  if (!c->several) {
    // Only the first primary span counts: one inside a macro expansion
    // points at generated code, not at the item.
    if (first->expansion) return;
    if (std::optional<Finding> f = finding_at(context, *first, c->category, c->kind, c->name, element)) {
      out->push_back(std::move(*f));
    }
    return;
  }
  // Several items: one primary span each, in the order the message lists
  // their names. A list that does not pair off with the spans is not used.
  size_t primaries = 0;
  for (const Span& s : d.spans) primaries += s.is_primary ? 1 : 0;
  const bool listed = c->names.size() == primaries;
  size_t item = 0;
  for (const Span& s : d.spans) {
    if (!s.is_primary) continue;
    const size_t k = item++;
    if (s.expansion) continue;
    std::optional<std::string_view> name = listed ? std::optional(c->names[k]) : name_from_span(s, c->word);
    if (!name) continue;
    const SymbolKind kind = c->word == kAssociatedItems ? associated_item_kind(s) : c->kind;
    if (std::optional<Finding> f = finding_at(context, s, c->category, kind, *name, element)) {
      out->push_back(std::move(*f));
    }
  }
}

// The names of a list as the compiler writes one: «`a`», «`a` and `b`»,
// «`a`, `b`, and `c`». Nothing for any other shape.
std::optional<std::vector<std::string_view>> listed_names(std::string_view list) {
  std::vector<std::string_view> names;
  while (true) {
    if (!list.starts_with('`')) return std::nullopt;
    const size_t close = list.find('`', 1);
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    names.push_back(list.substr(1, close - 1));
    list.remove_prefix(close + 1);
    if (list.empty()) return names;
    for (std::string_view separator : {", and ", " and ", ", "}) {
      if (list.starts_with(separator)) {
        list.remove_prefix(separator.size());
        break;
      }
    }
  }
}

const RustKindWord* kind_word(std::string_view word) {
  auto row = std::find_if(RUST_KIND_WORDS.begin(), RUST_KIND_WORDS.end(),
                          [&](const RustKindWord& w) { return w.word == word; });
  return row == RUST_KIND_WORDS.end() ? nullptr : &*row;
}

// «fields `a` and `b` are never read», «multiple fields are never read».
std::optional<RustMessageClass> classify_several(std::string_view m) {
  const size_t never = m.find(kAreNever);
  if (never == std::string_view::npos) return std::nullopt;
  std::string_view head = m.substr(0, never);
  RustMessageClass c;
  c.several = true;
  if (head.starts_with(kMultiple)) {
    c.word = head.substr(kMultiple.size());
  } else {
    const size_t open = head.find(" `");
    if (open == std::string_view::npos) return std::nullopt;
    std::optional<std::vector<std::string_view>> names = listed_names(head.substr(open + 1));
    if (!names) return std::nullopt;
    c.word = head.substr(0, open);
    c.names = std::move(*names);
  }
  const RustKindWord* row = kind_word(c.word);
  if (!row) return std::nullopt;
  c.word = row->word;
  c.category = row->category;
  c.kind = row->kind;
  return c;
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
    if (never == std::string_view::npos) return classify_several(m);
    std::string_view head = m.substr(0, never);
    if (!head.ends_with('`')) return std::nullopt;
    size_t open = head.find(" `");
    // The final backtick alone does not open a name.
    if (open == std::string_view::npos || open + 1 == head.size() - 1) return std::nullopt;
    const RustKindWord* row = kind_word(head.substr(0, open));
    if (!row) return std::nullopt;
    c.word = row->word;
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
  // The roots are canonical, and a span's file that does not exist is
  // placed lexically below the base: "diag.json" and "/abs/dir/diag.json"
  // must give one base, and so the same findings.
  std::error_code ec;
  fs::path base_dir = fs::canonical(base, ec);
  throw_if_out_of_memory(ec);
  if (ec) base_dir = normalize_path(fs::absolute(base, ec));
  throw_if_out_of_memory(ec);
  SpanSources sources(roots, base_dir);
  SourceCache cache;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The input's bytes are not checked as a whole: one line of another
    // encoding (a message quoting a Latin-1 file name) costs that line only.
    if (!is_valid_utf8(line)) continue;
    line = trim_unicode(line);
    findings_from_line(line, include_tests, &sources, texts, &cache, &findings);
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
