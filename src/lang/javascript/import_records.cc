/*
 * Builds Import records from a module record: first import entries, then indirect and star
 * re-exports, then side-effect requests, then «import(...)» calls. A set of specifiers already
 * seen keeps a requested module that an import or re-export already named from also becoming a
 * Bare import. Positions come from the line index.
 */
#include "lang/javascript/import_records.h"

#include "lang/javascript/template_glob.h"
#include "lang/name_map.h"

namespace vrn {

void append_module_imports(const js::ModuleRecord& record, std::string_view text, const LineIndex& lines,
                           const OffsetMap& import_bindings, std::vector<Import>* out, NameText* names) {
  NameMap seen;
  // Reserves one slot per entry of every list, which is the most imports this call can add.
  out->reserve(out->size() + record.import_entries.size() + record.indirect_export_entries.size() +
               record.star_export_entries.size() + record.requested_modules.size() +
               record.dynamic_imports.size());
  auto add = [&](std::string_view specifier, ImportKind kind, std::string_view name, uint32_t at, bool type_only) {
    Import& im = out->emplace_back();
    im.specifier = specifier;
    im.kind = kind;
    if (kind == ImportKind::Named) im.imported_name = name;
    // The offset is clamped to the text length before the position lookup.
    im.position = lines.position(std::min<uint32_t>(at, text.size()));
    im.type_only = type_only;
    return &im;
  };

  for (const js::ImportEntry& e : record.import_entries) {
    // A namespace object becomes Namespace, a default becomes Default, and every other import name
    // becomes Named.
    ImportKind kind = e.import_kind == js::ImportName::kNamespaceObject ? ImportKind::Namespace
                      : e.import_kind == js::ImportName::kDefault       ? ImportKind::Default
                                                                         : ImportKind::Named;
    Import* im = add(e.module_request.name, kind, e.import_name.name, e.module_request.start, e.type_only);
    // A binding is set only when import_bindings has a symbol at the start of the local name.
    if (std::optional<uint32_t> binding = import_bindings.find(e.local_name.start)) im->binding = *binding;
    seen.insert(e.module_request.name);
  }
  for (const js::ExportEntry& e : record.indirect_export_entries) {
    bool named = e.import_kind == js::ExportImportName::kName;
    add(e.module_request.name, named ? ImportKind::Named : ImportKind::StarReexport, e.import_name.name,
        e.module_request.start, e.type_only);
    seen.insert(e.module_request.name);
  }
  for (const js::ExportEntry& e : record.star_export_entries) {
    add(e.module_request.name, ImportKind::StarReexport, {}, e.module_request.start, e.type_only);
    seen.insert(e.module_request.name);
  }
  for (const js::RequestedModule& m : record.requested_modules) {
    if (seen.contains(m.specifier)) continue;
    add(m.specifier, ImportKind::Bare, {}, record.module_requests[m.first_request].start, false);
  }
  for (const js::DynamicImport& d : record.dynamic_imports) {
    // The argument's text is taken only for a non-empty range that ends inside the text; any other
    // range is classified as an empty string.
    std::string_view arg = d.end > d.start && d.end <= text.size() ? text.substr(d.start, d.end - d.start)
                                                                    : std::string_view{};
    DynamicImportTarget target = classify_dynamic_import(arg);
    // The classified specifier is copied into `names`, so the Import points at text that `names`
    // holds.
    add(names->copy(target.specifier), target.kind, {}, d.start, false);
  }
}

}  // namespace vrn
