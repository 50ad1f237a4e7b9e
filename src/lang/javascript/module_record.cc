/*
 * Turns the top-level statements of a parsed program into a ModuleRecord. build_module_record
 * makes one pass to count requests and entries for reserving, then a second pass that hands each
 * import or export statement to Builder. Builder appends entries in source order and routes module
 * specifiers through request(). request() keeps each specifier once in requested_modules and every
 * occurrence in module_requests. Dynamic imports are appended last, taken from the caller's node
 * list.
 */
#include "lang/javascript/module_record.h"

#include "lang/name_map.h"

namespace vrn::js {

namespace {

class Builder {
 public:
  Builder(const Ast& ast, ModuleRecord* rec) : ast_(ast), rec_(rec) {}

  NameSpan span(NodeId id) const {
    const Node& n = ast_[id];
    // The name is the cooked text from ast_.name(); the span is the whole node, so for a string
    // literal the quotes are included.
    return {ast_.name(id), n.start, n.end};
  }

  // try_emplace returns the index already stored for a repeated specifier. For example, imports of
  // "a", "b", then "a" give requested_modules [a, b] with first_request 0 and 1, and module
  // requests pointing at modules 0, 1, 0.
  NameSpan request(NodeId source, bool is_import, bool type_only) {
    NameSpan s = span(source);
    auto [index, added] = index_.try_emplace(s.name, static_cast<uint32_t>(rec_->requested_modules.size()));
    if (added) rec_->requested_modules.push_back({s.name, static_cast<uint32_t>(rec_->module_requests.size())});
    rec_->module_requests.push_back({s.start, s.end, index, is_import, type_only});
    return s;
  }

  void local_export(NodeId id, bool type_only) {
    // The same identifier serves as both the exported name and the local name.
    ExportEntry e;
    e.export_kind = ExportName::kName;
    e.export_name = span(id);
    e.local_kind = ExportLocalName::kName;
    e.local_name = span(id);
    e.type_only = type_only;
    rec_->local_export_entries.push_back(e);
  }

  void import_declaration(const Node& decl) {
    bool decl_type = decl.flags & kFlagTypeOnly;
    // decl.b is the source string and decl.a heads the specifier list, which is walked through
    // each node's next.
    NameSpan req = request(decl.b, true, decl_type);
    for (NodeId s = decl.a; s; s = ast_[s].next) {
      const Node& spec = ast_[s];
      ImportEntry e;
      e.module_request = req;
      e.type_only = decl_type;
      switch (spec.kind) {
        case NodeKind::kImportDefaultSpecifier:
          e.import_kind = ImportName::kDefault;
          // No keyword is written for a default import, so import_name is "default" with an empty
          // span at the specifier's start.
          e.import_name = {"default", spec.start, spec.start};
          e.local_name = span(spec.a);
          break;
        case NodeKind::kImportNamespaceSpecifier:
          e.import_kind = ImportName::kNamespaceObject;
          // A namespace import leaves import_name empty.
          e.local_name = span(spec.a);
          break;
        default:
          e.import_kind = ImportName::kName;
          e.import_name = span(spec.a);
          e.local_name = span(spec.b);
          // Only a named specifier can carry its own `type` modifier.
          e.type_only = decl_type || (spec.flags & kFlagTypeOnly);
          break;
      }
      rec_->import_entries.push_back(e);
    }
  }

  void exported_declaration(NodeId d) {
    const Node& n = ast_[d];
    switch (n.kind) {
      case NodeKind::kVariableDeclaration: {
        std::vector<NodeId> names;
        // A declarator may bind several names through a pattern; collect_bindings gathers them
        // all.
        for (NodeId decl = n.a; decl; decl = ast_[decl].next) collect_bindings(ast_, ast_[decl].a, &names);
        for (NodeId id : names) local_export(id, false);
        break;
      }
      case NodeKind::kFunctionDeclaration:
      case NodeKind::kClassDeclaration:
        // A class keeps its name in b and a function in a; anonymous ones export nothing here.
        if (n.b && n.kind == NodeKind::kClassDeclaration) local_export(n.b, false);
        if (n.a && n.kind == NodeKind::kFunctionDeclaration) local_export(n.a, false);
        break;
      case NodeKind::kTSEnumDeclaration:
        local_export(n.a, false);
        break;
      case NodeKind::kTSInterfaceDeclaration:
      case NodeKind::kTSTypeAliasDeclaration:
        // Interfaces and type aliases are exported as type-only.
        local_export(n.a, true);
        break;
      case NodeKind::kTSModuleDeclaration:
        // Only a module declaration named by a binding identifier exports a name; any other name
        // form adds nothing.
        if (n.a && ast_[n.a].kind == NodeKind::kBindingIdentifier) local_export(n.a, false);
        break;
      case NodeKind::kTSImportEqualsDeclaration:
        // Records the import as well as the export of its local name.
        import_equals(n);
        local_export(n.a, n.flags & kFlagTypeOnly);
        break;
      default:
        break;
    }
  }

  void import_equals(const Node& n) {
    const Node& ref = ast_[n.b];
    // Only the external module reference form makes a module request; any other right-hand side
    // records nothing.
    if (ref.kind != NodeKind::kTSExternalModuleReference) return;
    bool type_only = n.flags & kFlagTypeOnly;
    ImportEntry e;
    e.module_request = request(ref.a, true, type_only);
    e.import_kind = ImportName::kNamespaceObject;
    e.local_name = span(n.a);
    e.type_only = type_only;
    rec_->import_entries.push_back(e);
  }

  void export_named(const Node& n) {
    bool decl_type = n.flags & kFlagTypeOnly;
    // An export with a declaration has no specifiers, so it is handled wholly by
    // exported_declaration.
    if (n.a) {
      exported_declaration(n.a);
      return;
    }
    NameSpan req;
    // n.c is the source: with it the entries are re-exports, without it they are local exports.
    if (n.c) req = request(n.c, false, decl_type);
    for (NodeId s = n.b; s; s = ast_[s].next) {
      const Node& spec = ast_[s];
      ExportEntry e;
      e.type_only = decl_type || (spec.flags & kFlagTypeOnly);
      e.export_kind = ExportName::kName;
      // spec.b is the `as` name; without it the exported name is the local one.
      e.export_name = span(spec.b ? spec.b : spec.a);
      if (n.c) {
        e.module_request = req;
        e.import_kind = ExportImportName::kName;
        e.import_name = span(spec.a);
        rec_->indirect_export_entries.push_back(e);
      } else {
        e.local_kind = ExportLocalName::kName;
        e.local_name = span(spec.a);
        rec_->local_export_entries.push_back(e);
      }
    }
  }

  void export_default(const Node& n) {
    ExportEntry e;
    e.export_kind = ExportName::kDefault;
    // The span is empty, at the statement's start.
    e.export_name = {"default", n.start, n.start};
    const Node& d = ast_[n.a];
    NodeId name = 0;
    // Function and interface names are in a, a class name is in b.
    if (d.kind == NodeKind::kFunctionDeclaration) name = d.a;
    else if (d.kind == NodeKind::kClassDeclaration) name = d.b;
    else if (d.kind == NodeKind::kTSInterfaceDeclaration) name = d.a;
    if (name) {
      e.local_kind = ExportLocalName::kName;
      e.local_name = span(name);
      e.type_only = d.kind == NodeKind::kTSInterfaceDeclaration;
    } else if (d.kind == NodeKind::kIdentifierReference) {
      // «export default App»: the local name is the identifier, so the
      // declaration of `App` is the one exported.
      e.local_kind = ExportLocalName::kDefault;
      // The span comes from the identifier node itself, so exports_local_binding sees a real name
      // here, not "default".
      e.local_name = span(n.a);
    } else {
      e.local_kind = ExportLocalName::kDefault;
      // Anonymous declarations and expressions get the name "default" with the span of the
      // exported node.
      e.local_name = {"default", d.start, d.end};
    }
    rec_->local_export_entries.push_back(e);
  }

  void export_all(const Node& n) {
    bool type_only = n.flags & kFlagTypeOnly;
    ExportEntry e;
    // n.b is the source; n.a is the `as` name of `export * as ns`.
    e.module_request = request(n.b, false, type_only);
    e.type_only = type_only;
    if (n.a) {
      e.import_kind = ExportImportName::kAll;
      e.export_kind = ExportName::kName;
      e.export_name = span(n.a);
      rec_->indirect_export_entries.push_back(e);
    } else {
      e.import_kind = ExportImportName::kAllButDefault;
      rec_->star_export_entries.push_back(e);
    }
  }

 private:
  const Ast& ast_;
  ModuleRecord* rec_;
  NameMap index_;  // positions in requested_modules
};

}  // namespace

ModuleRecord build_module_record(const Ast& ast, const std::vector<NodeId>& dynamic_imports) {
  ModuleRecord rec;
  Builder b(ast, &rec);
  if (NodeId root = ast.root()) {
    // The lists sized once from a count of the statements (each grows a few
    // times over otherwise, in files that are mostly imports).
    size_t requests = 0, imports = 0, exports = 0;
    // The first pass only counts. `import x = ...` counts a request even when it makes none, which
    // only over-reserves.
    for (NodeId s = ast[root].a; s; s = ast[s].next) {
      const Node& n = ast[s];
      switch (n.kind) {
        case NodeKind::kImportDeclaration:
          ++requests;
          for (NodeId spec = n.a; spec; spec = ast[spec].next) ++imports;
          break;
        case NodeKind::kExportAllDeclaration:
        case NodeKind::kTSImportEqualsDeclaration:
          ++requests;
          ++exports;
          break;
        case NodeKind::kExportNamedDeclaration:
          if (n.c) ++requests;
          ++exports;
          break;
        case NodeKind::kExportDefaultDeclaration:
          ++exports;
          break;
        default:
          break;
      }
    }
    rec.requested_modules.reserve(requests);
    rec.module_requests.reserve(requests);
    rec.import_entries.reserve(imports);
    rec.local_export_entries.reserve(exports);
    for (NodeId s = ast[root].a; s; s = ast[s].next) {
      const Node& n = ast[s];
      switch (n.kind) {
        case NodeKind::kImportDeclaration:
          rec.has_module_syntax = true;
          b.import_declaration(n);
          break;
        case NodeKind::kExportNamedDeclaration:
          rec.has_module_syntax = true;
          b.export_named(n);
          break;
        case NodeKind::kExportDefaultDeclaration:
          rec.has_module_syntax = true;
          b.export_default(n);
          break;
        case NodeKind::kExportAllDeclaration:
          rec.has_module_syntax = true;
          b.export_all(n);
          break;
        case NodeKind::kTSImportEqualsDeclaration:
          // `export import a = ...` also exports its local name.
          if (n.flags & kFlagExport) {
            rec.has_module_syntax = true;
            b.exported_declaration(s);
          } else {
            // A plain `import x = require(...)` records an import but does not mark module syntax.
            b.import_equals(n);
          }
          break;
        case NodeKind::kTSExportAssignment:
          // `export =` marks module syntax but adds no entry.
          rec.has_module_syntax = true;
          break;
        default:
          break;
      }
    }
  }
  for (NodeId id : dynamic_imports) {
    // Each dynamic import records the span of its argument, the node's a child.
    const Node& arg = ast[ast[id].a];
    rec.dynamic_imports.push_back({id, arg.start, arg.end});
  }
  return rec;
}

}  // namespace vrn::js
