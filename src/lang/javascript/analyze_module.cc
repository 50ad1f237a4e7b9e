#include "lang/javascript/analyze_module.h"

#include <algorithm>

#include "lang/javascript/collector.h"
#include "lang/javascript/import_records.h"
#include "lang/javascript/jsdoc.h"
#include "lang/javascript/offset_map.h"
#include "finder/position_cursor.h"
#include "lang/javascript/semantic/semantic.h"
#include "lang/javascript/walker.h"
#include "lang/name_map.h"

namespace vrn {

using js::NodeKind;

namespace {

constexpr uint32_t kNotRecorded = UINT32_MAX;

struct KindAndEnd {
  SymbolKind kind;
  uint32_t end;
};

// A declaration's kind and where it ends follow from the construct that
// declares it; parameters, catch bindings, type parameters and namespaces
// give no symbol.
std::optional<KindAndEnd> classify(const js::Ast& ast, const js::Symbol& s) {
  switch (s.declaration_kind) {
    case NodeKind::kVariableDeclarator:
      switch (s.init_kind) {
        case NodeKind::kFunctionExpression:
        case NodeKind::kArrowFunction:
          return KindAndEnd{SymbolKind::Function, ast[s.declaration].end};
        case NodeKind::kClassExpression:
          return KindAndEnd{SymbolKind::Class, ast[s.declaration].end};
        default:
          return KindAndEnd{SymbolKind::Variable, ast[s.declaration].end};
      }
    case NodeKind::kFunctionDeclaration:
    case NodeKind::kFunctionExpression:
      return KindAndEnd{SymbolKind::Function, ast[s.declaration].end};
    case NodeKind::kClassDeclaration:
    case NodeKind::kClassExpression:
      return KindAndEnd{SymbolKind::Class, ast[s.declaration].end};
    case NodeKind::kImportSpecifier:
    case NodeKind::kImportDefaultSpecifier:
    case NodeKind::kImportNamespaceSpecifier:
      return KindAndEnd{SymbolKind::Import, s.end};
    case NodeKind::kTSImportEqualsDeclaration:
      // «import x = require('m')» binds a module like an import;
      // «import x = A.B» only renames a namespace member.
      if (s.declaration && ast[ast[s.declaration].b].kind == NodeKind::kTSExternalModuleReference)
        return KindAndEnd{SymbolKind::Import, s.end};
      break;
    case NodeKind::kTSEnumDeclaration:
      return KindAndEnd{SymbolKind::Enum, ast[s.declaration].end};
    case NodeKind::kTSEnumMember:
      return KindAndEnd{SymbolKind::EnumMember, ast[s.declaration].end};
    case NodeKind::kTSTypeAliasDeclaration:
      return KindAndEnd{SymbolKind::TypeAlias, ast[s.declaration].end};
    case NodeKind::kTSInterfaceDeclaration:
      return KindAndEnd{SymbolKind::Interface, ast[s.declaration].end};
    default:
      break;
  }
  if (s.is_function()) return KindAndEnd{SymbolKind::Function, s.end};
  if (s.is_class()) return KindAndEnd{SymbolKind::Class, s.end};
  return std::nullopt;
}


struct ExportMark {
  std::string_view export_name;
  uint32_t next = kNotRecorded;  // the next mark of the same local name
  uint32_t last = kNotRecorded;  // in the first mark of a name: the last one
  bool type_only = false;
};

// Gives symbol `id` one more export name. A name exported twice (an error
// the parser lets through) may be listed twice, which changes nothing.
void add_extra_export(Symbol& s, uint32_t id, std::string_view name, std::vector<ExtraExport>* extra) {
  if (*s.export_name == name) return;
  extra->push_back({id, name});
  if (name == "default") s.flags |= SymbolFlags::DEFAULT_EXPORT;
}

// A declaration takes its export name from the entry that exports it in
// place, else from the first entry of its name; every other entry of its
// name adds an extra name («export const X» and «export default X»), so
// that an import under any of them keeps it.
void mark_exports(const js::ModuleRecord& record, std::vector<Symbol>* symbols, std::vector<ExtraExport>* extra) {
  if (record.local_export_entries.empty()) return;
  std::vector<ExportMark> marks;
  marks.reserve(record.local_export_entries.size());
  OffsetMap by_offset;
  by_offset.reserve(record.local_export_entries.size());
  // Local name -> its first mark; the others of the name follow `next`.
  NameMap by_name;
  by_name.reserve(record.local_export_entries.size());
  bool repeated = false;  // some local name has several marks
  for (const js::ExportEntry& e : record.local_export_entries) {
    if (e.export_kind == js::ExportName::kNone || e.local_kind == js::ExportLocalName::kNone) continue;
    std::string_view name = e.export_kind == js::ExportName::kDefault ? "default" : e.export_name.name;
    std::string_view local = e.local_name.name;
    uint32_t index = static_cast<uint32_t>(marks.size());
    marks.push_back({name, kNotRecorded, index, e.type_only});
    by_offset.add(e.local_name.start, index);
    auto [first, added] = by_name.try_emplace(local, index);
    if (!added) {
      marks[marks[first].last].next = index;
      marks[first].last = index;
      repeated = true;
    }
  }
  if (marks.empty()) return;
  by_offset.seal();
  for (uint32_t id = 0; id < symbols->size(); ++id) {
    Symbol& s = (*symbols)[id];
    std::optional<uint32_t> found = by_offset.find(s.start.offset);
    uint32_t same_name = kNotRecorded;
    if (s.has(SymbolFlags::TOP_LEVEL) && (!found || repeated)) {
      if (const uint32_t* index = by_name.find(s.name)) same_name = *index;
    }
    if (!found && same_name != kNotRecorded) found = same_name;
    if (!found) continue;
    const ExportMark& m = marks[*found];
    s.export_name.emplace(m.export_name);
    if (m.export_name == "default") {
      s.flags |= SymbolFlags::DEFAULT_EXPORT;
    } else {
      s.flags &= ~SymbolFlags::DEFAULT_EXPORT;
    }
    if (m.type_only) s.flags |= SymbolFlags::TYPE_ONLY;
    for (uint32_t i = same_name; i != kNotRecorded; i = marks[i].next) {
      if (i != *found) add_extra_export(s, id, marks[i].export_name, extra);
    }
  }
}

// The first top-level declaration of the name without an export name takes
// it; failing that, the first of the name takes it as an extra name.
void mark_commonjs_exports(const std::vector<CommonJsExport>& exports, std::vector<Symbol>* symbols,
                           std::vector<ExtraExport>* extra) {
  for (const CommonJsExport& e : exports) {
    if (!e.local) continue;
    std::optional<uint32_t> exported;
    bool marked = false;
    for (uint32_t id = 0; id < symbols->size() && !marked; ++id) {
      Symbol& s = (*symbols)[id];
      if (!s.has(SymbolFlags::TOP_LEVEL) || s.name != *e.local) continue;
      if (s.export_name) {
        if (!exported) exported = id;
        continue;
      }
      s.export_name.emplace(e.export_name);
      if (e.export_name == "default") s.flags |= SymbolFlags::DEFAULT_EXPORT;
      marked = true;
    }
    if (!marked && exported) add_extra_export((*symbols)[*exported], *exported, e.export_name, extra);
  }
}

// Every symbol by the offset where it starts, valued by its id (its
// position in `symbols`).
void add_symbol_offsets(const std::vector<Symbol>& symbols, OffsetMap* out) {
  for (uint32_t id = 0; id < symbols.size(); ++id) out->add(symbols[id].start.offset, id);
  out->seal();
}

}  // namespace

js::SourceType source_type_for(std::string_view format, std::string_view rel_path) {
  bool script = rel_path.ends_with(".cjs") || rel_path.ends_with(".cts");
  js::SourceType type;
  type.module = !script;
  type.typescript = format == "typescript" || format == "tsx";
  type.jsx = format != "typescript";
  return type;
}

namespace {

FileAnalysis analyze_text(const AnalyzeInput& input, js::SourceType type, const LineIndex* given_lines) {
  std::string_view text = input.text;
  const uint32_t text_length = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
  js::ParseResult parsed = js::parse(text, type);
  if (parsed.fatal && !type.typescript && type.module) {
    type.module = false;
    parsed = js::parse(text, type);
  }
  FileAnalysis result;
  if (parsed.fatal) {
    result.unparsed = true;
    return result;
  }
  start_analysis(&result);
  const js::Ast& ast = parsed.ast;
  const js::ModuleRecord& record = parsed.module_record;
  js::Semantic scopes = js::analyze_scopes(ast, type);
  std::optional<LineIndex> own_lines;
  const LineIndex& lines = given_lines ? *given_lines : own_lines.emplace(text);
  std::vector<Symbol>& symbols = result.symbols;

  OffsetSet export_specifier_offsets;
  for (const js::ExportEntry& e : record.local_export_entries)
    if (js::exports_local_binding(e)) export_specifier_offsets.add(e.local_name.start);
  export_specifier_offsets.seal();

  // Declarations of the scope analysis, in symbol-id order.
  PositionCursor cursor(lines);
  std::vector<uint32_t> by_id(scopes.symbols.size(), kNotRecorded);
  symbols.reserve(scopes.symbols.size() + 16);
  for (uint32_t sid = 0; sid < scopes.symbols.size(); ++sid) {
    const js::Symbol& s = scopes.symbols[sid];
    std::optional<KindAndEnd> ke = classify(ast, s);
    if (!ke) continue;
    by_id[sid] = static_cast<uint32_t>(symbols.size());
    Symbol& out = symbols.emplace_back();
    out.name = scopes.name(sid);
    out.start = cursor.position(std::min(s.start, text_length));
    out.end = cursor.position(std::min(ke->end, text_length));
    out.kind = ke->kind;
    if (scopes.is_root(sid)) out.flags |= SymbolFlags::TOP_LEVEL;
    if (out.name.starts_with('#')) out.flags |= SymbolFlags::PRIVATE;
    if (ke->kind == SymbolKind::Interface || ke->kind == SymbolKind::TypeAlias) out.flags |= SymbolFlags::TYPE_ONLY;
  }
  OffsetMap symbol_by_offset;
  symbol_by_offset.reserve(symbols.size());
  add_symbol_offsets(symbols, &symbol_by_offset);

  Collector collector(ast, {&symbols, &result.uses, &lines, text_length}, symbol_by_offset,
                      export_specifier_offsets);
  js::walk(ast, ast.root(), collector);

  // The `x` of «export { x }» and «module.exports = x» is no use of `x`.
  for (const js::Reference& r : scopes.references) {
    if (r.symbol == js::kNoId || by_id[r.symbol] == kNotRecorded) continue;
    uint32_t at = ast[r.node].start;
    if (export_specifier_offsets.contains(at)) continue;
    if (!collector.skipped_references.empty() && collector.skipped_references.contains(at)) continue;
    ++symbols[by_id[r.symbol]].refs;
  }

  OffsetMap import_bindings;
  for (uint32_t id = 0; id < symbols.size(); ++id) {
    if (symbols[id].kind == SymbolKind::Import) import_bindings.add(symbols[id].start.offset, id);
  }
  import_bindings.seal();
  append_module_imports(record, text, lines, import_bindings, &result.imports, &result.names);

  if (!collector.imports.empty()) {
    symbol_by_offset.clear();
    add_symbol_offsets(symbols, &symbol_by_offset);
    for (const PendingImport& p : collector.imports) {
      Import& im = result.imports.emplace_back();
      im.specifier = p.specifier;
      im.kind = p.kind;
      if (p.kind == ImportKind::Named) im.imported_name = p.imported_name;
      if (p.binding_offset) {
        if (std::optional<uint32_t> bound = symbol_by_offset.find(*p.binding_offset)) {
          im.binding = *bound;
          symbols[*bound].kind = SymbolKind::Import;
        }
      }
      im.position = lines.position(std::min(p.offset, text_length));
    }
  }

  mark_exports(record, &symbols, &result.extra_exports);
  mark_commonjs_exports(collector.commonjs_exports, &symbols, &result.extra_exports);
  // The CommonJS names come after the others.
  std::stable_sort(result.extra_exports.begin(), result.extra_exports.end(),
                   [](const ExtraExport& a, const ExtraExport& b) { return a.symbol < b.symbol; });

  for (std::string_view name : collector.string_names) {
    NameUse& use = result.uses.emplace_back();
    use.name = name;
    use.kind = UseKind::StringLiteral;
  }

  std::vector<std::string_view> mentioned = jsdoc_names(
      parsed.comments, text, type.typescript ? ScriptLanguage::TypeScript : ScriptLanguage::JavaScript);
  if (!mentioned.empty()) {
    for (Symbol& s : symbols) {
      if (s.kind == SymbolKind::Import && s.has(SymbolFlags::TOP_LEVEL) &&
          std::binary_search(mentioned.begin(), mentioned.end(), s.name))
        ++s.refs;
    }
  }

  result.dynamic = collector.dynamic;
  // The tree, the comments and the collector's own names go when this
  // returns: what the records view is kept now.
  finish_analysis(&result);
  return result;
}

}  // namespace

FileAnalysis analyze_module(const AnalyzeInput& input, js::SourceType type) {
  return analyze_text(input, type, nullptr);
}

FileAnalysis analyze_module(const AnalyzeInput& input, js::SourceType type, const LineIndex& lines) {
  return analyze_text(input, type, &lines);
}

}  // namespace vrn
