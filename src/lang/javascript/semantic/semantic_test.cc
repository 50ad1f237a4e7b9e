/*
 * Tests of analyze_scopes. Each test parses a source text with a SourceType, runs the scope
 * analysis on the parsed tree, and then checks the Semantic tables. Most tests render every
 * reference as a short string naming its resolved declaration and compare that string with an
 * expected one. The cases cover hoisting, shadowing, type versus value meanings, sloppy block
 * functions, merged declarations, symbol records, the references_of index, names written
 * differently from their source, and very deep trees.
 */
#include "lang/javascript/semantic/semantic.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace vrn::js {
namespace {

// The module and TypeScript bits decide block-function hoisting, since Binder enables it only when
// both are false. kScript is the one plain sloppy script. kTsScript is a script that keeps block
// functions in their block because it is TypeScript.
constexpr SourceType kJs{.typescript = false, .module = true, .jsx = true};
constexpr SourceType kTs{.typescript = true, .module = true, .jsx = false};
constexpr SourceType kTsx{.typescript = true, .module = true, .jsx = true};
constexpr SourceType kScript{.typescript = false, .module = false, .jsx = false};
constexpr SourceType kTsScript{.typescript = true, .module = false, .jsx = false};

// Owned through a unique_ptr, so the Analysis, and its text with it, keeps one address after parse
// and analyze_scopes have run on that text.
struct Analysis {
  std::string text;
  ParseResult parsed;
  Semantic sem;
};

// A fatal parse is only reported with EXPECT, so the analysis still runs on whatever tree the
// parser produced.
std::unique_ptr<Analysis> analyze(std::string text, SourceType type) {
  auto a = std::make_unique<Analysis>();
  a->text = std::move(text);
  a->parsed = parse(a->text, type);
  EXPECT_FALSE(a->parsed.fatal) << a->text << ": " << a->parsed.fatal_error.message;
  a->sem = analyze_scopes(a->parsed.ast, type);
  return a;
}

// Each reference as "name@offset->declaration offset" (or "->global").
std::string resolutions(const Analysis& a) {
  // Offsets come from the reference node and from the symbol's start, which is its declaring
  // identifier. In "f(); function f() {}" the use at 0 maps to the name `f` at 14, not to the
  // `function` keyword at 5, giving "f@0->14".
  std::string out;
  for (const Reference& r : a.sem.references) {
    if (!out.empty()) out += ' ';
    out += std::string(a.parsed.ast.name(r.node)) + "@" + std::to_string(a.parsed.ast[r.node].start) + "->";
    out += r.symbol == kNoId ? "global" : std::to_string(a.sem.symbols[r.symbol].start);
  }
  return out;
}

struct Case {
  const char* source;
  SourceType type;
  const char* expect;
};

// Cases are independent, and a mismatch prints the source so a failing case can be found.
void expect_resolutions(std::span<const Case> cases) {
  for (const Case& c : cases) {
    auto a = analyze(c.source, c.type);
    EXPECT_EQ(resolutions(*a), c.expect) << c.source;
  }
}

TEST(Semantic, Resolution) {
  // A reference skips nearer symbols whose meanings do not match. In "type T = 1; function f(T:
  // number): T ..." the return type T at 35 looks for a type or namespace. It passes the parameter
  // T, which is a value only, and reaches the alias at 5. The `return T` at 46 wants a value and
  // stops at the parameter at 23.
  const Case cases[] = {
      // Hoisting: uses before declarations resolve.
      {"f(); function f() {}", kJs, "f@0->14"},
      {"x; var x;", kJs, "x@0->7"},
      {"function g() { return h; } const h = 1;", kJs, "h@22->33"},
      // var leaves blocks, let does not.
      {"{ var a; let b; } a; b;", kJs, "a@18->6 b@21->global"},
      // Shadowing.
      {"let x; function f(x) { x; } x;", kJs, "x@23->18 x@28->4"},
      {"let x; { let x; x; }", kJs, "x@16->13"},
      {"let e; try {} catch (e) { e; } e;", kJs, "e@26->21 e@31->4"},
      {"const f = function g() { g; }; g;", kJs, "g@25->19 g@31->global"},
      {"class A { m() { A; } } new A;", kJs, "A@16->6 A@27->6"},
      {"for (let i = 0; i < 1; i++) {} i;", kJs, "i@16->9 i@23->9 i@31->global"},
      // Type versus value meaning.
      {"type T = 1; function f(T: number): T { return T; }", kTs, "T@35->5 T@46->23"},
      {"const X = 1; type X = 2; let v: X = X;", kTs, "X@32->6 X@36->6"},
      {"interface I {} let i: I; I;", kTs, "I@22->10 I@25->global"},
      {"class C {} let c: C = new C();", kTs, "C@18->6 C@26->6"},
      {"let v = 1; let t: typeof v;", kTs, "v@25->4"},
      {"namespace N { export type T = 1; } let t: N.T;", kTs, "N@42->10"},
      {"function f<T>(x: T): T { return x; }", kTs, "T@17->11 T@21->11 x@32->14"},
      {"type M<K> = { [P in K]: P };", kTs, "K@20->7 P@24->15"},
      {"type C<T> = T extends (infer U)[] ? U : T;", kTs, "T@12->7 U@36->29 T@40->7"},
      {"import { A } from 'a'; let a: A = A;", kTs, "A@30->9 A@34->9"},
      {"enum E { A = 1, B = A } E.A;", kTs, "A@20->9 E@24->5"},
      {"let x = 1; export { x };", kTs, "x@20->4"},
      {"interface I {} export default I;", kTs, "I@30->10"},
      // `implements` and interface `extends` name types; a class's `extends` is a value.
      {"interface P {} class C implements P {}", kTs, "P@34->10"},
      {"type P = {}; function f() { const P = 1; class C implements P {} }", kTs, "P@60->5"},
      {"namespace N { export interface I {} } class C implements N.I {}", kTs, "N@57->10"},
      {"type Q = {}; interface I extends Q {}", kTs, "Q@33->5"},
      {"interface B {} class C extends B {}", kTs, "B@31->global"},
      // The left of a qualified type name is a namespace: never a type
      // parameter, class, interface or alias of the same name.
      {"import type * as NS from 'x'; type T<NS> = NS.Foo;", kTs, "NS@43->17"},
      {"import * as NS from 'x'; function f<NS>(a: NS.Foo, b: NS) {}", kTs, "NS@43->12 NS@54->36"},
      {"class A {} type T = A.B;", kTs, "A@20->global"},
      {"interface A {} namespace A { export type B = 1; } type T = A.B;", kTs, "A@59->10"},
      {"enum E { X } function f<E>(e: E.X) {}", kTs, "E@30->5"},
      {"const v = { a: 1 }; function f<v>(x: typeof v.a) {}", kTs, "v@44->6"},
      // JSX: upper-case or dotted tags are references, lower-case ones are not.
      {"const Foo = 1; <Foo.Bar><div/><Foo/></Foo.Bar>;", kTsx, "Foo@16->6 Foo@31->6 Foo@38->6"},
  };
  expect_resolutions(cases);
}

// A function declared in a block of sloppy script code is also a var of
// the enclosing function or script, unless a lexical declaration of the
// name stands in between.
TEST(Semantic, SloppyBlockFunctions) {
  // Two details need reading. With two blocks both declaring f, the outer f resolves to 11: the
  // first block function takes the alias, and the second is skipped because the alias already
  // exists. In "let f; { f; function f() {} }" the use inside the block finds the block's own
  // symbol before any scope further out is searched.
  const Case cases[] = {
      {"{ function f() {} } f();", kScript, "f@20->11"},
      {"f(); if (x) { function f() {} }", kScript, "f@0->23 x@9->global"},
      {"function g() { if (x) { function f() {} } f(); } f();", kScript, "x@19->global f@42->33 f@49->global"},
      {"switch (x) { case 1: function f() {} } f;", kScript, "x@8->global f@39->30"},
      {"{ { function f() {} } } f;", kScript, "f@24->13"},
      {"{ function f() {} } { function f() {} } f;", kScript, "f@40->11"},
      // Declarations that keep the function in its block.
      {"{ function f() {} } f();", kJs, "f@20->global"},
      {"{ function f() {} } f();", kTsScript, "f@20->global"},
      {"'use strict'; { function f() {} } f;", kScript, "f@34->global"},
      {"function g() { 'use strict'; { function f() {} } f; }", kScript, "f@49->global"},
      {"class K { m() { { function f() {} } f; } }", kScript, "f@36->global"},
      {"{ async function f() {} } { function* g() {} } f; g;", kScript, "f@47->global g@50->global"},
      {"{ let f; { function f() {} } } f;", kScript, "f@31->global"},
      {"for (let f of a) { function f() {} } f;", kScript, "a@14->global f@37->global"},
      // An existing var, function or parameter of the name keeps its references.
      {"var f; { function f() {} } f;", kScript, "f@27->4"},
      {"let f; { function f() {} } f;", kScript, "f@27->4"},
      {"function g(f) { { function f() {} } f; }", kScript, "f@36->11"},
      // Inside the block the block's own function wins.
      {"let f; { f; function f() {} }", kScript, "f@9->21"},
  };
  expect_resolutions(cases);
  // The symbol list is unchanged: one symbol, in its block.
  auto a = analyze("{ function f() {} } f();", kScript);
  // The hoisting alias lives in Binder's own list, not in symbols, so the only symbol is the block
  // function. The single entry from references_of is the outer call that reached it through the
  // alias.
  ASSERT_EQ(a->sem.symbols.size(), 1u);
  EXPECT_FALSE(a->sem.is_root(0));
  ASSERT_EQ(a->sem.references_of(0).size(), 1u);
}

TEST(Semantic, MergedDeclarations) {
  // In TypeScript, the three overloads, the const and type X, the interface and class C, and the
  // two namespaces each merge into one root symbol, and no redeclaration error is recorded.
  auto a = analyze(
      "function f(a: string): void;\nfunction f(a: number): void;\nfunction f(a: any) {}\n"
      "const X = 1; type X = number;\n"
      "interface C { x: number } class C {}\n"
      "namespace N {} namespace N {}\n",
      kTs);
  std::vector<std::string> names;
  for (const Symbol& s : a->sem.symbols)
    if (a->sem.is_root(static_cast<SymbolId>(&s - a->sem.symbols.data()))) names.emplace_back(a->sem.name_of(s));
  // The filter on root scope keeps the overload parameters out, since each `a` lives in its
  // function's scope.
  EXPECT_EQ(names, (std::vector<std::string>{"f", "X", "C", "N"}));
  EXPECT_TRUE(a->sem.errors.empty());

  // Two errors: let a after let a (both lexical) and function c after const c. The pair var b, var
  // b has no lexical side, so it merges silently.
  auto js = analyze("let a; let a; var b; var b; const c = 1; function c() {}", kJs);
  EXPECT_EQ(js->sem.errors.size(), 2u);
}

TEST(Semantic, SymbolRecords) {
  auto a = analyze(
      "import d, { n as m } from 'x';\n"
      "const f = () => {}, { p, q: [r] } = o;\n"
      "let v;\n"
      "class K { method() {} }\n"
      "export default function g(param) { try {} catch (err) {} }\n"
      "enum E { A }\n",
      kTs);
  struct Want {
    const char* name;
    NodeKind decl;
    NodeKind init;
    bool root;
    bool function;
    bool cls;
  };
  // Expected in symbol id order, which is the order the walk declared them. Two details follow
  // from the source: the destructuring declarator's initialiser is the identifier `o`, which gives
  // p and r the init kind kIdentifierReference. The param, err and A entries sit in function,
  // catch-block and enum scopes, so none is root.
  const Want want[] = {
      {"d", NodeKind::kImportDefaultSpecifier, NodeKind::kInvalid, true, false, false},
      {"m", NodeKind::kImportSpecifier, NodeKind::kInvalid, true, false, false},
      {"f", NodeKind::kVariableDeclarator, NodeKind::kArrowFunction, true, false, false},
      {"p", NodeKind::kVariableDeclarator, NodeKind::kIdentifierReference, true, false, false},
      {"r", NodeKind::kVariableDeclarator, NodeKind::kIdentifierReference, true, false, false},
      {"v", NodeKind::kVariableDeclarator, NodeKind::kInvalid, true, false, false},
      {"K", NodeKind::kClassDeclaration, NodeKind::kInvalid, true, false, true},
      {"g", NodeKind::kFunctionDeclaration, NodeKind::kInvalid, true, true, false},
      {"param", NodeKind::kFormalParameter, NodeKind::kInvalid, false, false, false},
      {"err", NodeKind::kCatchClause, NodeKind::kInvalid, false, false, false},
      {"E", NodeKind::kTSEnumDeclaration, NodeKind::kInvalid, true, false, false},
      {"A", NodeKind::kTSEnumMember, NodeKind::kInvalid, false, false, false},
  };
  ASSERT_EQ(a->sem.symbols.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const Symbol& s = a->sem.symbols[i];
    std::string_view name = a->sem.name(static_cast<SymbolId>(i));
    EXPECT_EQ(name, want[i].name);
    EXPECT_EQ(a->text.substr(s.start, s.end - s.start), want[i].name);
    EXPECT_EQ(s.declaration_kind, want[i].decl) << name;
    EXPECT_EQ(s.init_kind, want[i].init) << name;
    EXPECT_EQ(a->sem.is_root(static_cast<SymbolId>(i)), want[i].root) << name;
    EXPECT_EQ(s.is_function(), want[i].function) << name;
    EXPECT_EQ(s.is_class(), want[i].cls) << name;
  }
  // The declarator of `{ p, q: [r] }` is shared by p and r.
  EXPECT_EQ(a->sem.symbols[3].declaration, a->sem.symbols[4].declaration);
}

TEST(Semantic, ReferencesOfSymbol) {
  // The assignment inside f resolves to the outer x because f declares no x. The offsets 11, 29,
  // 38 come back in source order from the counting-sort index.
  auto a = analyze("let x = 1; x; function f() { x = 2; } x++;", kJs);
  ASSERT_EQ(a->sem.name(0), "x");
  std::vector<uint32_t> starts;
  for (ReferenceId r : a->sem.references_of(0)) starts.push_back(a->parsed.ast[a->sem.references[r].node].start);
  EXPECT_EQ(starts, (std::vector<uint32_t>{11, 29, 38}));
}

// Names that differ from their source text: escapes bind like the plain
// spelling, a quoted enum member is named without its quotes.
TEST(Semantic, NamesThatDifferFromTheSource) {
  // Symbols are ab, E, the quoted member and c, so index 1 is E. The reference `ab` reaching
  // symbol 0 shows lookups compare the cooked name, not the escaped source spelling.
  auto a = analyze("let \\u0061b = 1; ab; enum E { \"a-b\" = 1, c }", kTs);
  ASSERT_EQ(a->sem.symbols.size(), 4u);
  EXPECT_EQ(a->sem.name(0), "ab");
  EXPECT_EQ(a->sem.name(2), "a-b");
  EXPECT_EQ(a->sem.name(3), "c");
  ASSERT_EQ(a->sem.references_of(0).size(), 1u);
}

TEST(Semantic, DeepTreesNeedNoRecursion) {
  // The additions form a chain 200001 levels deep. The count is x plus 200001 a's, and the test
  // only finishes if walking and binding run without deep recursion.
  std::string text = "x = a";
  for (int i = 0; i < 200000; ++i) text += " + a";
  auto a = analyze(text, kJs);
  EXPECT_EQ(a->sem.references.size(), 200002u);
}

}  // namespace
}  // namespace vrn::js
