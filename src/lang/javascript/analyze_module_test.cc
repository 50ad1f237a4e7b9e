/*
 * Tests module and component analysis through JavaScriptLanguage::analyze, and sometimes
 * analyze_module directly. Each test renders one part of a FileAnalysis (symbols, imports, export
 * marks, reference counts or name uses) into a string of space-separated items and compares it
 * with an expected string. The helpers below turn the analysis into those strings. The
 * AnalyzeModule tests cover plain scripts and modules. The AnalyzeComponent tests cover Vue,
 * Svelte and Astro texts, whose positions must still be positions in the whole file.
 */
#include "lang/javascript/analyze_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lang/javascript/analysis_test_util.h"
#include "lang/javascript/javascript_language.h"
#include "lang/sfc/split_sfc.h"
#include "reporter/finding.h"

namespace vrn {
namespace {

using testing::append;
using testing::import_kind_name;

// Chooses the format from the path's suffix. ".cts" counts as TypeScript; every suffix not listed,
// such as ".mjs", ".cjs" or ".mts", falls through to "javascript". Whether the text is read as a
// module is left to the language, which decides it from the path.
FileAnalysis run(std::string_view text, std::string_view path = "a.ts") {
  std::string_view format = path.ends_with(".tsx")                            ? "tsx"
                            : path.ends_with(".ts") || path.ends_with(".cts") ? "typescript"
                            : path.ends_with(".jsx")                          ? "jsx"
                            : path.ends_with(".vue")                          ? "vue"
                            : path.ends_with(".svelte")                       ? "svelte"
                            : path.ends_with(".astro")                        ? "astro"
                                                                              : "javascript";
  JavaScriptLanguage js;
  return js.analyze({format, path, text, 7});
}

// "name:kind:start-end" per symbol, offsets of start and end.
std::string symbols_of(const FileAnalysis& a) {
  // append joins items with single spaces, as the expected strings show, so an analysis with no
  // symbols gives an empty string.
  std::string out;
  for (const Symbol& s : a.symbols) {
    std::string item = std::string(s.name) + ":" + std::string(symbol_kind_name(s.kind)) + ":" + std::to_string(s.start.offset) + "-" +
                       std::to_string(s.end.offset);
    append(&out, item);
  }
  return out;
}

// "Kind:specifier[:name][=binding name][!type-only]@offset" per import, the
// offset in `text` of the import's line and column.
std::string imports_of(const FileAnalysis& a, std::string_view text) {
  const LineIndex lines(text);
  auto offset = [&](LinePosition p) { return (p.line > 1 ? lines.newlines()[p.line - 2] + 1 : 0) + p.column; };
  std::string out;
  for (const Import& im : a.imports) {
    std::string item(import_kind_name(im.kind));
    item.append(":").append(im.specifier);
    // Only Named imports print the imported name, so "Default:m=a" and "Named:m:b=b" differ in
    // shape.
    if (im.kind == ImportKind::Named) item.append(":").append(im.imported_name);
    // A binding is a symbol id, that is an index into `a.symbols`.
    if (im.binding) item.append("=").append(a.symbols[*im.binding].name);
    if (im.type_only) item.append("!");
    item.append("@").append(std::to_string(offset(im.position)));
    append(&out, item);
  }
  return out;
}

// Returns the first symbol with the name. Where a test has two symbols of one name, such as a
// shadowed `T`, only the first is reached.
const Symbol* find(const FileAnalysis& a, std::string_view name) {
  for (const Symbol& s : a.symbols)
    if (s.name == name) return &s;
  return nullptr;
}

// A symbol's id is its position in its file's list.
uint32_t id_of(const FileAnalysis& a, const Symbol* s) { return static_cast<uint32_t>(s - a.symbols.data()); }

// Each symbol's span runs from its name to the end of its declarator, without the semicolon: in
// "const f = () => {};" `f` is at 6 and the arrow ends at 18. A bare arrow or function initialiser
// makes a function symbol, but a parenthesised one leaves a variable. Parameters, catch bindings,
// namespaces, import-equals aliases of a qualified name and the second overload all give no
// symbol.
TEST(AnalyzeModule, SymbolKindsAndEnds) {
  struct Case {
    const char* path;
    const char* text;
    const char* symbols;
  } cases[] = {
      {"a.ts", "const f = () => {};", "f:function:6-18"},
      {"a.ts", "const g = function h() {};", "g:function:6-25 h:function:19-25"},
      {"a.ts", "let x;", "x:variable:4-5"},
      {"a.ts", "const {a, b} = o;", "a:variable:7-16 b:variable:10-16"},
      {"a.ts", "const C = class {};", "C:class:6-18"},
      {"a.ts", "const p = (() => 1);", "p:variable:6-19"},
      {"a.ts", "function f(a, {b}) { try {} catch (e) {} }", "f:function:9-42"},
      {"a.ts", "class A<T> { m() {} }", "A:class:6-21 m:method:13-19"},
      {"a.ts", "import d, { n as m } from 'x'; import * as ns from 'y';",
       "d:import:7-8 m:import:17-18 ns:import:43-45"},
      {"a.ts", "enum E { A, B = 2 }", "E:enum:5-19 A:enumMember:9-10 B:enumMember:12-17"},
      {"a.ts", "type T = string;\ninterface I { x: T }", "T:typeAlias:5-16 I:interface:27-37"},
      {"a.ts", "namespace N { export const v = 1; }", "v:variable:27-32"},
      {"a.ts", "declare function o(a: string): void;\ndeclare function o(a: number): void;",
       "o:function:17-36"},
      {"a.ts", "import fs = require('fs');\nimport Alias = N.M;", "fs:import:7-9"},
      {"a.js", "const x = require('./x');", "x:import:6-24"},
  };
  // ASSERT stops the test at the first case that does not parse, so a later mismatch is not
  // reported after it.
  for (const Case& c : cases) {
    FileAnalysis a = run(c.text, c.path);
    ASSERT_FALSE(a.unparsed) << c.text;
    EXPECT_EQ(symbols_of(a), c.symbols) << c.text;
  }
}

// Checks flags, parents and positions of top-level, nested and class-member symbols in one text.
TEST(AnalyzeModule, SymbolFlagsPositionsAndLines) {
  FileAnalysis a = run(
      "export interface I {}\n"
      "function outer() {\n"
      "  function inner() {}\n"
      "}\n"
      "class K {\n"
      "  #secret = 1;\n"
      "  then() {}\n"
      "  [key]() {}\n"
      "  [Symbol.iterator]() {}\n"
      "  @dec accessor z = 1;\n"
      "  override o() {}\n"
      "}\n"
      "abstract class L { abstract m(): void; abstract p: number; @dec q = 1; }\n");
  ASSERT_FALSE(a.unparsed);
  const Symbol* i = find(a, "I");
  ASSERT_TRUE(i);
  // An exported interface carries TOP_LEVEL and TYPE_ONLY and no other flag.
  EXPECT_EQ(i->flags, SymbolFlags::TOP_LEVEL | SymbolFlags::TYPE_ONLY);
  const Symbol* outer = find(a, "outer");
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->start, (Position{2, 9, 31}));
  EXPECT_EQ(outer->lines(), 3u);
  // A function nested in another carries no flag, not even TOP_LEVEL.
  EXPECT_EQ(find(a, "inner")->flags, 0);
  const Symbol* k = find(a, "K");
  struct Member {
    const char* name;
    SymbolKind kind;
    uint16_t flags;
  } members[] = {
      {"#secret", SymbolKind::Property, SymbolFlags::CLASS_MEMBER | SymbolFlags::PRIVATE},
      {"then", SymbolKind::Method, SymbolFlags::CLASS_MEMBER | SymbolFlags::IMPLICIT_USE},
      {"<computed>", SymbolKind::Method, SymbolFlags::CLASS_MEMBER},
      {"[Symbol.iterator]", SymbolKind::Method, SymbolFlags::CLASS_MEMBER | SymbolFlags::IMPLICIT_USE},
      {"z", SymbolKind::Property, SymbolFlags::CLASS_MEMBER},
      {"o", SymbolKind::Method, SymbolFlags::CLASS_MEMBER | SymbolFlags::OVERRIDE},
      {"m", SymbolKind::Method, SymbolFlags::CLASS_MEMBER | SymbolFlags::ABSTRACT},
      {"p", SymbolKind::Property, SymbolFlags::CLASS_MEMBER},  // never abstract
      {"q", SymbolKind::Property, SymbolFlags::CLASS_MEMBER | SymbolFlags::DECORATED},
  };
  for (const Member& m : members) {
    const Symbol* s = find(a, m.name);
    ASSERT_TRUE(s) << m.name;
    EXPECT_EQ(s->kind, m.kind) << m.name;
    EXPECT_EQ(s->flags, m.flags) << m.name;
    // The members of L are exactly the one-letter names from 'm' to 'q' other than 'o', that is m,
    // p and q. `o` and `z` are single letters of K, and every longer name belongs to K.
    EXPECT_EQ(s->parent, std::string_view(m.name).size() == 1 && m.name[0] >= 'm' && m.name[0] <= 'q' &&
                                 m.name[0] != 'o'
                             ? id_of(a, find(a, "L"))
                             : id_of(a, k))
        << m.name;
  }
  const Symbol* secret = find(a, "#secret");
  // The position of `#secret` is that of its name, which includes the '#'; the indentation makes
  // its column 2.
  EXPECT_EQ(secret->start.line, 6u);
  EXPECT_EQ(secret->start.column, 2u);
  EXPECT_EQ(secret->lines(), 1u);
}

// Expected strings follow the analysis's own order, not always source order. The type-only star
// re-export comes after the named re-exports, and a dynamic import comes before an earlier
// require. Each position is that of the specifier's string: in "import a, { b } from 'm'" the
// quote is at 21.
TEST(AnalyzeModule, ImportGroupsInOrder) {
  struct Case {
    const char* path;
    const char* text;
    const char* imports;
  } cases[] = {
      {"a.ts", "import './style.css';", "Bare:./style.css@7"},
      {"a.ts", "import {} from 'm'; export {} from 'n';", "Bare:m@15 Bare:n@35"},
      {"a.ts", "import a, { b } from 'm'; a; b;", "Default:m=a@21 Named:m:b=b@21"},
      {"a.ts", "import type { T } from 'm'; import { type U, V } from 'n';",
       "Named:m:T=T!@23 Named:n:U=U!@54 Named:n:V=V@54"},
      {"a.ts", "import * as ns from 'm';", "Namespace:m=ns@20"},
      {"a.ts", "export * as ns from 'm'; export type * from 'n'; export { a as b, default } from 'o';",
       "Star:m@20 Named:o:a@81 Named:o:default@81 Star:n!@44"},
      {"a.ts", "export * from 'm'; import 'm';", "Star:m@14"},
      {"a.ts", "import('./x'); import(`./locale/${l}.json`); import(`./a.js`); import(`${b}/a.js`); import('./a' + b);",
       "Namespace:./x@7 Glob:./locale/*.json@22 Dynamic:@52 Dynamic:@70 Dynamic:@91"},
      {"a.ts", "import('./\\x61');", "Dynamic:@7"},
      {"a.ts", "import x = require('./m'); x;", "Namespace:./m=x@19"},
      {"a.ts", "export import x = require('./m');", "Namespace:./m=x@26"},
      {"a.js", "const x = require('./m'); import('./y');", "Namespace:./y@33 Namespace:./m=x@10"},
      {"a.js", "const { a, ...rest } = require('./m');", "Named:./m:a=a@23 Namespace:./m@23"},
      {"a.js", "const x = (require('./m'));", "Bare:./m@11"},
      {"a.js", "import m from './m.js';", "Default:./m.js=m@14 Bare:./m.js@14"},
  };
  // imports_of gets the case text, since positions are measured against it.
  for (const Case& c : cases) {
    FileAnalysis a = run(c.text, c.path);
    ASSERT_FALSE(a.unparsed) << c.text;
    EXPECT_EQ(imports_of(a, c.text), c.imports) << c.text;
  }
  // A required name stays a variable when its require is not the whole initialiser.
  EXPECT_EQ(find(run("const x = (require('./m'));", "a.js"), "x")->kind, SymbolKind::Variable);
}

// Each exported symbol is rendered as its export name plus every extra name, with '*' for a
// default export and '!' for a type-only one.
TEST(AnalyzeModule, ExportMarking) {
  struct Case {
    const char* path;
    const char* text;
    const char* exports;  // "name>export_name[,extra names][*default][!type]" of the marked symbols
  } cases[] = {
      {"a.ts", "export function f() {} export const a = 1, {b} = o;", "f>f a>a b>b"},
      {"a.ts", "function f() {} export { f, f as g };", "f>f,g"},
      {"a.ts", "const x = 1; export { x as y };", "x>y"},
      {"a.ts", "export default function f() {}", "f>default*"},
      {"a.ts", "class C {} export { C as default };", "C>default*"},
      {"a.ts", "const v = 1; export default v;", "v>default*"},
      {"a.tsx", "function App() {} export default App;", "App>default*"},
      {"a.ts", "const v = 1; export { v }; export default v;", "v>v,default*"},
      {"a.ts", "function f() { let v; } export default v;", ""},
      // A declaration exported under several names keeps them all, the
      // first where it is exported in place, else the first listed.
      {"a.tsx", "export const H = () => <b />; export default H;", "H>H,default*"},
      {"a.ts", "export function f() {} export default f;", "f>f,default*"},
      {"a.ts", "const x = 1; export { x as y }; export { x };", "x>y,x"},
      {"a.ts", "const h = 1; export { h as GET, h as POST, h as GET };", "h>GET,POST"},
      {"a.ts", "function X() {} export default X; export { X };", "X>default,X*"},
      {"a.ts", "export const V = 1; export type { V as W };", "V>V,W"},
      {"a.ts", "export const X = 1; export { X };", "X>X"},
      {"a.ts", "export interface I {} type T = 1; export type { T };", "I>I! T>T!"},
      {"a.ts", "const V = 1; type V = 2; export type { V };", "V>V!"},
      {"a.ts", "import { a } from 'm'; export { a };", "a>a"},
      {"a.js", "const a = 1, impl = 2; module.exports = { a, b: impl, c() {} };", "a>a impl>b"},
      {"a.js", "function x() {} module.exports = x;", "x>default*"},
      {"a.js", "export function f() {} module.exports.g = f;", "f>f,g"},
      {"a.js", "export function f() {} function g() {} export { g as h, g }; exports.k = f;", "f>f,k g>h,g"},
      {"a.js", "function f() {} exports.a = f; exports.b = f;", "f>a,b"},
      {"a.js", "function f() { exports.x = y; } const y = 1;", ""},
      {"a.ts", "const x = 1; export = x;", "x>default*"},
      {"a.ts", "const x = 1; declare module 'm' { export = x; }", ""},
      {"a.ts", "export import fs = require('fs'); import path = require('path');", "fs>fs"},
  };
  for (const Case& c : cases) {
    FileAnalysis a = run(c.text, c.path);
    ASSERT_FALSE(a.unparsed) << c.text;
    std::string got;
    for (const Symbol& s : a.symbols) {
      if (!s.export_name) continue;
      std::string item = std::string(s.name) + ">" + std::string(*s.export_name);
      // The symbol's id is computed as in id_of, to match it against ExtraExport.symbol.
      const auto id = static_cast<uint32_t>(&s - a.symbols.data());
      // Extra names are listed in the order they appear in extra_exports, so "x>y,x" also checks
      // that order.
      for (const ExtraExport& e : a.extra_exports) {
        if (e.symbol == id) item.append(",").append(e.name);
      }
      if (s.has(SymbolFlags::DEFAULT_EXPORT)) item += "*";
      if (s.has(SymbolFlags::TYPE_ONLY)) item += "!";
      append(&got, item);
    }
    EXPECT_EQ(got, c.exports) << c.text;
    // extra_exports must be grouped by symbol id in ascending order. The loop above relies only on
    // the order within one symbol, but the analysis is checked for the whole ordering.
    EXPECT_TRUE(std::is_sorted(a.extra_exports.begin(), a.extra_exports.end(),
                               [](const ExtraExport& x, const ExtraExport& y) { return x.symbol < y.symbol; }))
        << c.text;
  }
}

// Each symbol's reference count is shown in symbol order. Exporting a name by itself adds no
// reference, while a default export of an expression that uses it does. A parameter that shadows
// an import takes its uses, and a duplicate `var` is a single symbol.
TEST(AnalyzeModule, ReferenceCounts) {
  struct Case {
    const char* path;
    const char* text;
    const char* refs;  // "name=refs" of every scope symbol
  } cases[] = {
      {"a.ts", "import { a, b } from 'm'; a(); a; function f(b) { return b; }", "a=2 b=0 f=0"},
      {"a.ts", "import { T } from 'm'; let v: T; { const T = 1; T; }", "T=1 v=0 T=1"},
      // «export default x» exports `x` as «export { x as default }» does.
      {"a.ts", "const x = 1; export { x }; export default x;", "x=0"},
      {"a.ts", "const x = 1; export default x + 1;", "x=1"},
      {"a.ts", "const f = () => 1; export default f();", "f=1"},
      {"a.js", "const a = 1, b = 2; module.exports = { a, c: b }; exports.d = b;", "a=0 b=0"},
      {"a.ts", "function h() { return h(); } h();", "h=2"},
      {"a.ts", "var u; var u; u;", "u=1"},
      // The closing tag is no use, but it stays a reference of the binding.
      {"a.tsx", "import { Foo } from 'm'; <Foo></Foo>;", "Foo=2"},
      // Type positions: `implements`, and the namespace left of a qualified name.
      {"a.ts", "interface P {} type Q = {}; export class C implements P, Q {}", "P=1 Q=1 C=0"},
      {"a.ts", "import type * as NS from 'x'; export type T<NS> = NS.Foo;", "NS=1 T=0"},
      // A block function of a sloppy script is used after its block.
      {"a.cjs", "if (x) { function f() {} } f();", "f=1"},
  };
  // Every symbol is listed, including a shadowing inner `T`, so duplicates show as separate items.
  for (const Case& c : cases) {
    FileAnalysis a = run(c.text, c.path);
    ASSERT_FALSE(a.unparsed) << c.text;
    std::string got;
    for (const Symbol& s : a.symbols) append(&got, std::string(s.name) + "=" + std::to_string(s.refs));
    EXPECT_EQ(got, c.refs) << c.text;
  }
}

// The owner of a use is the named declaration it is counted under, not the innermost function.
// `inner`'s uses belong to `outer`, and uses inside an IIFE or an anonymous default export have
// none. A member access lists the property before its object.
TEST(AnalyzeModule, UseOwners) {
  struct Case {
    const char* path;
    const char* text;
    const char* uses;  // "name<owner" of the identifier and member uses
  } cases[] = {
      {"a.ts", "function outer() { function inner() { use(y); } }", "use<outer y<outer"},
      {"a.ts", "class A { m() { a.b; } p = q; static { r; } }", "b<m a<m q<p r<A"},
      {"a.ts", "top(); if (x) { const z = w; }", "top x w"},
      {"a.ts", "(function () { u(); })();", "u"},
      {"a.ts", "(function (root, factory) { factory(root); })(this, function () { v(); });",
       "factory root v"},
      {"a.ts", "const f = () => { g(); }; const { d = e } = o;", "g<f e o"},
      // Members own their uses only in a class that is itself an owner.
      {"a.ts", "const C = class D { m() { n; } }; C;", "n<C C"},
      {"a.ts", "export default class { m() { n; } }", "n"},
      {"a.ts", "export const M = (B) => class extends B { m() { n; } };", "B<M n<M"},
      {"a.ts", "interface I { x: T } type U = V; enum E { A = B }", "T<I V<U B<E"},
      {"a.ts", "function f() { class K { m() { k; } } }", "k<f"},
      {"a.ts", "class A { m() { class K { n() { k; } } } }", "k<m"},
      {"a.ts", "export default function () { anon(); }", "anon"},
  };
  for (const Case& c : cases) {
    FileAnalysis a = run(c.text, c.path);
    ASSERT_FALSE(a.unparsed) << c.text;
    std::string got;
    for (const NameUse& u : a.uses) {
      // String-literal uses carry no owner and are checked in the next test.
      if (u.kind == UseKind::StringLiteral) continue;
      std::string item(u.name);
      if (u.enclosing) item += "<" + std::string(a.symbols[*u.enclosing].name);
      append(&got, item);
    }
    EXPECT_EQ(got, c.uses) << c.text;
  }
}

// Names taken from string arguments are kept as uses with a zero Position and no owner, in source
// order.
TEST(AnalyzeModule, StringLiteralUsesHaveNoPosition) {
  FileAnalysis a = run("f('handler', 'lib/utils');");
  std::string got;
  for (const NameUse& u : a.uses) {
    if (u.kind != UseKind::StringLiteral) continue;
    EXPECT_EQ(u.position, Position{});
    EXPECT_FALSE(u.enclosing);
    append(&got, u.name);
  }
  EXPECT_EQ(got, "handler lib/utils");
}

TEST(AnalyzeModule, JsdocMentionsCountForImportsOnly) {
  const char* text =
      "import { Foo, Bar, Baz } from 'm';\n"
      "const Local = 1;\n"
      "/** {@link Foo} {@link Foo} {@link Local} @param {Bar} x */\n"
      "// {@link Baz}\n"
      "function f(x) { /** {@link Foo} */ }\n";
  struct Case {
    const char* path;
    const char* refs;
  } cases[] = {
      {"a.js", "Foo=1 Bar=1 Baz=0 Local=0"},
      {"a.ts", "Foo=1 Bar=0 Baz=0 Local=0"},
  };
  // The same text is analysed under both suffixes, so the difference in counts comes only from the
  // language.
  for (const Case& c : cases) {
    FileAnalysis a = run(text, c.path);
    ASSERT_FALSE(a.unparsed);
    std::string got;
    for (const char* name : {"Foo", "Bar", "Baz", "Local"})
      append(&got, std::string(name) + "=" + std::to_string(find(a, name)->refs));
    EXPECT_EQ(got, c.refs) << c.path;
  }
}

// A JavaScript module that fails as a module (octal literal, `with`, HTML comment) parses on its
// second attempt, as a script. A TypeScript module gets no second attempt and stays unparsed. JSX
// parses in .js, .jsx and .tsx files but not in .ts, and type annotations fail in .js.
TEST(AnalyzeModule, SourceTypesAndTheScriptRetry) {
  struct Case {
    const char* path;
    const char* text;
    bool unparsed;
    const char* imports;
  } cases[] = {
      // A JavaScript module that does not parse is read again as a script.
      {"a.js", "var x = 010; with (o) {} <!-- c\nrequire('./r');", false, "Bare:./r@32"},
      {"a.mjs", "with (o) {} <!-- c\nimport('./r');", false, "Namespace:./r@26"},
      {"a.ts", "with (o) {} <!-- c\n", true, ""},
      {"a.cts", "const x = 1 <!-- c\n;", false, ""},
      {"a.cjs", "var await = 1;", false, ""},  // a script may name a variable await
      {"a.jsx", "const e = <div />;", false, ""},
      {"a.js", "const e = <div />;", false, ""},
      {"a.ts", "const e = <T,>(x: T) => x;", false, ""},
      {"a.ts", "const e = <div />;", true, ""},
      {"a.tsx", "const e = <div />;", false, ""},
      {"a.js", "let x: number;", true, ""},
      {"a.vue", "<template><div>{{ x }}</div></template>", false, ""},
  };
  for (const Case& c : cases) {
    FileAnalysis a = run(c.text, c.path);
    EXPECT_EQ(a.unparsed, c.unparsed) << c.path << ": " << c.text;
    EXPECT_EQ(imports_of(a, c.text), c.imports) << c.path << ": " << c.text;
    // An unparsed result must carry nothing: no symbols, imports or uses, and `dynamic` false.
    if (a.unparsed) {
      EXPECT_TRUE(a.symbols.empty() && a.imports.empty() && a.uses.empty() && !a.dynamic);
    }
  }
  // The ".cts" suffix makes a script even when the format is "tsx".
  EXPECT_TRUE(source_type_for("tsx", "x/a.cts").typescript);
  EXPECT_FALSE(source_type_for("tsx", "x/a.cts").module);
  EXPECT_TRUE(source_type_for("typescript", "a.mts").module);
  EXPECT_FALSE(source_type_for("javascript", "a.CJS").typescript);
  // "a.CJS" does not match the lowercase ".cjs" test, so it is read as a module.
  EXPECT_TRUE(source_type_for("javascript", "a.CJS").module);  // the suffix test is case-sensitive
}

// "name" per Identifier use, ".name" per Member use, "'name" per string
// name, each with "@line" for uses that have a place.
std::string uses_of(const FileAnalysis& a) {
  // Uses without a line, the string-literal ones, print without "@line".
  std::string out;
  for (const NameUse& u : a.uses) {
    std::string item = u.kind == UseKind::Member ? "." : u.kind == UseKind::StringLiteral ? "'" : "";
    item += u.name;
    if (u.position.line) item += "@" + std::to_string(u.position.line);
    append(&out, item);
  }
  return out;
}

TEST(AnalyzeComponent, ScriptAndTemplateUses) {
  std::string_view vue =
      "<template>\n  <MyButton :label=\"count\" @click=\"count++\" />\n  <my-icon />\n</template>\n"
      "<script setup lang=\"ts\">\nimport MyButton from './MyButton.vue'\nimport MyIcon from './MyIcon.vue'\n"
      "const count = ref(0)\nconst unused = 1\n</script>\n<style>.a { color: red }</style>\n";
  FileAnalysis a = run(vue, "src/App.vue");
  ASSERT_FALSE(a.unparsed);
  EXPECT_EQ(imports_of(a, vue),
            "Default:./MyButton.vue=MyButton@130 Default:./MyIcon.vue=MyIcon@166 Bare:./MyButton.vue@130 "
            "Bare:./MyIcon.vue@166");
  // Script uses come first, then the template's, at their lines in the file;
  // `count`, read twice the same way, is one use, but both reads count.
  EXPECT_EQ(uses_of(a), "ref@8 template@1 MyButton@2 .label@2 count@2 my-icon@3 MyIcon@3");
  EXPECT_EQ(find(a, "count")->refs, 2u);
  EXPECT_EQ(find(a, "MyButton")->refs, 1u);
  EXPECT_EQ(find(a, "MyIcon")->refs, 1u);
  EXPECT_EQ(find(a, "unused")->refs, 0u);
  EXPECT_EQ(find(a, "count")->start.line, 8u);

  // Two same-named top-level symbols both count a template use; a nested
  // one does not.
  FileAnalysis b = run("<script>function f() { const x = 1 }\nvar x; var x;</script>{{ x }}", "a.vue");
  // Sums the template references of every `x` by whether it is top-level. The nested `const x`
  // must get none, and the duplicate `var x` at least one.
  uint32_t top = 0, nested = 0;
  for (const Symbol& s : b.symbols)
    if (s.name == "x") (s.has(SymbolFlags::TOP_LEVEL) ? top : nested) += s.refs;
  EXPECT_EQ(nested, 0u);
  EXPECT_GE(top, 1u);
}

// The script of a component reads as its split text does, up to the blank
// lines around it; those matter where a token runs on past the script.
TEST(AnalyzeComponent, ScriptReadAsItsSplitText) {
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"a.vue", "<template>\n<p>{{ a }}</p>\n</template>\n<script>\nlet a = 'x\n</script>\n<style>\n.a{}\n</style>\n"},
      {"a.vue", "<template>\r\n<p/>\r\n</template>\r\n<script>\r\nlet a = \"x\r\n</script>\r\n\r\n"},
      {"a.vue", "<template>\n\n<p/>\n</template>\n<script lang=\"ts\">\nlet a = b\n(c)</script>\n\n\n"},
      {"a.vue", "<script>let a = 1\n</script>\n<template>\n<p/>\n</template>\n<script setup>\nlet b = a\n</script>\n"},
      {"a.vue", "<script lang=\"tsx\">let a = <div>text</script>\n<p>\n</p>\n"},
      {"a.svelte", "<script>\nlet x = 1\nx</script>\n\n<p>{x}</p>\n\n"},
      {"a.svelte", "<script>let a = /re</script>\n\n<p/>\n"},
      {"a.svelte", "<script>let a = 'x</script>\n<p/>\nlet b\n"},
      {"a.vue", "<script>let a = b</script>\n<script setup>++c</script>"},
      {"a.svelte", "<script>let a = 1 /* c</script>\n<p/>\n"},
      {"a.svelte", "<script>let a = `x</script>\n<p>\n</p>"},
      {"a.svelte", "<p>\n</p>\n<script>function f() { return a }\nf()</script>\n"},
      {"a.astro", "---\nconst a = 1\nconst b = 'open\n---\n\n<p>{a}</p>\n\n"},
      {"a.astro", "<div/>\n\n<p/>\n"},
  };
  for (const Case& c : cases) {
    std::string_view path = c.path;
    // The format is whatever follows the last dot, e.g. "vue" or "astro".
    std::string_view format = path.substr(path.rfind('.') + 1);
    std::optional<SfcSplit> split = split_sfc(c.text, format);
    ASSERT_TRUE(split) << c.text;
    const bool jsx = split->lang == "tsx" || split->lang == "jsx";
    // Component scripts are always read as TypeScript modules; JSX is on only for a "tsx" or "jsx"
    // lang.
    FileAnalysis plain = analyze_module({format, path, split->text, 7}, {.typescript = true, .module = true, .jsx = jsx},
                                        LineIndex(c.text));
    FileAnalysis whole = run(c.text, path);
    EXPECT_EQ(whole.unparsed, plain.unparsed) << c.text;
    EXPECT_EQ(symbols_of(whole), symbols_of(plain)) << c.text;
    EXPECT_EQ(imports_of(whole, c.text), imports_of(plain, c.text)) << c.text;
    // The whole-file analysis may add template uses, but only after the script's uses, so the
    // first plain.uses.size() entries must match in name and position.
    ASSERT_GE(whole.uses.size(), plain.uses.size()) << c.text;
    for (size_t i = 0; i < plain.uses.size(); ++i) {
      EXPECT_EQ(whole.uses[i].name, plain.uses[i].name) << c.text;
      EXPECT_EQ(whole.uses[i].position, plain.uses[i].position) << c.text;
    }
  }
}

// Many top-level names, some alike in first letter and length: each
// template use counts for the declarations of its own name only.
TEST(AnalyzeComponent, TemplateReferencesAmongManyNames) {
  // Declares v100 to v139 and uses every third one twice in markup: v100 gets 2 references, v101
  // none. The markup also mentions v1000 and w100, which share a first letter or a length with
  // declared names but must match none of them.
  std::string script = "<script>\n";
  std::string markup;
  for (int i = 0; i < 40; ++i) {
    std::string name = "v" + std::to_string(100 + i);
    script += "const " + name + " = 1\n";
    if (i % 3 == 0) markup += "{" + name + "}{" + name + "}";
  }
  script += "function v999() {}\n</script>\n";
  const std::string text = script + markup + "{v1000}{w100}";  // the names view it
  FileAnalysis a = run(text, "a.svelte");
  ASSERT_FALSE(a.unparsed);
  for (int i = 0; i < 40; ++i) {
    std::string name = "v" + std::to_string(100 + i);
    ASSERT_NE(find(a, name), nullptr) << name;
    EXPECT_EQ(find(a, name)->refs, i % 3 == 0 ? 2u : 0u) << name;
  }
  EXPECT_EQ(find(a, "v999")->refs, 0u);
}

// In Svelte, `$count` in the script or the markup is a read of the imported store `count`, one
// reference each. The runes and `$$props` refer to nothing declared. Note that the store reads are
// appended after all other uses as plain `count` uses.
TEST(AnalyzeComponent, SvelteStoresAndRunes) {
  std::string_view svelte =
      "<script context=\"module\">\nexport const shared = 1\n</script>\n"
      "<script>\nimport { count } from './stores'\nlet total = $state(0)\nconst twice = $derived($count * 2)\n"
      "</script>\n<p>{$count} {twice} {$$props.x}</p>\n";
  FileAnalysis a = run(svelte, "Counter.svelte");
  ASSERT_FALSE(a.unparsed);
  EXPECT_EQ(find(a, "count")->refs, 2u);  // «$count» in the script and in the markup
  EXPECT_EQ(find(a, "twice")->refs, 1u);
  EXPECT_EQ(find(a, "total")->refs, 0u);
  EXPECT_EQ(find(a, "shared")->export_name.value_or(""), "shared");
  // The store reads come last: the script's, then the markup's; runes and
  // «$$props» give none.
  EXPECT_EQ(uses_of(a), "$state@6 $derived@7 $count@7 './stores p@9 $count@9 twice@9 $$props@9 .x@9 count@7 count@9");
}

// A Vue script is TypeScript even without a lang. A parse error in any main script, or in Astro's
// front matter, makes the whole file unparsed even when a later script parses.
TEST(AnalyzeComponent, SourceTypeAndUnparsedScripts) {
  struct Case {
    const char* path;
    const char* text;
    bool unparsed;
  } cases[] = {
      {"a.vue", "<script setup lang=\"ts\">let n: number = 1</script>", false},
      {"a.vue", "<script>let n: number = 1</script>", false},  // always TypeScript
      {"a.vue", "<script>const e = <div />;</script>", true},   // JSX only with lang tsx or jsx
      {"a.vue", "<script lang=\"tsx\">const e = <div />;</script>", false},
      {"a.svelte", "<script lang=\"jsx\">const e = <div />;</script>", false},
      {"a.svelte", "<script>import x from 'y'; const = 1</script>", true},
      {"a.astro", "---\nconst = \n---\n<script>let ok = 1</script>", true},
  };
  for (const Case& c : cases) {
    FileAnalysis a = run(c.text, c.path);
    EXPECT_EQ(a.unparsed, c.unparsed) << c.text;
  }
  // Nothing of the markup is read when the script does not parse.
  FileAnalysis bad = run("<script>let = </script><Foo :x=\"import('./Modal.vue')\" />", "a.vue");
  EXPECT_TRUE(bad.unparsed);
  EXPECT_TRUE(bad.uses.empty() && bad.imports.empty());
}

// An Astro file may have extra <script> elements. One of them does not parse, yet the file still
// parses. A script with a src becomes a Bare import unless it has type="module", as `skip.js`
// shows. The extra scripts give imports and `dynamic`, but no symbols.
TEST(AnalyzeComponent, MarkupImportsAndAstroScripts) {
  std::string_view astro =
      "---\nimport Card from './Card.astro'\nconst items = []\n---\n"
      "<Card />{items.map((i) => <li>{i}</li>)}\n"
      "<button onclick={() => import('./lazy.js')}>x</button>\n"
      "<script>import { setup } from './client'; setup(); obj[key]()</script>\n"
      "<script>let = broken</script>\n"
      "<script src=\"./analytics.js\"></script>\n"
      "<script src=\"./skip.js\" type=\"module\"></script>\n";
  FileAnalysis a = run(astro, "src/pages/index.astro");
  ASSERT_FALSE(a.unparsed);
  // Front matter imports, then the markup's import() and script srcs as
  // Bare imports, then the extra scripts' imports without bindings.
  EXPECT_EQ(imports_of(a, astro),
            "Default:./Card.astro=Card@21 Bare:./Card.astro@21 Bare:./lazy.js@121 Bare:./analytics.js@254 "
            "Named:./client:setup@183");
  EXPECT_EQ(find(a, "Card")->refs, 1u);
  EXPECT_EQ(find(a, "items")->refs, 1u);
  EXPECT_EQ(find(a, "setup"), nullptr);  // the extra script's symbols are dropped
  EXPECT_TRUE(a.dynamic);                // «obj[key]» in the extra script
  // Astro reads the front matter's Props type itself.
  FileAnalysis typed = run("---\ninterface Props { a: string }\ntype Other = 1\n---\n<p/>", "Card.astro");
  EXPECT_EQ(find(typed, "Props")->refs, 1u);
  EXPECT_EQ(find(typed, "Other")->refs, 0u);
  EXPECT_NE(uses_of(typed).find("Props@2"), std::string::npos);
  EXPECT_EQ(find(run("<script lang=\"ts\">interface Props {}</script>", "a.vue"), "Props")->refs, 0u);
  // Every Bare import must be unbound, and `analytics.js` must be positioned at its line in the
  // whole file.
  for (const Import& im : a.imports) {
    if (im.kind == ImportKind::Bare) {
      EXPECT_FALSE(im.binding);
    }
    if (im.specifier == "./analytics.js") {
      EXPECT_EQ(im.position.line, 9u);
    }
  }
}

}  // namespace
}  // namespace vrn
