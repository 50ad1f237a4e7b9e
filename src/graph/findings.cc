#include "graph/findings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cli/settings.h"
#include "finder/pool_parts.h"
#include "finder/worker_pool.h"
#include "graph/confidence.h"
#include "graph/module_graph.h"
#include "graph/reachability.h"
#include "support/fatal.h"
#include "support/memory.h"
#include "support/per_thread.h"
#include "support/step_timer.h"

namespace vrn {

namespace {

// Appends the pieces of a message in order.
void append_pieces(std::string* out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out->append(piece);
}

constexpr uint32_t kNoSymbol = PendingFinding::kNoSymbol;
using Pending = PendingFinding;

// Stable order of `count` items by (file finding first, path, start line,
// name), for files not numbered in path order: `key` gives each item's
// file-first bit, path rank and line packed into 64 bits, `name` its name
// for the last tie. With a pool the keys are read in parts on it; the
// order is the same.
template <typename Key, typename Name>
std::vector<uint32_t> report_order(size_t count, Key key, Name name, WorkerPool* pool = nullptr) {
  struct Item {
    uint64_t key;
    uint32_t index;
  };
  constexpr size_t kItemsPerPart = size_t{1} << 14;
  std::vector<Item> items;
  resize_backed(&items, count, pool);
  for_each_part(pool, count, kItemsPerPart, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) items[i] = {key(i), static_cast<uint32_t>(i)};
  });
  auto less = [&](const Item& a, const Item& b) {
    if (a.key != b.key) return a.key < b.key;
    return name(a.index) < name(b.index);
  };
  if (!std::is_sorted(items.begin(), items.end(), less)) stable_sort_parts(pool, &items, less);
  std::vector<uint32_t> order;
  resize_backed(&order, count, pool);
  for_each_part(pool, count, kItemsPerPart, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) order[i] = items[i].index;
  });
  return order;
}

uint64_t order_key(bool file_finding, uint32_t path_rank, uint32_t line) {
  return (file_finding ? 0 : uint64_t{1} << 63) | uint64_t{path_rank} << 32 | line;
}

// Ranks of paths in string order, equal paths sharing a rank.
std::vector<uint32_t> path_ranks(const std::vector<std::string_view>& paths) {
  std::vector<uint32_t> by_path(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) by_path[i] = static_cast<uint32_t>(i);
  auto less = [&](uint32_t a, uint32_t b) { return paths[a] < paths[b]; };
  if (!std::is_sorted(by_path.begin(), by_path.end(), less)) std::stable_sort(by_path.begin(), by_path.end(), less);
  std::vector<uint32_t> rank(paths.size());
  uint32_t r = 0;
  for (size_t i = 0; i < by_path.size(); ++i) {
    if (i > 0 && paths[by_path[i]] != paths[by_path[i - 1]]) ++r;
    rank[by_path[i]] = r;
  }
  return rank;
}

// Appends the message of a declaration finding to `out`.
void message(Category c, const GraphFile& file, const Symbol& s, std::string_view parent, bool tests_only,
             std::string* out) {
  std::string_view kind = symbol_kind_word(s.kind);
  switch (c) {
    case Category::UnusedExport:
      if (tests_only) return append_pieces(out, {"exported ", kind, " `", s.name, "` is only imported by tests"});
      if (!s.export_name || *s.export_name == s.name) {
        return append_pieces(out, {"exported ", kind, " `", s.name, "` is never imported"});
      }
      return append_pieces(out, {kind, " `", s.name, "` is exported as `", *s.export_name, "` but nothing imports it"});
    case Category::UnusedSymbol:
      if (tests_only) return append_pieces(out, {kind, " `", s.name, "` is only used by tests"});
      return append_pieces(out, {kind, " `", s.name, "` is never used in ", file.rel_path});
    case Category::UnusedImport:
      return append_pieces(out, {"`", s.name, "` is imported but never used"});
    case Category::UnusedMember:
      if (!parent.empty()) return append_pieces(out, {kind, " `", parent, ".", s.name, "` is never accessed"});
      return append_pieces(out, {kind, " `", s.name, "` is never accessed"});
    case Category::UnusedFile:
      break;
  }
}

// Builds `f` but its message, which goes at the end of `text` unless that
// is null.
void build_file_finding(const GraphFile& file, bool tests_only, const ConfidenceScore& conf, Finding& f,
                        std::string* text) {
  f.path = file.rel_path;
  f.language = file.language;
  if (conf.reasons != 0) f.reasons = reason_list(conf.reasons);  // `f` comes empty; most raise none
  if (text) {
    append_pieces(text, {file.rel_path, tests_only ? " is only imported by tests"
                                                   : " is never imported and is not an entry point"});
  }
  f.start = Position{1, 0, 0};
  f.end = Position{std::max<uint32_t>(file.lines, 1), 0, 0};
  f.lines = file.lines;
  f.category = Category::UnusedFile;
  f.symbol_kind = SymbolKind::None;
  f.confidence = conf.confidence;
}

// Builds `f` but its message, which goes at the end of `text` unless that
// is null.
void build_declaration(const PartedArray<Symbol>& symbols, const GraphFile& file, const Symbol& s, Category c,
                       bool tests_only, const ConfidenceScore& conf, Finding& f, std::string* text) {
  std::string_view parent;
  if (s.parent) parent = symbols[*s.parent].name;
  f.path = file.rel_path;
  f.name = s.name;
  f.language = file.language;
  if (conf.reasons != 0) f.reasons = reason_list(conf.reasons);  // `f` comes empty; most raise none
  if (text) message(c, file, s, parent, tests_only, text);
  if (s.export_name && *s.export_name != s.name) f.exported_as = *s.export_name;
  if (!parent.empty()) f.parent = parent;
  f.start = s.start;
  f.end = s.end;
  f.lines = s.lines();
  f.category = c;
  f.symbol_kind = s.kind;
  f.confidence = conf.confidence;
}

struct Collector {
  const ModuleGraph& graph;
  const Settings& settings;
  std::array<bool, kCategoryCount> selected{};
  bool any_unparsed = false;

  bool kept(const ConfidenceScore& conf, uint32_t lines) const {
    return conf.confidence >= settings.min_confidence && lines >= settings.min_lines;
  }

  bool has_member_name(std::string_view name) const { return graph.member_names.count(name) != 0; }

  void file_finding(const GraphFile& file, bool tests_only, std::vector<Pending>* out) const {
    ReasonFlags flags;
    flags.package_index = file.file_flags.package_index;
    flags.tests_only = tests_only;
    flags.test_file = file.is_test && !settings.include_tests;
    flags.unparsed = any_unparsed;
    flags.path_in_string = path_in_string(file.rel_path, graph.string_names);
    const ConfidenceScore conf = confidence_score(Category::UnusedFile, flags);
    if (!kept(conf, file.lines)) return;
    out->push_back({file.id, kNoSymbol, file.lines, Category::UnusedFile, tests_only, conf});
  }

  // The category a declaration is reported under, or nothing when it is
  // alive. The rules are tried in order; the first that applies decides.
  std::optional<Category> classify(const GraphFile& file, uint32_t id, const Symbol& s) const {
    if (s.kind == SymbolKind::Import && !s.export_name) {
      if (graph.used_imports.count(id) || graph.imported_all.count(FileNameView{file.id, s.name})) return std::nullopt;
      return Category::UnusedImport;
    }
    if (s.has(SymbolFlags::FRAMEWORK_GLOBAL)) return std::nullopt;
    if (s.kind == SymbolKind::Method || s.kind == SymbolKind::Property || s.kind == SymbolKind::EnumMember) {
      if (has_member_name(s.name)) return std::nullopt;
      // The runtime calls these itself (constructor, toString, then...).
      if (s.has(SymbolFlags::IMPLICIT_USE)) return std::nullopt;
      if (s.parent && !graph.symbols_reachable_prod.count(*s.parent)) return std::nullopt;
      return Category::UnusedMember;
    }
    if (!s.has(SymbolFlags::TOP_LEVEL)) return std::nullopt;
    if (!s.export_name) {
      if (graph.symbols_reachable_prod.count(id)) return std::nullopt;
      return Category::UnusedSymbol;
    }
    // Imported under one of its names, or read as one as a member of a
    // namespace import of the file.
    const bool whole = graph.namespace_targets.count(file.id) != 0;
    auto used_as = [&](std::string_view export_name) {
      return graph.imported_prod.count(FileNameView{file.id, export_name}) || (whole && has_member_name(export_name));
    };
    if (used_as(*s.export_name)) return std::nullopt;
    if (!graph.extra_exports.empty()) {
      for (const ExtraExport& e : extra_exports_of(graph, id)) {
        if (used_as(e.name)) return std::nullopt;
      }
    }
    if (file.is_entry) {
      if (settings.include_entry_exports) return Category::UnusedExport;
      return std::nullopt;
    }
    if (graph.symbols_reachable_prod.count(id)) return std::nullopt;
    return Category::UnusedExport;
  }

  ReasonFlags declaration_flags(Category c, const GraphFile& file, const Symbol& s, bool tests_only) const {
    const bool exp = c == Category::UnusedExport;
    const bool sym = c == Category::UnusedSymbol;
    const bool mem = c == Category::UnusedMember;
    ReasonFlags f;
    f.dynamic = file.dynamic;  // every declaration category
    if (exp || sym || mem) {
      f.in_string = graph.string_names.count(s.name) != 0;
      f.decorated = s.has(SymbolFlags::DECORATED);
    }
    if (mem) {
      f.abstract = s.has(SymbolFlags::ABSTRACT);
      f.overrides = s.has(SymbolFlags::OVERRIDE);
    }
    if (exp || sym) {
      f.package_index = file.file_flags.package_index;
      f.tests_only = tests_only;
      f.attribute = file.file_flags.attribute_rule && has_member_name(s.name);
    }
    if (exp) {
      f.public_api = file.is_entry;
      f.wildcard = graph.namespace_targets.count(file.id) != 0;
    }
    if (exp || mem) f.ambiguous = graph.ambiguous_names.count(s.name) != 0;
    f.test_file = file.is_test;
    f.unparsed = any_unparsed;
    return f;
  }

  // Each file's symbols lie in a block of their own, where no prefetcher
  // can guess: the first of the next file's are asked for while this one
  // is decided.
  void ask_for_symbols(size_t file) const {
    auto [begin, end] = graph.file_symbols[file];
    if (begin == end) return;
    const char* first = reinterpret_cast<const char*>(&graph.symbols[begin]);
    const size_t bytes = std::min<size_t>(size_t{end - begin} * sizeof(Symbol), 256);
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(first + at);
  }

  // Sorts a file's declaration findings stably by start line, then name,
  // as report order wants them, while their symbols are in cache.
  void sort_declarations(std::span<Pending> found) const {
    auto less = [&](const Pending& a, const Pending& b) {
      const Symbol& x = graph.symbols[a.symbol];
      const Symbol& y = graph.symbols[b.symbol];
      if (x.start.line != y.start.line) return x.start.line < y.start.line;
      return x.name < y.name;
    };
    if (std::is_sorted(found.begin(), found.end(), less)) return;
    if (found.size() > 32) return std::stable_sort(found.begin(), found.end(), less);
    for (size_t k = 1; k < found.size(); ++k) {
      const Pending item = found[k];
      size_t j = k;
      for (; j > 0 && less(item, found[j - 1]); --j) found[j] = found[j - 1];
      found[j] = item;
    }
  }

  void declarations(const GraphFile& file, std::vector<Pending>* out) const {
    if (file.file_flags.declaration_file) return;
    const size_t first = out->size();
    auto [begin, end] = graph.file_symbols[file.id];
    for (uint32_t id = begin; id < end; ++id) {
      const Symbol& s = graph.symbols[id];
      std::optional<Category> c = classify(file, id, s);
      if (!c || !selected[static_cast<size_t>(*c)] || s.name.starts_with('<')) continue;
      bool tests_only = (*c == Category::UnusedExport || *c == Category::UnusedSymbol) && tests_only_symbol(graph, id);
      if (s.parent && *s.parent >= graph.symbols.size()) fatal("symbol parent outside the symbol list");
      const ConfidenceScore conf = confidence_score(*c, declaration_flags(*c, file, s, tests_only));
      const uint32_t lines = s.lines();
      if (!kept(conf, lines)) continue;
      out->push_back({file.id, id, lines, *c, tests_only, conf});
    }
    sort_declarations(std::span<Pending>(out->data() + first, out->size() - first));
  }

  // The findings of files [begin, end), in file order, each file's
  // declarations sorted; returns the number of file findings.
  size_t run(size_t begin, size_t end, std::vector<Pending>* out) const {
    const size_t before = out->size();
    for (size_t i = begin; i < end; ++i) {
      if (i + 1 < end) ask_for_symbols(i + 1);
      const GraphFile& file = graph.files[i];
      if (file.unparsed) continue;
      if (!graph.files_reachable_all.count(file.id)) {
        if (selected[0]) file_finding(file, false, out);
      } else if (file.is_test) {
        if (settings.include_tests) declarations(file, out);
      } else if (tests_only_file(graph, file.id)) {
        if (selected[0]) file_finding(file, true, out);
      } else {
        declarations(file, out);
      }
    }
    return static_cast<size_t>(std::count_if(out->begin() + static_cast<std::ptrdiff_t>(before), out->end(),
                                             [](const Pending& p) { return p.symbol == kNoSymbol; }));
  }
};

}  // namespace

RunFindings collect_findings(const ModuleGraph& graph, const Settings& settings, WorkerPool* pool, bool input_unread) {
  StepTimer timer("velko::findings");
  Collector c{graph, settings};
  if (settings.categories.empty()) {
    for (Category cat : kDefaultCategories) c.selected[static_cast<size_t>(cat)] = true;
  } else {
    for (Category cat : settings.categories) c.selected[static_cast<size_t>(cat)] = true;
  }
  c.any_unparsed =
      input_unread || std::any_of(graph.files.begin(), graph.files.end(), [](const GraphFile& f) { return f.unparsed; });

  // Each file is decided on its own; the parts are read back in file order,
  // the order a single pass would have found them in.
  constexpr size_t kFilesPerPart = 256;
  const size_t file_count = graph.files.size();
  RunFindings out;
  out.graph_ = &graph;
  std::vector<std::vector<Pending>>& parts = out.records_;
  parts.resize(part_count(pool, file_count, kFilesPerPart));
  std::vector<size_t> file_findings(parts.size());
  for_each_part(pool, file_count, kFilesPerPart,
                [&](size_t part, size_t begin, size_t end) {
                  file_findings[part] = c.run(begin, end, &parts[part]);
                  // Held to the end of the run: without the room left by
                  // their growth.
                  parts[part].shrink_to_fit();
                });
  timer.step("decide", StepThreads::Pool);
  // Where each part's file findings and declarations go in report order
  // when files are numbered in path order.
  std::vector<size_t> file_start(parts.size() + 1, 0);
  std::vector<size_t> declaration_start(parts.size() + 1, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    file_start[i + 1] = file_start[i] + file_findings[i];
    declaration_start[i + 1] = declaration_start[i] + parts[i].size() - file_findings[i];
  }
  const size_t count = file_start.back() + declaration_start.back();
  resize_backed(&out.order_, count, pool);

  bool paths_in_order = true;
  for (size_t i = 1; i < file_count && paths_in_order; ++i) {
    paths_in_order = graph.files[i - 1].rel_path < graph.files[i].rel_path;
  }
  if (paths_in_order) {
    // As the pipeline numbers files: each file's declarations already in
    // order, report order is every file finding in file order, then every
    // declaration in file order, each part's placed side by side.
    const size_t files_total = file_start.back();
    for_each_part(pool, parts.size(), 1, [&](size_t, size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        size_t next_file = file_start[i];
        size_t next_declaration = files_total + declaration_start[i];
        for (const Pending& p : parts[i]) out.order_[p.symbol == kNoSymbol ? next_file++ : next_declaration++] = &p;
      }
    });
    timer.step("order", StepThreads::Pool, std::to_string(count) + " findings");
    return out;
  }

  std::vector<size_t> part_start(parts.size() + 1, 0);
  for (size_t i = 0; i < parts.size(); ++i) part_start[i + 1] = part_start[i] + parts[i].size();
  std::vector<const Pending*> pending;
  resize_backed(&pending, count, pool);
  for_each_part(pool, parts.size(), 1, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      for (size_t j = 0; j < parts[i].size(); ++j) pending[part_start[i] + j] = &parts[i][j];
    }
  });

  std::vector<std::string_view> paths(file_count);
  for (size_t i = 0; i < paths.size(); ++i) paths[i] = graph.files[i].rel_path;
  const std::vector<uint32_t> rank = path_ranks(paths);
  auto key = [&](size_t i) {
    const Pending& p = *pending[i];
    const bool file_finding = p.symbol == kNoSymbol;
    return order_key(file_finding, rank[p.file], file_finding ? 1 : graph.symbols[p.symbol].start.line);
  };
  auto name = [&](uint32_t i) {
    const Pending& p = *pending[i];
    return p.symbol == kNoSymbol ? std::string_view() : graph.symbols[p.symbol].name;
  };
  const std::vector<uint32_t> order = report_order(count, key, name, pool);
  for_each_part(pool, count, size_t{1} << 14, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) out.order_[i] = pending[order[i]];
  });
  timer.step("order", StepThreads::Pool, std::to_string(count) + " findings");
  return out;
}

const PendingFinding* RunFindings::pending(size_t index, const Finding** made) const {
  const size_t at = merged_.empty() ? index : merged_[index];
  if (at < order_.size()) return order_[at];
  *made = &made_[at - order_.size()];
  return nullptr;
}

FindingBrief RunFindings::brief(size_t index) const {
  const Finding* made = nullptr;
  const Pending* p = pending(index, &made);
  if (!p) return {made->path, made->lines, made->category};
  return {graph_->files[p->file].rel_path, p->lines, p->category};
}

// Each finding of the graph is made with its message at the end of the
// part's text; the messages are pointed at their texts once all are
// written, as the text may move while it grows.
template <typename IndexAt>
void RunFindings::make_part(size_t count, const IndexAt& index_at, FindingPart* part, Messages messages) const {
  struct Span {
    uint32_t start;
    uint32_t end;
  };
  // This thread's, reused from part to part.
  struct Spans {
    std::vector<Span> list;
  };
  std::vector<Span>& spans = per_thread<Spans>().list;
  constexpr uint32_t kMade = UINT32_MAX;
  std::string& text = part->text;
  std::string* message_text = messages == Messages::Made ? &text : nullptr;
  text.clear();
  part->findings.resize(count);
  spans.resize(count);
  // The symbols of a part's findings lie all over the graph's memory, and
  // their names in the blocks of their files: asked for some findings
  // ahead, their misses overlap instead of holding up each finding in
  // turn (a third of a console listing's time went on them). A name is asked
  // for once its symbol should be in.
  constexpr size_t kSymbolsAhead = 16;
  constexpr size_t kNamesAhead = 6;
  auto ahead_symbol = [&](size_t k) -> const Symbol* {
    const Finding* made = nullptr;
    const Pending* p = pending(index_at(k), &made);
    return p && p->symbol != kNoSymbol ? &graph_->symbols[p->symbol] : nullptr;
  };
  for (size_t k = 0; k < count; ++k) {
    if (k + kSymbolsAhead < count) {
      if (const Symbol* s = ahead_symbol(k + kSymbolsAhead)) {
        __builtin_prefetch(s);
        __builtin_prefetch(reinterpret_cast<const char*>(s) + sizeof(Symbol) - 1);
      }
    }
    if (k + kNamesAhead < count) {
      if (const Symbol* s = ahead_symbol(k + kNamesAhead)) __builtin_prefetch(s->name.data());
    }
    Finding& f = part->findings[k];
    const Finding* made = nullptr;
    const Pending* p = pending(index_at(k), &made);
    if (!p) {
      f = *made;
      spans[k] = {kMade, kMade};
      continue;
    }
    f = Finding{};
    const auto start = static_cast<uint32_t>(text.size());
    const GraphFile& file = graph_->files[p->file];
    if (p->symbol == kNoSymbol) {
      build_file_finding(file, p->tests_only, p->conf, f, message_text);
    } else {
      build_declaration(graph_->symbols, file, graph_->symbols[p->symbol], p->category, p->tests_only, p->conf, f,
                        message_text);
    }
    spans[k] = {start, static_cast<uint32_t>(text.size())};
  }
  if (!message_text) return;
  for (size_t k = 0; k < count; ++k) {
    if (spans[k].start == kMade) continue;
    part->findings[k].message = std::string_view(text).substr(spans[k].start, spans[k].end - spans[k].start);
  }
}

void RunFindings::make(std::span<const uint32_t> indices, FindingPart* part, Messages messages) const {
  make_part(indices.size(), [&](size_t k) { return indices[k]; }, part, messages);
}

void RunFindings::make(size_t begin, size_t end, FindingPart* part, Messages messages) const {
  make_part(end - begin, [&](size_t k) { return begin + k; }, part, messages);
}

namespace {

// What report order compares of a finding: file findings first, then
// path, start line and name.
struct OrderKey {
  bool declaration = false;
  std::string_view path;
  uint32_t line = 0;
  std::string_view name;

  friend bool operator<(const OrderKey& a, const OrderKey& b) {
    if (a.declaration != b.declaration) return b.declaration;
    if (a.path != b.path) return a.path < b.path;
    if (a.line != b.line) return a.line < b.line;
    return a.name < b.name;
  }
};

OrderKey made_key(const Finding& f) {
  return {f.category != Category::UnusedFile, f.path, f.start.line, f.name};
}

}  // namespace

void RunFindings::merge(std::vector<Finding> made) {
  if (made.empty()) return;
  std::stable_sort(made.begin(), made.end(),
                   [](const Finding& a, const Finding& b) { return made_key(a) < made_key(b); });
  auto key = [&](uint32_t at) {
    if (at >= order_.size()) return made_key(made_[at - order_.size()]);
    const Pending& p = *order_[at];
    const GraphFile& file = graph_->files[p.file];
    if (p.symbol == kNoSymbol) return OrderKey{false, file.rel_path, 1, {}};
    const Symbol& s = graph_->symbols[p.symbol];
    return OrderKey{true, file.rel_path, s.start.line, s.name};
  };
  const size_t held = size();
  std::vector<uint32_t> old_order = std::move(merged_);
  if (old_order.empty()) {
    old_order.resize(held);
    for (size_t i = 0; i < held; ++i) old_order[i] = static_cast<uint32_t>(i);
  }
  std::vector<uint32_t> added(made.size());
  for (size_t i = 0; i < added.size(); ++i) added[i] = static_cast<uint32_t>(order_.size() + made_.size() + i);
  made_.reserve(made_.size() + made.size());
  for (Finding& f : made) made_.push_back(std::move(f));
  merged_.resize(held + added.size());
  // Held findings first among equals: std::merge takes from its first range
  // while the second's next is not less.
  std::merge(old_order.begin(), old_order.end(), added.begin(), added.end(), merged_.begin(),
             [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
}

}  // namespace vrn
