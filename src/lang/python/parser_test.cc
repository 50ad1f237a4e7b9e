#include "lang/python/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/python/strings.h"
#include "lang/python/walker.h"

namespace vrn::py {
namespace {

// Verdicts of CPython 3.13's ast.parse (3.14's for `except A, B:` and
// t-strings), one snippet a row.
struct Verdict {
  const char* text;
  bool ok;
};

TEST(PyParser, AcceptsAndRejectsAsCPython) {
  const Verdict cases[] = {
      // Soft keywords used as names.
      {"match = 1\nmatch(x)\nmatch[0]\nmatch.a = case = type = _ = 2\n", true},
      {"type X = int\ntype Y[T: int = str, *Ts, **P] = dict[T, P]\n", true},
      {"def f[T: int = str, *Ts](): pass\n", true},
      {"type T[K: int = str, *Ts] = K\ntype U[K = str, V] = K\n", true},  // the compiler's to reject
      {"match x:\n    case 1 + 2j | -1 | 'a' | None | a.b | [1, *r] | {'k': v, **kw} | P(1, y=_) as z: pass\n", true},
      {"match x:\n    case 1 + 2: pass\n", false},    // imaginary part required
      {"match x:\n    case f'{a}': pass\n", false},   // f-strings are not patterns
      {"match x:\n    case a as _: pass\n", false},
      {"match x, *y:\n    case _: pass\n", true},
      // Targets.
      {"a, *b = c\n[a, b] = (c, d) = e\n*a = 1\nfor *a in b: pass\n", true},
      {"f() = 1\n", false},
      {"(a, b) += 1\n", false},
      {"del f()\n", false},
      {"del *a, b\n", false},
      {"del (a), [b], ()\n", true},
      {"1 = x\n", false},
      {"x = yield = 1\n", false},
      {"[x for x in y] = 1\n", false},
      {"(x): int = 1\na.b: int\nx: int\n", true},
      {"x: int, y: int = 1, 2\n", false},
      {"with a as *b: pass\n", true},
      // Calls and parameters.
      {"f(*a, b=1, *c, **d)\nf(x for x in y)\n", true},
      {"f(**a, *b)\n", false},
      {"f(a=1, b)\n", false},
      {"f(x for x in y, 1)\n", false},
      {"f(x for x in y,)\n", false},
      {"f(a.b=1)\n", false},
      {"class A(x for x in y): pass\n", false},
      {"def f(a, /, b=2, *args, c, d=3, **kw) -> None: pass\nlambda a, /, *, b: 0\n", true},
      {"def f(*, **k): pass\n", false},
      {"def f(a=1, b): pass\n", false},
      {"def f(*a=1): pass\n", false},
      {"lambda *: 1\n", false},
      {"def f(*args: *Ts): pass\n", true},
      // Statements.
      {"try:\n  pass\nexcept* E:\n  pass\n", true},
      {"try:\n  pass\nexcept E:\n  pass\nexcept* F:\n  pass\n", false},
      {"try:\n  pass\nexcept A, B:\n  pass\n", true},  // 3.14
      {"try:\n  pass\nexcept A, B as e:\n  pass\n", false},
      {"try:\n  pass\n", false},
      {"with (a as b, c as d,):\n  pass\nwith (a, b) as c: pass\nwith (yield): pass\n", true},
      {"async def f():\n  async with a: pass\n  async for x in y: pass\n  return [i async for i in z]\n", true},
      {"from . import *\nfrom .a import (b,)\nfrom ...a.b import c as d\n", true},
      {"from a import b,\n", false},
      {"from a import (*)\n", false},
      {"import a.b as c.d\n", false},
      {"nonlocal x\nreturn 1\nawait x\nyield\n", true},  // checked only when compiling
      {"print 'x'\n", false},
      {"if x:\npass\n", false},
      {" x = 1\n", false},
      {"if x:\n        a\n    b\n", false},
      {"if x:\n\ta\n        b\n", false},  // a tab and eight spaces: inconsistent
      {"if x:\n\ta\n\tb\n", true},
      // Expressions and literals.
      {"a[x:=1]\n(y := 2)\nf(z := 3)\n", true},
      {"a[x:=1:2]\n", false},
      {"x := 1\n", false},
      {"(*a)\n", false},
      {"[*a]\n{*a}\n{**a, 'b': 1}\n", true},
      {"x = 5 if a\n", false},
      {"a = 0_0 + 00 + 0x_f + 0o7 + 0b1 + 1.e5j + .5 + 1_0.0_1e-1_0\n", true},
      {"a = 01\n", false},
      {"a = 1__0\n", false},
      {"a = 0b12\n", false},
      {"a = 1e\n", false},
      {"a = 1if x else 2\n", true},
      {"a = 1abc\n", false},
      {"x = 'a' b'b'\n", false},
      {"x = b'\\xff' b'\\xe9'\n", true},
      {"x = b'\xc3\xa9'\n", false},
      {"x = '\\N{BULLET}' '\\N{bullet}' '\\777' '\\d'\n", true},
      {"x = '\\N{NO SUCH NAME}'\n", false},
      {"x = '\\x4'\n", false},
      {"x = '\\U00110000'\n", false},
      {"x = 'abc\n", false},
      {"x = '''abc\n", false},
      {"\xe5\x90\x8d = 1\n\xef\xac\x81le = 2\n", true},  // CJK, and a ligature NFKC-normalised
      {"x = 1 \xe2\x80\x93 2\n", false},                   // an en dash
      // f-strings and t-strings.
      {"f'{a!r:>{w}} {b=} {c = !s:{d}}' f\"{'nested'}\" f'{f'{x}'}'\n", true},
      {"f'{a:{b:{c}}}'\n", true},
      {"f'{a:{b:{c:{d}}}}'\n", false},
      {"f'{x!r=}'\n", false},
      {"f'{x! r}'\n", false},
      {"f'{x!z}'\n", false},
      {"f'{}'\n", false},
      {"f'}'\n", false},
      {"f'{{}}'\n", true},
      {"f'{x:=5}'\n", true},
      {"f'{lambda x: 1}'\n", false},
      {"f'{1 +\n 2}'\nf'{x # c\n}'\n", true},
      {"f'{x:a\nb}'\n", false},
      {"t'{a}' t'{b!r:>3}'\n", true},
      {"t'{a}' 'b'\n", false},
      {"rf'\\{x}' fr'\\\\'\n", true},
      // Coding lines.
      {"# -*- coding: latin-1 -*-\nx = 1\n", true},
      {"#!/usr/bin/env python\n# vim: set fileencoding=utf8 :\nx = 1\n", true},
      {"# coding: no-such-codec\nx = 1\n", false},
      {"\xef\xbb\xbf# coding: latin-1\nx = 1\n", false},
      {"\xef\xbb\xbfx = 1\r\ny = 2\rz = 3\x0c\n", true},
      {"x = (1 +\n  2) + \\\n 3\n", true},
      {"x = 1 \\ 2\n", false},
      // A backslash in the indentation fixes the column where it stands,
      // unless it stands at column 0.
      {"class P:\n\\\n    pass\n", true},
      {"class P:\n  \\\n    pass\n", true},
      {"if 1:\n  \\\n\\\n    pass\n", true},
      {"x = 1\n\\\n  y = 2\n", false},
      {"if 1:\n    x = 1\n  \\\n    y = 2\n", false},
      {"x = (\n", false},
      {"x = (]\n", false},
      {"", true},
  };
  for (const Verdict& c : cases) {
    ParseResult r = parse_module(c.text);
    EXPECT_EQ(r.ok, c.ok) << c.text << (r.ok ? "" : "\n  error: ") << r.error.message;
  }
  EXPECT_FALSE(parse_module(std::string("a\0b\n", 4)).ok);  // a NUL byte anywhere
}

// Deep nesting is a syntax error, never a crash.
TEST(PyParser, DeepNestingFailsCleanly) {
  const size_t n = 100000;
  std::vector<std::string> texts = {
      std::string(n, '(') + std::string(n, ')'),
      std::string(n, '[') + std::string(n, ']'),
      std::string(n, '-') + "x",
      [&] {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += "not ";
        return s + "x";
      }(),
      [&] {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += "lambda: ";
        return s + "x";
      }(),
      [&] {
        std::string s;
        for (size_t i = 0; i < 2000; ++i) s += "f'{";
        return s;
      }(),
      // Indentation nested past the limit.
      [&] {
        std::string s;
        for (size_t i = 0; i < 2000; ++i) s += std::string(i, ' ') + "if x:\n";
        return s;
      }(),
  };
  for (const std::string& text : texts) EXPECT_FALSE(parse_module(text).ok) << text.substr(0, 40);
  // Within the limits, deep nesting parses.
  EXPECT_TRUE(parse_module(std::string(150, '(') + "x" + std::string(150, ')')).ok);
  std::string indents;
  for (size_t i = 0; i < 90; ++i) indents += std::string(i, ' ') + "if x:\n";
  EXPECT_TRUE(parse_module(indents + std::string(90, ' ') + "pass\n").ok);
  // Columns have no limit.
  EXPECT_TRUE(parse_module("if x:\n" + std::string(n, ' ') + "if y:\n" + std::string(n + 1, '\t') + "pass\n").ok);
}

// A text whose tree would outgrow what 32-bit ids address is a syntax
// error ("file too large"), never a tree with wrapped ids; the budget is cut
// here so that a small text reaches it. A reading tried from a saved state
// (`with (...)`, `match`) that runs out of room is not retried another way.
TEST(PyParser, TreeOutOfRoomIsASyntaxError) {
  auto repeat = [](std::string_view head, std::string_view item, int n, std::string_view tail) {
    std::string s(head);
    for (int i = 0; i < n; ++i) s += item;
    return s.append(tail);
  };
  const ParseOptions cut{.max_tree_words = 1 << 15};
  for (const std::string& text : {repeat("", "f(a, b + c)\n", 2000, ""),
                                  repeat("with (", "a as b, ", 3000, "): pass\n"),
                                  repeat("match ", "a.b, ", 5000, ":\n case 1: pass\n")}) {
    ParseResult whole = parse_module(text);
    EXPECT_TRUE(whole.ok) << whole.error.message;
    ParseResult r = parse_module(text, cut);
    EXPECT_FALSE(r.ok) << text.substr(0, 20);
    EXPECT_EQ(r.error.message, "file too large") << text.substr(0, 20);
    EXPECT_GT(r.error.offset, 0u);  // it ran out part way, not at once
  }
  // A string annotation's parse has its own budget.
  std::string text = repeat("x: 'A[", "b.c, ", 5000, "]'\n");
  ParseResult module = parse_module(text, cut);
  ASSERT_TRUE(module.ok) << module.error.message;
  std::vector<StringPart> parts = string_parts(module.tree, module.tree[module.tree[module.tree.root()].a].b);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_TRUE(parse_string_part(text, parts[0]).ok);
  ParseResult a = parse_string_part(text, parts[0], cut);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error.message, "file too large");
}

// Past its word budget a tree stores nothing more: it hands out 0, counts
// no node and says it is full, while what it holds stays intact.
TEST(PyTree, FullTreeStoresNothingMore) {
  Tree tree({}, 1000);  // chunks of 256 words: three fit, a fourth would end at 1024
  std::vector<NodeId> made;
  auto node = [](uint32_t start) { return Node{NodeKind::kBinOp, 0, 0, start, start + 1, 0, 1, 2, 0}; };
  for (uint32_t i = 0; !tree.full(); ++i) {
    NodeId id = tree.add(node(i));
    if (id == 0) break;
    ASSERT_LT(id, 768u);
    made.push_back(id);
  }
  EXPECT_TRUE(tree.full());
  EXPECT_GT(made.size(), 100u);
  EXPECT_EQ(tree.size(), made.size() + 1);
  EXPECT_EQ(tree.add(Node{NodeKind::kFor, 0, 0, 7, 8, 0, 1, 2, 3}, 4, 0, 0), 0u);
  EXPECT_EQ(tree.size(), made.size() + 1);
  for (uint32_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(tree[made[i]].kind, NodeKind::kBinOp);
    EXPECT_EQ(tree[made[i]].start, i);
  }
  EXPECT_EQ(tree[0].kind, NodeKind::kInvalid);
  EXPECT_EQ(tree[0].a, 0u);
}

// Spans match CPython's positions (converted to byte offsets).
TEST(PyParser, SpansFollowCPython) {
  std::string text =
      "@dec\n"                       // 0
      "async def f(x): return (x)\n"  // 5
      "import a . b as c\n"           // 32
      "y = (a).b\n";                  // 50
  ParseResult r = parse_module(text);
  ASSERT_TRUE(r.ok) << r.error.message;
  const Tree& t = r.tree;
  NodeId def = t[t.root()].a;
  EXPECT_EQ(t[def].kind, NodeKind::kFunctionDef);
  EXPECT_TRUE(t[def].flags & kFlagAsync);
  EXPECT_EQ(t[def].start, 5u);   // `async`, not the decorator
  EXPECT_EQ(t[def].end, 31u);    // the closing parenthesis of `(x)`
  EXPECT_EQ(t.name(t[def].b), "f");
  EXPECT_EQ(t[t[def].b].start, 15u);
  EXPECT_EQ(t.raw(t[def].a), "dec");
  NodeId ret = t.f(def);
  EXPECT_EQ(t[ret].kind, NodeKind::kReturn);
  EXPECT_EQ(t.raw(t[ret].a), "x");  // parentheses belong to the statement only
  NodeId imp = t[def].next;
  NodeId alias = t[imp].a;
  EXPECT_EQ(t.raw(alias), "a . b as c");
  EXPECT_EQ(dotted_name(t, t[alias].a), "a.b");
  EXPECT_EQ(t.name(t[alias].b), "c");
  NodeId assign = t[imp].next;
  NodeId attr = t[assign].b;
  EXPECT_EQ(t[attr].kind, NodeKind::kAttribute);
  EXPECT_EQ(t.raw(attr), "(a).b");
  EXPECT_EQ(t.name(attr), "b");
  EXPECT_EQ(t.attr_start(attr), 58u);
}

TEST(PyParser, StringValuesJoinPartsAndDecodeEscapes) {
  struct Case {
    const char* text;
    std::string value;
  } cases[] = {
      {"'a' \"b\" '''c''' \"\"\"d\"\"\"", "abcd"},
      {"('a'\n # comment\n 'b')", "ab"},
      {"'\\x41\\101\\u00e9\\U0001F600\\N{BULLET}\\n\\t\\\\\\''", "AA\xc3\xa9\xf0\x9f\x98\x80\xe2\x80\xa2\n\t\\'"},
      {"'\\d\\\n'", "\\d"},
      {"r'\\n\\'' R\"\\x\"", "\\n\\'\\x"},
      {"b'\\x00\\xff' B'\\N{x}'", std::string("\0\xff\\N{x}", 7)},
      {"'''a\r\nb\rc'''", "a\nb\nc"},
      {"u'x' 'y'", "xy"},
  };
  for (const Case& c : cases) {
    std::string text = std::string("v = ") + c.text + "\n";
    ParseResult r = parse_module(text);
    ASSERT_TRUE(r.ok) << c.text << ": " << r.error.message;
    NodeId value = r.tree[r.tree[r.tree.root()].a].b;
    std::string out;
    ASSERT_TRUE(string_value(r.tree, value, &out)) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
  // Only plain literals have a value.
  ParseResult r = parse_module("v = f'{x}' 'y'\n");
  ASSERT_TRUE(r.ok);
  std::string out = "stale";
  EXPECT_FALSE(string_value(r.tree, r.tree[r.tree[r.tree.root()].a].b, &out));
  EXPECT_EQ(out, "");
}

TEST(PyParser, StringPartsParseAsAnnotationsInFileOffsets) {
  std::string text = "def f(a: 'Optional[Foo]', b: '''\n  Dict[str,\n  int]''', c: 'not valid(') -> f'{x}': pass\n";
  ParseResult r = parse_module(text);
  ASSERT_TRUE(r.ok) << r.error.message;
  const Tree& t = r.tree;
  NodeId def = t[t.root()].a;
  std::vector<NodeId> annotations;
  for (NodeId p = t.d(def); p; p = t[p].next) annotations.push_back(t[p].b);
  ASSERT_EQ(annotations.size(), 3u);

  std::vector<StringPart> parts = string_parts(t, annotations[0]);
  ASSERT_EQ(parts.size(), 1u);
  ParseResult a = parse_string_part(text, parts[0]);
  ASSERT_TRUE(a.ok) << a.error.message;
  struct Names {
    const Tree& tree;
    std::vector<std::pair<std::string, uint32_t>> seen;
    bool enter(NodeId id, const Node& n, NodeId) {
      if (n.kind == NodeKind::kName) seen.emplace_back(std::string(tree.name(id)), n.start);
      return true;
    }
    void leave(NodeId, const Node&, NodeId) {}
  } names{a.tree, {}};
  walk(a.tree, a.tree.root(), names);
  ASSERT_EQ(names.seen.size(), 2u);
  EXPECT_EQ(names.seen[0].first, "Optional");
  EXPECT_EQ(names.seen[0].second, text.find("Optional"));
  EXPECT_EQ(names.seen[1].second, text.find("Foo"));

  // A triple-quoted annotation reads as if in parentheses.
  parts = string_parts(t, annotations[1]);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_TRUE(parts[0].triple);
  a = parse_string_part(text, parts[0]);
  ASSERT_TRUE(a.ok) << a.error.message;
  EXPECT_EQ(a.tree[a.tree.root()].kind, NodeKind::kSubscript);
  EXPECT_EQ(a.tree[a.tree.root()].start, text.find("Dict"));

  parts = string_parts(t, annotations[2]);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_FALSE(parse_string_part(text, parts[0]).ok);

  // An f-string's part spans its prefix and quotes; its content starts after them.
  parts = string_parts(t, t.e(def));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].prefix, kPrefixFormat);
  EXPECT_EQ(text.substr(parts[0].content_start, parts[0].content_end - parts[0].content_start), "{x}");
}

// The traversal visits every child in source order, whatever slot holds it.
TEST(PyParser, TraversalIsInSourceOrder) {
  const char* texts[] = {
      "@d\nclass C[T](B, metaclass=M):\n    x: int = 1\n    def f[U](self, a: A = 1, *b, c, **d) -> R:\n"
      "        return {k: v for k, v in e if g}\n",
      "for a in b:\n    c\nelse:\n    d\ntry:\n    e\nexcept F as g:\n    h\nelse:\n    i\nfinally:\n    j\n",
      "x = a if b else c\ny = {1: 2, **z, 3: 4}\nw = f(p, *q, r=s, **t)[u:v:w]\nassert a < b <= c, m\n",
      "match s:\n    case P(1, k=v) | [*r] | {'a': b, **c} if g:\n        pass\n",
      "print(f'{a!r:>{w}} {b}')\n",
  };
  for (const char* text : texts) {
    ParseResult r = parse_module(text);
    ASSERT_TRUE(r.ok) << text << ": " << r.error.message;
    // Each node's children come in source order.
    struct Order {
      const Tree& tree;
      int depth = 0;
      bool enter(NodeId id, const Node&, NodeId) {
        uint32_t previous = 0;
        for_each_child(tree, id, [&](NodeId c) {
          EXPECT_GE(tree[c].start, previous) << kind_name(tree[id].kind);
          previous = tree[c].start;
        });
        ++depth;
        return true;
      }
      void leave(NodeId, const Node&, NodeId) { --depth; }
    } order{r.tree};
    walk(r.tree, r.tree.root(), order);
    EXPECT_EQ(order.depth, 0);
  }
}

}  // namespace
}  // namespace vrn::py
