// The collector on its own, over parsed snippets without scope symbols: the
// uses, imports, exports, string names and dynamic mark it gathers. The
// owner rules need symbols and are tested through analyze_module.
#include "lang/javascript/collector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/javascript/analysis_test_util.h"
#include "lang/javascript/parser.h"
#include "lang/javascript/walker.h"

namespace vrn {
namespace {

using testing::append;
using testing::import_kind_name;
using testing::without_offsets;

// The collector's results flattened into space-separated strings, so that each case is checked
// with a single string comparison.
struct Collected {
  std::string uses;  // "I:name" / "M:name", space-separated
  // Each import is written as "Kind:specifier", then ":name" for Named imports, "@binding" when a
  // binding offset is present, and "#offset" at the end.
  std::string imports;
  std::string exports;
  std::string strings;
  bool dynamic = false;
  // The offsets in skipped_references, sorted and space-separated.
  std::string skipped;
};

// Runs the collector with an empty symbol map and an empty set of export offsets, so it sees no
// scope symbols and no «export { x }» names. Unless told otherwise, the text is parsed as a
// TypeScript module without JSX.
Collected collect(std::string_view text, js::SourceType type = {.typescript = true, .module = true, .jsx = false}) {
  Collected c;
  js::ParseResult r = js::parse(text, type);
  EXPECT_FALSE(r.fatal) << text << ": " << r.fatal_error.message;
  // On a fatal parse the expectation above has already failed, and the empty Collected makes the
  // case's own comparisons fail too.
  if (r.fatal) return c;
  LineIndex lines(text);
  std::vector<Symbol> symbols;
  std::vector<NameUse> uses;
  OffsetMap by_offset;
  OffsetSet export_offsets;
  // The output's text_length is the whole snippet's length.
  Collector collector(r.ast, {&symbols, &uses, &lines, static_cast<uint32_t>(text.size())}, by_offset,
                      export_offsets);
  js::walk(r.ast, r.ast.root(), collector);
  // Member uses get "M:" and every other use kind gets "I:", in the order the collector appended
  // them.
  for (const NameUse& u : uses) append(&c.uses, (u.kind == UseKind::Member ? "M:" : "I:") + std::string(u.name));
  for (const PendingImport& p : collector.imports) {
    std::string s(import_kind_name(p.kind));
    s.append(":").append(p.specifier);
    if (p.kind == ImportKind::Named) s.append(":").append(p.imported_name);
    if (p.binding_offset) s.append("@").append(std::to_string(*p.binding_offset));
    s.append("#").append(std::to_string(p.offset));
    append(&c.imports, s);
  }
  for (const CommonJsExport& e : collector.commonjs_exports) {
    std::string s(e.export_name);
    if (e.local) s.append("=").append(*e.local);
    append(&c.exports, s);
  }
  for (std::string_view s : collector.string_names) append(&c.strings, s);
  c.dynamic = collector.dynamic;
  // The set is copied into a vector and sorted, so the string does not depend on the set's
  // iteration order.
  std::vector<uint32_t> skipped(collector.skipped_references.begin(), collector.skipped_references.end());
  std::sort(skipped.begin(), skipped.end());
  for (uint32_t s : skipped) append(&c.skipped, std::to_string(s));
  return c;
}

// The uses appear in walk order, so an outer member comes before its object: "a.b.c" gives c, then
// b, then a. The dynamic mark is expected for a computed key that is not a string literal, eval,
// and require or import with a non-literal argument. It is not expected for «obj['items']» or a
// template with substitutions.
TEST(Collector, UsesOfIdentifiersMembersAndJsx) {
  const js::SourceType tsx{.typescript = true, .module = true, .jsx = true};
  struct Case {
    const char* text;
    const char* uses;
    bool dynamic;
  } cases[] = {
      {"a.b.c;", "M:c M:b I:a", false},
      {"a?.b;", "M:b I:a", false},
      {"obj.items[0];", "M:items I:obj", true},
      {"obj['items'];", "M:items I:obj", false},
      {"obj[`items`];", "I:obj", true},  // only a string literal names the member
      {"obj[i];", "I:obj I:i", true},
      {"class A { #x = 1; m() { return this.#x; } }", "M:#x", false},
      {"let x: Foo<Bar.Baz> = y;", "I:Foo I:Bar I:y", false},  // types name their references too
      {"<Foo.Bar />;", "I:Foo I:Bar", false},
      {"<div className='x'>{v}</div>;", "I:v", false},
      {"<Foo>text</Foo>;", "I:Foo", false},  // the closing tag is not a second use
      {"<a.b.C d={1} E='x' />;", "I:a I:C I:E", false},
      {"eval('1');", "I:eval", true},
      {"require(name);", "I:require I:name", true},
      {"require();", "I:require", true},
      {"import(x);", "I:x", true},
      {"import(`./a/${x}.js`);", "I:x", false},
      {"import(`./a.js`);", "", true},
      {"import('./a.js');", "", false},
  };
  // Every case is parsed as TSX, so the JSX snippets parse.
  for (const Case& c : cases) {
    Collected got = collect(c.text, tsx);
    EXPECT_EQ(got.uses, c.uses) << c.text;
    EXPECT_EQ(got.dynamic, c.dynamic) << c.text;
  }
}

// Offsets count bytes of the snippet. In «const x = require('./m');» the binding x starts at 6 and
// the require call at 10, which gives "@6#10". In «const { a, b: c }» the name b is bound at 14,
// where c starts. Nested patterns and computed keys give no import of their own, and a rest
// element adds a Namespace import.
TEST(Collector, RequireShapes) {
  struct Case {
    const char* text;
    const char* imports;
  } cases[] = {
      {"const x = require('./m');", "Namespace:./m@6#10"},
      {"const x = require('./m').p;", "Named:./m:p@6#10"},
      {"const { a, b: c } = require('./m');", "Named:./m:a@8 Named:./m:b@14"},
      {"const { a, ...rest } = require('./m');", "Named:./m:a@8#23 Namespace:./m#23"},
      {"const { a: { b }, c = 1, [k]: d } = require('./m');", "Named:./m:a#36 Named:./m:c#36"},
      {"const [a] = require('./m');", "Namespace:./m#12"},
      {"const { a } = require('./m').p;", "Namespace:./m#14"},
      {"const x = (require('./m'));", "Bare:./m#11"},
      {"foo(require('./m'));", "Bare:./m#4"},
      {"const x = require(`./m`);", "Namespace:./m@6#10"},
      {"require.resolve('./m'); require.resolve(x);", "Bare:./m#0"},
      // The patterns are strings with a module extension too, which make Bare imports.
      {"import.meta.glob(['./a/*.ts', '!./a/skip.ts', '/abs/*.ts']);",
       "Glob:./a/*.ts#0 Glob:/abs/*.ts#0 Bare:./a/*.ts#18 Bare:!./a/skip.ts#30 Bare:/abs/*.ts#46"},
      {"import.meta.globEager('./b/*.ts'); import.meta.glob(x);", "Glob:./b/*.ts#0 Bare:./b/*.ts#22"},
      {"import.meta.glob('*.ts'); import.meta.glob('../c/**/*.vue');", "Glob:../c/**/*.vue#26 Bare:../c/**/*.vue#43"},
  };
  // The "@" binding offsets are part of the expected strings even when the "#" offsets are
  // stripped.
  for (const Case& c : cases) {
    std::string imports = collect(c.text).imports;
    // Offsets after '#' are checked where the case gives them.
    if (std::string_view(c.imports).find('#') == std::string_view::npos) imports = without_offsets(imports);
    EXPECT_EQ(imports, c.imports) << c.text;
  }
}

// An export name gets "=local" only when the value is a plain identifier: «b: impl» gives b=impl,
// a method gives just c, and a parenthesized value gives default alone. Spreads and computed keys
// export nothing, and «exports['h']» records the member use but no export.
TEST(Collector, CommonJsExports) {
  struct Case {
    const char* text;
    const char* exports;
    const char* uses;
  } cases[] = {
      {"module.exports = { a, b: impl, c() {} };", "a=a b=impl c", "M:exports I:module"},
      {"module.exports = x;", "default=x", "M:exports I:module"},
      {"module.exports = { ...o, [k]: v, 'd-e': 1, 2: y };", "d-e 2=y", "M:exports I:module I:o I:k I:v"},
      {"module.exports.f = g;", "f=g", "M:f M:exports I:module"},
      {"exports.h = 1;", "h", "M:h I:exports"},
      {"if (x) { exports.h = 1; }", "h", "I:x M:h I:exports"},
      {"(function () { exports.u = 1; })();", "u", "M:u I:exports"},
      {"exports['h'] = 1;", "", "M:h I:exports"},
      {"module.exports = (x);", "default", "M:exports I:module I:x"},
      {"export = x;", "default=x", ""},
  };
  for (const Case& c : cases) {
    Collected got = collect(c.text);
    EXPECT_EQ(got.exports, c.exports) << c.text;
    EXPECT_EQ(got.uses, c.uses) << c.text;
  }
}

// These snippets are parsed as plain scripts. The expected names show leading "./", "~/" and "../"
// dropped, "@scope/pkg" and strings with spaces left out, and strings with a module extension
// turned into Bare imports instead, even with surrounding spaces. Import specifiers such as
// 'react' appear as written.
TEST(Collector, StringLiterals) {
  struct Case {
    const char* text;
    const char* strings;
    const char* imports;
  } cases[] = {
      {"f('handler', '$x', 'a b', '');", "handler $x", ""},
      {"f('lib/utils', './assets/logo.svg', '~/components/Button');",
       "lib/utils assets/logo.svg components/Button", ""},
      {"f('./utils.ts', ' ./a/b.vue', 'a/b.vue ');", "", "Bare:./utils.ts Bare:./a/b.vue"},
      {"f('scheme://a/b.js', 'a//b', 'a/b/', 'a b/c');", "", ""},
      {"f('@scope/pkg', '../x.y/z.JS');", "x.y/z.JS", ""},
      {"import a from 'react'; import './s.css';", "react ./s.css", ""},
      {"'use strict'; f('x');", "x", ""},
      {"f('a/[id]/page+x');", "[id]/page+x", ""},
  };
  for (const Case& c : cases) {
    Collected got = collect(c.text, {.typescript = false, .module = false, .jsx = false});
    EXPECT_EQ(got.strings, c.strings) << c.text;
    EXPECT_EQ(without_offsets(got.imports), c.imports) << c.text;
  }
}

// Each raw literal maps to the property name it gives. "017" is read as octal 15, while "08" stays
// decimal 8.
TEST(Collector, NumberKeyNames) {
  struct Case {
    const char* raw;
    const char* name;
  } cases[] = {
      {"2", "2"},       {"0x10", "16"},  {"1_000", "1000"}, {"1.50", "1.5"}, {"1e3", "1000"},
      {"0b101", "5"},   {"0o17", "15"},  {"017", "15"},     {"08", "8"},     {"10n", "10"},
      {"1e400", "Infinity"},
      // Fixed notation from 1e-6 up to 1e21, exponent notation with a bare
      // exponent outside; a BigInt keeps every digit.
      {"0.000001", "0.000001"}, {"1.5e-7", "1.5e-7"}, {"1e21", "1e+21"}, {"2.5e25", "2.5e+25"},
      {"123456789012345678901234567890n", "123456789012345678901234567890"}, {"0n", "0"}, {"0x1_0000_0000_0000_0000n", "18446744073709551616"},
  };
  // number_key_name is called on the raw text alone, with no parse.
  for (const Case& c : cases) EXPECT_EQ(number_key_name(c.raw), c.name) << c.raw;
}

}  // namespace
}  // namespace vrn
