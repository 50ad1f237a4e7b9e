/*
 * Runs the JavaScript and TypeScript parser on short texts under several source types and checks
 * what comes back: fragments of the printed tree, the split between fatal and recoverable errors,
 * comment and hashbang offsets, and the limits on nesting depth, tree size and repeated
 * speculative reading. Most tests pass a table of cases through check. check requires a non-fatal
 * parse and then searches the dump for the expected text as a plain substring. A case therefore
 * passes if its fragment appears anywhere in the tree, not only at the root, and a fragment may
 * stop partway through a node.
 */
#include "lang/javascript/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "lang/javascript/dump.h"

namespace vrn::js {
namespace {

// The five source types differ only in the typescript, module and jsx flags. kScript is the only
// one that is not a module, so sloppy-mode cases such as legacy octals, `with` and HTML-like
// comments use it.
constexpr SourceType kJs{.typescript = false, .module = true, .jsx = true};
constexpr SourceType kJsNoJsx{.typescript = false, .module = true, .jsx = false};
constexpr SourceType kScript{.typescript = false, .module = false, .jsx = false};
constexpr SourceType kTs{.typescript = true, .module = true, .jsx = false};
constexpr SourceType kTsx{.typescript = true, .module = true, .jsx = true};

// One table row: the source text, the source type to parse it under, and a substring the dump must
// contain.
struct Case {
  const char* source;
  SourceType type;
  const char* expect;  // a fragment of the dump
};

// ASSERT_FALSE on a fatal parse returns from check only, so dump is not run on a failed tree and
// the remaining rows of the calling table still run. The message reports the fatal error and its
// start offset.
void check(const Case& c) {
  ParseResult r = parse(c.source, c.type);
  ASSERT_FALSE(r.fatal) << c.source << ": " << r.fatal_error.message << " at " << r.fatal_error.start;
  std::string d = dump(r.ast, r.ast.root());
  // A fragment can be cut before its closing parentheses, as in the arrow cases, because find
  // matches any substring.
  EXPECT_NE(d.find(c.expect), std::string::npos) << c.source << "\n  got: " << d << "\n  want: " << c.expect;
}

// Each pair shares a parenthesized head and differs in whether `=>` follows. "(a, b) => a" becomes
// an ArrowFunction with two FormalParameters, while "(a, b)" stays a ParenthesizedExpression
// around a SequenceExpression. In TypeScript, `x ? (y) : z` stays a conditional, and `(y): T` is
// read as an arrow's return type only when `=>` follows it.
TEST(Parser, ArrowVersusParenthesized) {
  const Case cases[] = {
      {"(a, b) => a", kJs, "(ArrowFunction (FormalParameter (BindingIdentifier:a)) (FormalParameter (BindingIdentifier:b))"},
      {"(a, b)", kJs, "(ParenthesizedExpression (SequenceExpression (IdentifierReference:a) (IdentifierReference:b)))"},
      {"(a)", kJs, "(ParenthesizedExpression (IdentifierReference:a))"},
      {"a => a", kJs, "(ArrowFunction (FormalParameter (BindingIdentifier:a)) (IdentifierReference:a))"},
      {"() => {}", kJs, "(ArrowFunction (FunctionBody))"},
      {"({a, b: [c]} = {}) => c", kJs, "(ArrowFunction (FormalParameter (AssignmentPattern (ObjectPattern"},
      {"({a, b: [c]} = {})", kJs, "(AssignmentExpression (ObjectPattern (BindingProperty (IdentifierName:a) (IdentifierReference:a))"},
      {"async (a) => a", kJs, "(ArrowFunction (FormalParameter (BindingIdentifier:a))"},
      {"async(a)", kJs, "(CallExpression (IdentifierReference:async) (IdentifierReference:a))"},
      {"async a => a", kJs, "(ArrowFunction (FormalParameter (BindingIdentifier:a))"},
      {"(a = (b) => b, c) => 0", kJs, "(AssignmentPattern (BindingIdentifier:a) (ArrowFunction"},
      {"(a, b) + c", kJs, "(BinaryExpression (ParenthesizedExpression (SequenceExpression"},
      {"(a: T, b?: U): V => a", kTs, "(ArrowFunction (FormalParameter (BindingIdentifier:a (TSTypeReference (IdentifierReference:T)))"},
      {"x ? (y) : z", kTs, "(ConditionalExpression (IdentifierReference:x) (ParenthesizedExpression (IdentifierReference:y)) (IdentifierReference:z))"},
      {"x ? (y): T => y : z", kTs, "(ConditionalExpression (IdentifierReference:x) (ArrowFunction"},
      {"f(() => {}\n)", kJs, "(CallExpression (IdentifierReference:f) (ArrowFunction (FunctionBody)))"},
      {"[a, b] = c", kJs, "(AssignmentExpression (ArrayPattern (IdentifierReference:a) (IdentifierReference:b))"},
      {"for ([a] of b);", kJs, "(ForOfStatement (ArrayPattern (IdentifierReference:a))"},
  };
  for (const Case& c : cases) check(c);
}

// The same text "f<T>(x)" is a call with type arguments under kTs but two nested comparisons under
// kJs. For "a < b > c" under kTs, the token after `<b>` is `c`, which can start an expression and
// has no binary precedence. try_parse_type_arguments_in_expression rejects that reading and
// rewinds, so the result is comparisons.
TEST(Parser, GenericCallVersusComparison) {
  const Case cases[] = {
      {"f<T>(x)", kTs, "(CallExpression (IdentifierReference:f) (TSTypeArguments (TSTypeReference (IdentifierReference:T))) (IdentifierReference:x))"},
      {"f<T>(x)", kJs, "(BinaryExpression (BinaryExpression (IdentifierReference:f) (IdentifierReference:T)) (ParenthesizedExpression"},
      {"a < b > c", kTs, "(BinaryExpression (BinaryExpression (IdentifierReference:a) (IdentifierReference:b)) (IdentifierReference:c))"},
      {"a < b >= c", kTs, "(BinaryExpression (BinaryExpression (IdentifierReference:a) (IdentifierReference:b)) (IdentifierReference:c))"},
      {"const g = f<string>;", kTs, "(TSInstantiationExpression (IdentifierReference:f) (TSTypeArguments (TSKeywordType)))"},
      {"new Map<string, number>()", kTs, "(NewExpression (IdentifierReference:Map) (TSTypeArguments (TSKeywordType) (TSKeywordType)))"},
      {"styled.div<Props>`color: red`", kTs, "(TaggedTemplate (StaticMemberExpression (IdentifierReference:styled) (IdentifierName:div)) (TSTypeArguments"},
      {"a?.b<T>()", kTs, "(CallExpression (StaticMemberExpression (IdentifierReference:a) (IdentifierName:b)) (TSTypeArguments"},
      {"f<<T>(x: T) => T>(g)", kTs, "(CallExpression (IdentifierReference:f) (TSTypeArguments (TSFunctionType"},
      {"type A = B<C<D>>;", kTs, "(TSTypeReference (IdentifierReference:B) (TSTypeArguments (TSTypeReference (IdentifierReference:C) (TSTypeArguments"},
      {"x = a as any as T[]", kTs, "(TSAsExpression (TSAsExpression (IdentifierReference:a) (TSKeywordType)) (TSArrayType"},
      {"x = y satisfies Z", kTs, "(TSSatisfiesExpression (IdentifierReference:y) (TSTypeReference (IdentifierReference:Z)))"},
      {"x = y!.z", kTs, "(StaticMemberExpression (TSNonNullExpression (IdentifierReference:y)) (IdentifierName:z))"},
  };
  for (const Case& c : cases) check(c);
}

// "<T>y" is a type assertion under kTs but the start of an element under kTsx. In TSX, a generic
// arrow is written with `<T,>` or `<T extends U>`. The last case shows that `<` is read only as a
// comparison when JSX is off.
TEST(Parser, JsxVersusTypeAssertion) {
  const Case cases[] = {
      {"x = <T>y", kTs, "(TSTypeAssertion (TSTypeReference (IdentifierReference:T)) (IdentifierReference:y))"},
      {"x = <T>y</T>", kTsx, "(JsxElement (JsxOpeningElement (IdentifierReference:T)) (JsxText:y) (JsxClosingElement (IdentifierReference:T)))"},
      {"x = <T,>(y: T) => y", kTsx, "(ArrowFunction (TSTypeParameters (TSTypeParameter (BindingIdentifier:T)))"},
      {"x = <T extends U>(y: T) => y", kTsx, "(ArrowFunction (TSTypeParameters"},
      {"x = <T>(y: T) => y", kTs, "(ArrowFunction (TSTypeParameters"},
      {"x = <div className=\"a\">{b}</div>", kJs, "(JsxOpeningElement (JsxIdentifier:div) (JsxAttribute (JsxIdentifier:className) (StringLiteral:a)))"},
      {"x = <Foo.Bar a={1} {...p} />", kJs, "(JsxMemberExpression (IdentifierReference:Foo) (JsxIdentifier:Bar))"},
      {"x = <my-el />", kJs, "(JsxIdentifier:my-el)"},
      {"x = <><a:b c:d=\"1\" /></>", kJs, "(JsxFragment (JsxElement (JsxOpeningElement (JsxNamespacedName"},
      {"x = <A<string> p=\"1\" />", kTsx, "(JsxOpeningElement (IdentifierReference:A) (TSTypeArguments (TSKeywordType))"},
      {"x = <A<B<C>>>z</A>", kTsx, "(JsxText:z)"},
      {"x = a < b", kJsNoJsx, "(BinaryExpression (IdentifierReference:a) (IdentifierReference:b))"},
  };
  for (const Case& c : cases) check(c);
}

// A slash starts a regular expression only where an expression can begin. In "a\n/re/g" the
// newline does not end the statement, so the text divides twice. After the block `{}` a statement
// begins, so "/re/" is a literal. The slash inside "/[/]/" sits in a character class and does not
// close the literal, and a regex inside a template substitution may contain `}`.
TEST(Parser, RegexVersusDivision) {
  const Case cases[] = {
      {"a / b / c", kJs, "(BinaryExpression (BinaryExpression (IdentifierReference:a) (IdentifierReference:b)) (IdentifierReference:c))"},
      {"x = /re/g", kJs, "(AssignmentExpression (IdentifierReference:x) (RegExpLiteral))"},
      {"a\n/re/g", kJs, "(BinaryExpression (BinaryExpression (IdentifierReference:a) (IdentifierReference:re)) (IdentifierReference:g))"},
      {"if (x) /re/.test(y)", kJs, "(StaticMemberExpression (RegExpLiteral) (IdentifierName:test))"},
      {"{}\n/re/.test(y)", kJs, "(BlockStatement) (ExpressionStatement (CallExpression (StaticMemberExpression (RegExpLiteral)"},
      {"x = a++ / 2", kJs, "(BinaryExpression (UpdateExpression (IdentifierReference:a)) (NumericLiteral:2))"},
      {"x = /[/]/ / 2", kJs, "(BinaryExpression (RegExpLiteral) (NumericLiteral:2))"},
      {"x = `a${/}/}b`", kJs, "(TemplateLiteral (TemplateElement:a) (RegExpLiteral) (TemplateElement:b))"},
      {"x = y /= 2", kJs, "(AssignmentExpression (IdentifierReference:y) (NumericLiteral:2))"},
  };
  for (const Case& c : cases) check(c);
}

// "a\n++b" splits because `++` after a newline binds to the following operand, and "return\nx"
// ends the return at the newline. "let x = 1\n(y)" gets no semicolon, so 1 is called with y.
// "let\nx" is still a declaration, but "type\nFoo" and "declare\nconst" fall back to plain
// identifiers: try_parse_ts_declaration requires the next word on the same line for those
// keywords.
TEST(Parser, AutomaticSemicolonInsertion) {
  const Case cases[] = {
      {"a\n++b", kJs, "(ExpressionStatement (IdentifierReference:a)) (ExpressionStatement (UpdateExpression (IdentifierReference:b)))"},
      {"function f() { return\nx }", kJs, "(ReturnStatement) (ExpressionStatement (IdentifierReference:x))"},
      {"let x = 1\n(y)", kJs, "(CallExpression (NumericLiteral:1) (IdentifierReference:y))"},
      {"a\n[1]", kJs, "(ComputedMemberExpression (IdentifierReference:a) (NumericLiteral:1))"},
      {"x\n`t`", kJs, "(TaggedTemplate (IdentifierReference:x)"},
      {"do x; while (y) z", kJs, "(DoWhileStatement (ExpressionStatement (IdentifierReference:x)) (IdentifierReference:y)) (ExpressionStatement (IdentifierReference:z))"},
      {"a: while (1) { continue a\nb }", kJs, "(ContinueStatement (LabelIdentifier:a)) (ExpressionStatement (IdentifierReference:b))"},
      {"let\nx = 1", kJs, "(VariableDeclaration (VariableDeclarator (BindingIdentifier:x)"},
      {"type\nFoo = 1", kTs, "(ExpressionStatement (IdentifierReference:type)) (ExpressionStatement (AssignmentExpression"},
      {"declare\nconst x = 1", kTs, "(ExpressionStatement (IdentifierReference:declare)) (VariableDeclaration"},
      {"class A { a = 1\n b() {} }", kJs, "(PropertyDefinition (IdentifierName:a) (NumericLiteral:1)) (MethodDefinition (IdentifierName:b)"},
  };
  for (const Case& c : cases) check(c);
}

// One row per construct, each checked by a single fragment. "namespace A.B" nests a second
// TSModuleDeclaration for B inside the one for A. In `a as const`, the `const` is dumped as a
// TSTypeReference holding an IdentifierName.
TEST(Parser, TypeScriptForms) {
  const Case cases[] = {
      {"export type * from './t'", kTs, "(ExportAllDeclaration (StringLiteral:./t))"},
      {"const x = { in: 1 }; x.in", kTs, "(StaticMemberExpression (IdentifierReference:x) (IdentifierName:in))"},
      {"type T = import('m').A<B>", kTs, "(TSImportType (TSLiteralType (StringLiteral:m)) (IdentifierName:A) (TSTypeArguments"},
      {"interface I<in out T> {}", kTs, "(TSTypeParameter (BindingIdentifier:T))"},
      {"function f<const T>(x: T) {}", kTs, "(TSTypeParameter (BindingIdentifier:T))"},
      {"type M = { readonly [K in keyof T]?: T[K] }", kTs, "(TSMappedType (TSTypeParameter (BindingIdentifier:K) (TSTypeOperator"},
      {"type C = T extends (infer U extends string)[] ? U : never", kTs, "(TSConditionalType"},
      {"type L = `a${B}c`", kTs, "(TSTemplateLiteralType (TemplateElement:a) (TSTypeReference (IdentifierReference:B)) (TemplateElement:c))"},
      {"type Tu = [a: string, b?: number, ...rest: any[]]", kTs, "(TSNamedTupleMember (IdentifierName:a) (TSKeywordType))"},
      {"function g(x: unknown): asserts x is string {}", kTs, "(TSTypePredicate (IdentifierName:x) (TSKeywordType))"},
      {"class C<T> extends B<T> implements I, J<T> { constructor(private readonly x: T) { super(); } }", kTs,
       "(ClassExtends (IdentifierReference:B) (TSTypeArguments"},
      {"abstract class A { abstract m(): void; declare x: number; override y = 1; accessor z = 2; static { } }", kTs,
       "(AccessorProperty (IdentifierName:z) (NumericLiteral:2)) (StaticBlock)"},
      {"enum E { A = 1, B = A }", kTs, "(TSEnumDeclaration (BindingIdentifier:E) (TSEnumMember (IdentifierName:A)"},
      {"declare module 'm' { export const x: number; }", kTs, "(TSModuleDeclaration (StringLiteral:m) (TSModuleBlock"},
      {"namespace A.B { export const c = 1 }", kTs, "(TSModuleDeclaration (BindingIdentifier:A) (TSModuleDeclaration (BindingIdentifier:B)"},
      {"declare global { interface Window { x: 1 } }", kTs, "(TSModuleDeclaration (TSModuleBlock (TSInterfaceDeclaration"},
      {"import x = require('y'); export = x;", kTs, "(TSImportEqualsDeclaration (BindingIdentifier:x) (TSExternalModuleReference (StringLiteral:y)))"},
      {"import type { A } from 'a'; import { type B, C } from 'b';", kTs, "(ImportSpecifier (IdentifierName:B) (BindingIdentifier:B))"},
      {"function f(this: Window, a?: number): void; function f() {}", kTs, "(TSThisParameter (TSTypeReference (IdentifierReference:Window)))"},
      {"let v!: number; let u = <const>['a'];", kTs, "(VariableDeclarator (BindingIdentifier:v (TSKeywordType)))"},
      {"type F = new (...args: any[]) => object; type G = abstract new () => void;", kTs, "(TSConstructorType"},
      {"let o: { (x: number): string; new (): O; [k: string]: any; m?(): void; get p(): number }", kTs, "(TSIndexSignature (BindingIdentifier:k (TSKeywordType)) (TSKeywordType))"},
      {"type T = typeof import('x'); type U = typeof a.b<C>;", kTs, "(TSTypeQuery (TSImportType"},
      {"type V = unique symbol; type K = keyof typeof o;", kTs, "(TSTypeOperator (TSKeywordType))"},
      {"x = a as const", kTs, "(TSAsExpression (IdentifierReference:a) (TSTypeReference (IdentifierName:const)))"},
      {"@dec() export class A { @f() m(@p x) {} }", kTs, "(Decorator (CallExpression (IdentifierReference:dec)))"},
      {"using r = f(); await using s = g();", kTs, "(VariableDeclaration (VariableDeclarator (BindingIdentifier:s)"},
      {"import j from './j.json' with { type: 'json' }", kTs, "(ImportAttribute (IdentifierName:type) (StringLiteral:json))"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Parser, NamesAndValues) {
  ParseResult r = parse("x = '\\u{41}\\x42\\n'; \\u0061b = 1; #!no", kScript);
  ASSERT_TRUE(r.fatal);  // '#' cannot start a token past the first line
  // The hashbang line "#!/usr/bin/env node" is 19 characters, so hashbang_end is 19, the offset of
  // the newline that follows it. The dump shows cooked values: the two escapes in the string give
  // "AB", the escaped identifier gives "ab", and the template's `\t` becomes a real tab.
  r = parse("#!/usr/bin/env node\nx = '\\u{41}\\x42'; \\u0061b = `a\\tb${c}`", kJs);
  ASSERT_FALSE(r.fatal) << r.fatal_error.message;
  EXPECT_EQ(r.hashbang_end, 19u);
  std::string d = dump(r.ast, r.ast.root());
  EXPECT_NE(d.find("(StringLiteral:AB)"), std::string::npos) << d;
  EXPECT_NE(d.find("(IdentifierReference:ab)"), std::string::npos) << d;
  EXPECT_NE(d.find("(TemplateElement:a\tb)"), std::string::npos) << d;
}

TEST(Parser, Comments) {
  ParseResult r = parse("/** doc */ a; // line\n/* block */", kJs);
  ASSERT_FALSE(r.fatal);
  ASSERT_EQ(r.comments.size(), 3u);
  EXPECT_EQ(r.comments[0].start, 0u);
  EXPECT_EQ(r.comments[0].end, 10u);
  EXPECT_TRUE(r.comments[0].block);
  EXPECT_FALSE(r.comments[1].block);
  EXPECT_EQ(std::string_view("/** doc */ a; // line\n/* block */").substr(r.comments[2].start, 11), "/* block */");
}

// recoverable is compared only when neither the expected result nor the actual parse is fatal.
struct ErrorCase {
  const char* source;
  SourceType type;
  bool fatal;
  int recoverable;  // number of recoverable errors when not fatal
};

// Text outside the grammar ends the parse as fatal. Early errors in grammatical text are counted
// in errors while the tree is kept. Pairs such as "x = 010" or "let static = 1" under kJs and
// kScript show that strict-only errors count 1 in a module and 0 in a script. An invalid escape is
// an error in a plain template but is allowed in a tagged one.
TEST(Parser, FatalVersusRecoverable) {
  const ErrorCase cases[] = {
      // TypeScript-only syntax in JavaScript.
      {"let x: number = 1", kJs, true, 0},
      {"interface I {}", kJs, true, 0},
      {"enum E {}", kJs, true, 0},
      {"f<T>(x)\n", kJs, false, 0},  // comparisons in JavaScript
      {"x = y as T", kJs, true, 0},
      {"x = y!", kJs, true, 0},
      // JSX only when on.
      {"x = <div />", kJsNoJsx, true, 0},
      {"x = <div />", kTs, true, 0},
      // HTML-like comments: comments in scripts, operators in modules.
      {"x = 1 <!-- comment\n", kScript, false, 0},
      {"--> comment\nx", kScript, false, 0},
      {"x = 1 <!-- y", kJs, false, 0},  // x = 1 < !(--y)
      {"--> x", kJs, true, 0},
      // Lexical grammar.
      {"x = 'unterminated", kJs, true, 0},
      {"x = `a${b`", kJs, true, 0},
      {"/* open", kJs, true, 0},
      {"x = /re", kJs, true, 0},
      {"x = 1__0", kJs, true, 0},
      {"x = 3in y", kJs, true, 0},
      {"x = '\\u{110000}'", kJs, true, 0},
      // Grammar.
      {"a b", kJs, true, 0},
      {"x = <a></b>", kJs, true, 0},
      {"throw\nx", kJs, true, 0},
      {"(a\n) => a", kJs, false, 0},
      {"(a)\n=> a", kJs, true, 0},
      {"class { }", kJs, true, 0},
      // Early errors a grammatical text may carry.
      {"return 1", kJs, false, 1},
      {"with (a) {}", kJs, false, 1},
      {"with (a) {}", kScript, false, 0},
      {"1 = 2", kJs, false, 1},
      {"a + b = c", kJs, false, 1},
      {"x = 010", kJs, false, 1},
      {"x = 010", kScript, false, 0},
      {"x = '\\01'", kJs, false, 1},
      {"let static = 1", kJs, false, 1},
      {"let static = 1", kScript, false, 0},
      {"x = `\\unicode`", kJs, false, 1},
      {"tag`\\unicode`", kJs, false, 0},
      {"x = /a/gg", kJs, false, 1},
      {"import x from 'y'", kScript, false, 1},
      {"delete x", kJs, false, 1},
      {"x = import.meta", kScript, false, 1},
  };
  for (const ErrorCase& c : cases) {
    ParseResult r = parse(c.source, c.type);
    EXPECT_EQ(r.fatal, c.fatal) << c.source << ": " << r.fatal_error.message;
    if (!c.fatal && !r.fatal) {
      EXPECT_EQ(static_cast<int>(r.errors.size()), c.recoverable) << c.source;
    }
  }
  // The allow_return_outside_function option removes the one recoverable error that "return 1"
  // otherwise produces under kJs.
  ParseResult allowed = parse("return 1", kJs, {.allow_return_outside_function = true});
  EXPECT_TRUE(allowed.errors.empty());
}

TEST(Parser, DeepNestingEndsAsFatal) {
  // 100000 unclosed openers of each bracket kind, 100000 nested type arguments and 100000 nested
  // JSX elements must each end as fatal through the depth limit, instead of recursing without
  // bound.
  for (const char* open_close : {"()", "[]", "{}"}) {
    std::string text = "x = ";
    text.append(100000, open_close[0]);
    text.append(100000, open_close[1]);
    ParseResult r = parse(text, kJs);
    EXPECT_TRUE(r.fatal) << open_close;
  }
  std::string types = "type T = ";
  for (int i = 0; i < 100000; ++i) types += "A<";
  ParseResult r = parse(types, kTs);
  EXPECT_TRUE(r.fatal);
  std::string jsx = "x = ";
  for (int i = 0; i < 100000; ++i) jsx += "<a>";
  r = parse(jsx, kJs);
  EXPECT_TRUE(r.fatal);
  // Long but flat input is not nesting.
  std::string chain = "x = a";
  for (int i = 0; i < 100000; ++i) chain += " + a";
  chain += ";\n";
  for (int i = 0; i < 20000; ++i) chain += "if (a) b; else ";
  chain += "c;";
  r = parse(chain, kJs);
  EXPECT_FALSE(r.fatal) << r.fatal_error.message;
}

// A text whose tree would outgrow what 32-bit ids address fails as "file
// too large" rather than wrapping ids around; the budget is cut here so
// that a small text reaches it. A speculative reading that runs out of
// room is not retried another way.
TEST(Parser, TreeOutOfRoomEndsAsFatal) {
  // 2000 calls, and an arrow with 2000 defaulted parameters whose head is read speculatively, both
  // parse with the default budget. max_tree_words of 1 << 12 (4096 words) is too small for either,
  // and each must end with the exact message "file too large".
  std::string statements;
  for (int i = 0; i < 2000; ++i) statements += "f(a, b + c);\n";
  std::string arrow = "x = (";
  for (int i = 0; i < 2000; ++i) arrow += "a" + std::to_string(i) + " = [1, 2], ";
  arrow += ") => 1;";
  for (const std::string& text : {statements, arrow}) {
    ParseResult whole = parse(text, kTs);
    EXPECT_FALSE(whole.fatal) << whole.fatal_error.message;
    ParseResult cut = parse(text, kTs, ParseOptions{.max_tree_words = 1 << 12});
    EXPECT_TRUE(cut.fatal);
    EXPECT_EQ(cut.fatal_error.message, "file too large");
  }
}

TEST(Parser, FailedSpeculationsAreNotRetried) {
  // Type arguments, arrow heads and function types nest inside one another
  // here; retrying every failed reading at every level would never finish.
  std::string text;
  // 200 unclosed repeats each open a type-argument, arrow-head and function-type reading. The
  // parse must come back fatal in bounded time. not_type_args_ and not_fn_type_ record the start
  // offsets of readings that already failed, so they are not tried again.
  for (int i = 0; i < 200; ++i) text += "x<A<((e = B<(";
  ParseResult r = parse(text, kTsx);
  EXPECT_TRUE(r.fatal);
  std::string arrows;
  for (int i = 0; i < 200; ++i) arrows += "(a = (b, ";
  r = parse(arrows, kTs);
  EXPECT_TRUE(r.fatal);
}

}  // namespace
}  // namespace vrn::js
