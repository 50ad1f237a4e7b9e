/*
 * Checks the ModuleRecord that parse builds for TypeScript modules. Each test parses source,
 * asserts that the parse did not end in a fatal stop, and then compares parts of the record with
 * expected values. The imports and exports helpers flatten entry lists into space-separated
 * strings, so each case fits on one line. ExportForms checks the local, indirect and star export
 * lists separately. The last test covers requested modules, the span of each request, dynamic
 * imports, and the module-syntax flag, including for a plain script.
 */
#include "lang/javascript/module_record.h"

#include <gtest/gtest.h>

#include <string>

#include "lang/javascript/parser.h"

namespace vrn::js {
namespace {

// A TypeScript module without JSX, so `import type` and `export import` forms are accepted and `<`
// is never read as JSX.
constexpr SourceType kTs{.typescript = true, .module = true, .jsx = false};

// imports() prints the imported name itself for kName, so only the "namespace" and "default"
// labels ever appear in expected strings.
std::string import_kind(ImportName k) {
  switch (k) {
    case ImportName::kName: return "name";
    case ImportName::kNamespaceObject: return "namespace";
    case ImportName::kDefault: return "default";
  }
  // Reached only for a value outside the enumerators handled above.
  return "?";
}

// "request:import_name:local@offset[:type]" per import entry.
std::string imports(const ModuleRecord& m) {
  std::string out;
  // The offset is the byte start of the local binding: in "import a from 'm'" the name a starts at
  // 7, which gives "m:default:a@7".
  for (const ImportEntry& e : m.import_entries) {
    if (!out.empty()) out += ' ';
    out += std::string(e.module_request.name) + ":" +
           (e.import_kind == ImportName::kName ? std::string(e.import_name.name) : import_kind(e.import_kind)) + ":" +
           std::string(e.local_name.name) + "@" + std::to_string(e.local_name.start) + (e.type_only ? ":type" : "");
  }
  return out;
}

// Renders each entry as "[request:][import:]export[=local@offset][:type]". For example, "export *
// from 'm'" is a star entry with request m, import kind kAllButDefault and no export name, so it
// gives "m:*-default:-".
std::string exports(const std::vector<ExportEntry>& entries) {
  std::string out;
  for (const ExportEntry& e : entries) {
    if (!out.empty()) out += ' ';
    // An empty request means the entry names no module, so local exports get no "request:" prefix.
    if (!e.module_request.name.empty()) out += std::string(e.module_request.name) + ":";
    switch (e.import_kind) {
      case ExportImportName::kName: out += std::string(e.import_name.name) + ":"; break;
      case ExportImportName::kAll: out += "*:"; break;
      case ExportImportName::kAllButDefault: out += "*-default:"; break;
      case ExportImportName::kNone: break;
    }
    out += e.export_kind == ExportName::kDefault ? "default" : e.export_kind == ExportName::kNone ? "-" : std::string(e.export_name.name);
    if (e.local_kind == ExportLocalName::kName) {
      out += '=';
      out += e.local_name.name;
      out += '@';
      out += std::to_string(e.local_name.start);
    }
    // The local name of a default export is shown only when it is not "default". For "let App;
    // export default App", App starts at byte 24, so the result is "default=<default>App@24".
    if (e.local_kind == ExportLocalName::kDefault) {
      out += "=<default>";
      if (e.local_name.name != "default") out += std::string(e.local_name.name) + "@" + std::to_string(e.local_name.start);
    }
    if (e.type_only) out += ":type";
  }
  return out;
}

// Side-effect imports and empty braces create no import entries, so their expected strings are
// empty. `import x = require()` counts as a namespace import.
TEST(ModuleRecord, ImportForms) {
  struct Case {
    const char* source;
    const char* expect;
  } cases[] = {
      {"import a from 'm'", "m:default:a@7"},
      {"import * as ns from 'm'", "m:namespace:ns@12"},
      {"import { a, b as c, 'd e' as f } from 'm'", "m:a:a@9 m:b:c@17 m:d e:f@29"},
      {"import a, { b } from 'm'", "m:default:a@7 m:b:b@12"},
      {"import a, * as ns from 'm'", "m:default:a@7 m:namespace:ns@15"},
      {"import type { T } from 'm'", "m:T:T@14:type"},
      {"import { type T, U } from 'm'", "m:T:T@14:type m:U:U@17"},
      {"import type D from 'm'", "m:default:D@12:type"},
      {"import x = require('m')", "m:namespace:x@7"},
      {"export import x = require('m')", "m:namespace:x@14"},
      {"import 'side'", ""},
      {"import {} from 'm'", ""},
  };
  for (const Case& c : cases) {
    ParseResult r = parse(c.source, kTs);
    ASSERT_FALSE(r.fatal) << c.source;
    EXPECT_EQ(imports(r.module_record), c.expect) << c.source;
  }
}

// An empty string means the list has no entries. Interfaces and type aliases are marked type-only
// but enums are not, and an `export import` inside a namespace adds nothing to the module's
// exports.
TEST(ModuleRecord, ExportForms) {
  struct Case {
    const char* source;
    const char* local;
    const char* indirect;
    const char* star;
  } cases[] = {
      {"export const a = 1, { b } = o", "a=a@13 b=b@22", "", ""},
      {"export function f() {} export class C {}", "f=f@16 C=C@36", "", ""},
      {"let x, y; export { x, y as z }", "x=x@19 z=y@22", "", ""},
      {"export default function f() {}", "default=f@24", "", ""},
      {"export default function () {}", "default=<default>", "", ""},
      {"export default 42", "default=<default>", "", ""},
      {"let App; export default App", "default=<default>App@24", "", ""},
      {"let App; export default (App)", "default=<default>", "", ""},
      {"export { a, b as c } from 'm'", "", "m:a:a m:b:c", ""},
      {"export * as ns from 'm'", "", "m:*:ns", ""},
      {"export * from 'm'", "", "", "m:*-default:-"},
      {"export type * from 'm'", "", "", "m:*-default:-:type"},
      {"export type { T } from 'm'", "", "m:T:T:type", ""},
      {"export interface I {} export type T = 1; export enum E {}", "I=I@17:type T=T@34:type E=E@53", "", ""},
      {"type T = 1; export { type T }", "T=T@26:type", "", ""},
      {"export {} from 'm'", "", "", ""},
      // `export import` exports its local name.
      {"export import a = require('m')", "a=a@14", "", ""},
      {"export import A = N.B", "A=A@14", "", ""},
      {"export import type T = require('m')", "T=T@19:type", "", ""},
      {"import a = require('m'); namespace X { export import B = N.B }", "", "", ""},
  };
  for (const Case& c : cases) {
    ParseResult r = parse(c.source, kTs);
    ASSERT_FALSE(r.fatal) << c.source;
    EXPECT_EQ(exports(r.module_record.local_export_entries), c.local) << c.source;
    EXPECT_EQ(exports(r.module_record.indirect_export_entries), c.indirect) << c.source;
    EXPECT_EQ(exports(r.module_record.star_export_entries), c.star) << c.source;
  }
}

// requested_modules holds each specifier once, in order of first appearance. module_requests holds
// one span per occurrence, and its module field indexes requested_modules.
TEST(ModuleRecord, RequestedModulesAndDynamicImports) {
  std::string text =
      "import a from 'm'; import 'css'; export { b } from 'm'; import {} from 'e';\n"
      "const x = import('./lazy'); function f() { return import(`./p/${n}.js`, { with: {} }); }";
  ParseResult r = parse(text, kTs);
  ASSERT_FALSE(r.fatal);
  const ModuleRecord& m = r.module_record;
  // 'm' appears twice but counts once, while 'css' (side effect only) and 'e' (empty braces) still
  // count, which makes 3.
  ASSERT_EQ(m.requested_modules.size(), 3u);
  EXPECT_EQ(m.requested_modules[0].specifier, "m");
  std::vector<ModuleRequestSpan> of_m;
  for (const ModuleRequestSpan& q : m.module_requests)
    if (q.module == 0) of_m.push_back(q);
  ASSERT_EQ(of_m.size(), 2u);
  // Offset 14 is the opening quote of 'm' in the first statement, because "import a from " is 14
  // bytes long.
  EXPECT_EQ(m.module_requests[m.requested_modules[0].first_request].start, 14u);
  EXPECT_EQ(of_m[0].start, 14u);
  EXPECT_TRUE(of_m[0].is_import);
  // The second request for 'm' comes from `export ... from`, so is_import is false.
  EXPECT_FALSE(of_m[1].is_import);
  EXPECT_EQ(m.requested_modules[1].specifier, "css");
  EXPECT_EQ(m.requested_modules[2].specifier, "e");
  ASSERT_EQ(m.dynamic_imports.size(), 2u);
  // A dynamic import span covers only the specifier argument, quotes or backticks included, and
  // not the options object.
  EXPECT_EQ(text.substr(m.dynamic_imports[0].start, m.dynamic_imports[0].end - m.dynamic_imports[0].start), "'./lazy'");
  EXPECT_EQ(text.substr(m.dynamic_imports[1].start, m.dynamic_imports[1].end - m.dynamic_imports[1].start),
            "`./p/${n}.js`");
  EXPECT_TRUE(m.has_module_syntax);

  for (const char* source : {"export import a = require('m')", "export import A = N.B"}) {
    ParseResult e = parse(source, kTs);
    ASSERT_FALSE(e.fatal) << source;
    EXPECT_TRUE(e.module_record.has_module_syntax) << source;
  }

  // In a script, require() calls are not import entries, but import() is still recorded as a
  // dynamic import.
  ParseResult script = parse("const x = require('y'); import('z')", {.typescript = false, .module = false});
  ASSERT_FALSE(script.fatal);
  EXPECT_FALSE(script.module_record.has_module_syntax);
  EXPECT_TRUE(script.module_record.import_entries.empty());
  EXPECT_EQ(script.module_record.dynamic_imports.size(), 1u);
}

}  // namespace
}  // namespace vrn::js
