// The module record of one parsed text: what it imports and exports, in
// source order, as plain data (ECMAScript's import/export entries plus the
// TypeScript forms that act like them).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lang/javascript/ast.h"

namespace vrn::js {

// A name or module request with the span of the token that wrote it (for a
// string, the span includes the quotes). `name` is the cooked text.
struct NameSpan {
  std::string_view name;
  uint32_t start = 0;
  uint32_t end = 0;
};

enum class ImportName : uint8_t {
  kName,             // import { x } / import { x as y }
  kNamespaceObject,  // import * as ns; also TypeScript `import ns = require("m")`
  kDefault,          // import d
};

struct ImportEntry {
  NameSpan module_request;
  ImportName import_kind = ImportName::kName;
  NameSpan import_name;  // set for kName; the `default` keyword's span for kDefault
  NameSpan local_name;   // the binding identifier
  bool type_only = false;  // `import type`, `import { type X }`
};

enum class ExportImportName : uint8_t {
  kName,           // export { x } from "m"
  kAll,            // export * as ns from "m"
  kAllButDefault,  // export * from "m"
  kNone,           // local exports
};

enum class ExportName : uint8_t {
  kName,     // export { x }, export { x as y }, export const x, export import x = ...
  kDefault,  // export default ...
  kNone,     // export * from "m"
};

enum class ExportLocalName : uint8_t {
  kName,     // the local binding: export { x }, export const x, export default function f
  kDefault,  // export default <expression or anonymous declaration>: the identifier
             // of «export default x», else "default" with the span of that node
  kNone,     // re-exports
};

struct ExportEntry {
  NameSpan module_request;  // empty for local exports
  ExportImportName import_kind = ExportImportName::kNone;
  NameSpan import_name;
  ExportName export_kind = ExportName::kNone;
  NameSpan export_name;
  ExportLocalName local_kind = ExportLocalName::kNone;
  NameSpan local_name;
  bool type_only = false;  // `export type`, `export { type X }`, exported interfaces and type aliases
};

// The entry exports a binding of this file by its identifier: «export { x }»,
// «export const x», «export default x». Written as a reference, that
// identifier is no use of the binding. ("default" is a reserved word, so it
// never names an identifier.)
inline bool exports_local_binding(const ExportEntry& e) {
  return e.local_kind == ExportLocalName::kName ||
         (e.local_kind == ExportLocalName::kDefault && e.local_name.name != "default");
}

struct ModuleRequestSpan {
  uint32_t start = 0;  // the string literal, quotes included
  uint32_t end = 0;
  uint32_t module = 0;     // its position in ModuleRecord::requested_modules
  bool is_import = false;  // from an import declaration (else an export)
  bool type_only = false;
};

// Every module has at least one request: the requests of all modules are
// one list (a list per module cost an allocation per module).
struct RequestedModule {
  std::string_view specifier;
  uint32_t first_request = 0;  // its first in ModuleRecord::module_requests
};

struct DynamicImport {
  NodeId node = 0;        // the kImportExpression
  uint32_t start = 0;     // the span of the argument
  uint32_t end = 0;
};

struct ModuleRecord {
  bool has_module_syntax = false;  // any import or export declaration
  std::vector<ImportEntry> import_entries;
  std::vector<ExportEntry> local_export_entries;
  std::vector<ExportEntry> indirect_export_entries;  // export { a } from, export * as ns from
  std::vector<ExportEntry> star_export_entries;      // export * from
  std::vector<RequestedModule> requested_modules;    // by first appearance
  std::vector<ModuleRequestSpan> module_requests;    // in source order
  std::vector<DynamicImport> dynamic_imports;        // in source order
};

// Builds the record from the top-level statements of a parsed program.
// `dynamic_imports` are the kImportExpression nodes in source order.
ModuleRecord build_module_record(const Ast& ast, const std::vector<NodeId>& dynamic_imports);

}  // namespace vrn::js
