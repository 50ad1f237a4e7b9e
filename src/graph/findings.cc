#include "graph/findings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "cli/settings.h"
#include "graph/confidence.h"
#include "graph/module_graph.h"
#include "graph/reachability.h"
#include "support/fatal.h"

namespace vrn {

namespace {

// Replaces each "{}" of `pattern` with the next argument.
std::string format_message(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

struct Collector {
  const ModuleGraph& graph;
  const Settings& settings;
  std::array<bool, kCategoryCount> selected{};
  bool any_unparsed = false;
  std::vector<Finding> out;

  bool has_member_name(const std::string& name) const { return graph.member_names.count(name) != 0; }

  void file_finding(const GraphFile& file, bool tests_only) {
    ReasonFlags flags;
    flags.package_index = file.file_flags.package_index;
    flags.tests_only = tests_only;
    flags.test_file = file.is_test && !settings.include_tests;
    flags.unparsed = any_unparsed;
    flags.path_in_string = path_in_string(file.rel_path, graph.string_names);
    ConfidenceResult conf = confidence(Category::UnusedFile, flags);

    Finding f;
    f.path = file.rel_path;
    f.language = file.language;
    f.reasons = std::move(conf.reasons);
    f.message = format_message(tests_only ? "{} is only imported by tests"
                                          : "{} is never imported and is not an entry point",
                               {file.rel_path});
    f.start = Position{1, 0, 0};
    f.end = Position{std::max<uint32_t>(file.lines, 1), 0, 0};
    f.lines = file.lines;
    f.category = Category::UnusedFile;
    f.symbol_kind = SymbolKind::None;
    f.confidence = conf.confidence;
    out.push_back(std::move(f));
  }

  // The category a declaration is reported under, or nothing when it is
  // alive. The rules are tried in order; the first that applies decides.
  std::optional<Category> classify(const GraphFile& file, const Symbol& s) const {
    if (s.kind == SymbolKind::Import && !s.export_name) {
      if (graph.used_imports.count(s.id) || graph.imported_all.count(FileNameView{file.id, s.name})) return std::nullopt;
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
      if (graph.symbols_reachable_prod.count(s.id)) return std::nullopt;
      return Category::UnusedSymbol;
    }
    const std::string& export_name = *s.export_name;
    if (graph.imported_prod.count(FileNameView{file.id, export_name})) return std::nullopt;
    // Read as a member of a namespace import of the file.
    if (graph.namespace_targets.count(file.id) && has_member_name(export_name)) return std::nullopt;
    if (file.is_entry) {
      if (settings.include_entry_exports) return Category::UnusedExport;
      return std::nullopt;
    }
    if (graph.symbols_reachable_prod.count(s.id)) return std::nullopt;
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

  std::string message(Category c, const GraphFile& file, const Symbol& s, std::string_view parent,
                      bool tests_only) const {
    std::string_view kind = symbol_kind_word(s.kind);
    switch (c) {
      case Category::UnusedExport:
        if (tests_only) return format_message("exported {} `{}` is only imported by tests", {kind, s.name});
        if (!s.export_name || *s.export_name == s.name) {
          return format_message("exported {} `{}` is never imported", {kind, s.name});
        }
        return format_message("{} `{}` is exported as `{}` but nothing imports it", {kind, s.name, *s.export_name});
      case Category::UnusedSymbol:
        if (tests_only) return format_message("{} `{}` is only used by tests", {kind, s.name});
        return format_message("{} `{}` is never used in {}", {kind, s.name, file.rel_path});
      case Category::UnusedImport:
        return format_message("`{}` is imported but never used", {s.name});
      case Category::UnusedMember:
        if (!parent.empty()) return format_message("{} `{}.{}` is never accessed", {kind, parent, s.name});
        return format_message("{} `{}` is never accessed", {kind, s.name});
      case Category::UnusedFile:
        break;
    }
    return {};
  }

  void declarations(const GraphFile& file) {
    if (file.file_flags.declaration_file) return;
    auto [begin, end] = graph.file_symbols[file.id];
    for (uint32_t id = begin; id < end; ++id) {
      const Symbol& s = graph.symbols[id];
      std::optional<Category> c = classify(file, s);
      if (!c || !selected[static_cast<size_t>(*c)] || s.name.starts_with('<')) continue;
      bool tests_only = (*c == Category::UnusedExport || *c == Category::UnusedSymbol) && tests_only_symbol(graph, id);
      std::string_view parent;
      if (s.parent) {
        if (*s.parent >= graph.symbols.size()) fatal("symbol parent outside the symbol list");
        parent = graph.symbols[*s.parent].name;
      }
      ConfidenceResult conf = confidence(*c, declaration_flags(*c, file, s, tests_only));

      Finding f;
      f.path = file.rel_path;
      f.name = s.name;
      f.language = file.language;
      f.reasons = std::move(conf.reasons);
      f.message = message(*c, file, s, parent, tests_only);
      if (s.export_name && *s.export_name != s.name) f.exported_as = *s.export_name;
      if (!parent.empty()) f.parent = std::string(parent);
      f.start = s.start;
      f.end = s.end;
      f.lines = s.lines;
      f.category = *c;
      f.symbol_kind = s.kind;
      f.confidence = conf.confidence;
      out.push_back(std::move(f));
    }
  }

  void run() {
    for (const GraphFile& file : graph.files) {
      if (file.unparsed) continue;
      if (!graph.files_reachable_all.count(file.id)) {
        if (selected[0]) file_finding(file, false);
      } else if (file.is_test) {
        if (settings.include_tests) declarations(file);
      } else if (tests_only_file(graph, file.id)) {
        if (selected[0]) file_finding(file, true);
      } else {
        declarations(file);
      }
    }
  }
};

}  // namespace

std::vector<Finding> collect_findings(const ModuleGraph& graph, const Settings& settings) {
  Collector c{graph, settings};
  if (settings.categories.empty()) {
    for (Category cat : kDefaultCategories) c.selected[static_cast<size_t>(cat)] = true;
  } else {
    for (Category cat : settings.categories) c.selected[static_cast<size_t>(cat)] = true;
  }
  c.any_unparsed = std::any_of(graph.files.begin(), graph.files.end(), [](const GraphFile& f) { return f.unparsed; });
  c.run();

  std::vector<Finding> kept;
  kept.reserve(c.out.size());
  for (Finding& f : c.out) {
    if (f.confidence >= settings.min_confidence && f.lines >= settings.min_lines) kept.push_back(std::move(f));
  }
  sort_findings(&kept);
  return kept;
}

void sort_findings(std::vector<Finding>* findings) {
  std::stable_sort(findings->begin(), findings->end(), [](const Finding& a, const Finding& b) {
    bool af = a.category == Category::UnusedFile;
    bool bf = b.category == Category::UnusedFile;
    if (af != bf) return af;
    if (a.path != b.path) return a.path < b.path;
    if (a.start.line != b.start.line) return a.start.line < b.start.line;
    return a.name < b.name;
  });
}

}  // namespace vrn
