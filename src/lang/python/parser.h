// The Python parser: a whole module, or the content of one string literal
// (a string annotation), into a Tree (ast.h).
//
//   ParseResult r = py::parse_module(text);
//   if (!r.ok) { /* r.error.offset, r.error.message: the first syntax error */ }
//   walk(r.tree, r.tree.root(), visitor);          // walker.h
//
//   // A string annotation: parse one part of a string literal as an
//   // expression whose nodes carry offsets into the file's text.
//   for (const StringPart& part : string_parts(tree, string_node))   // strings.h
//     if (ParseResult a = parse_string_part(text, part); a.ok) { a.tree.root() ... }
//
// A module parses when CPython's `ast.parse` accepts it (the grammar of
// Python 3.14; CPython 3.13 is the test oracle, so `except A, B:` and
// t-strings are accepted as 3.14 does). Checks that CPython makes only when
// it compiles (`return` outside a function, duplicate parameters, `nonlocal`
// at module level...) are not made. Nesting deeper than kMaxNestingDepth or the limits of token.h is
// a syntax error, never a crash, and so is a text whose tree would outgrow
// 32-bit node ids or whose offsets would ("file too large"). The text must be UTF-8 (a BOM is skipped;
// the coding line is not read): it must outlive the result, since names
// point into it.
#pragma once

#include <cstdint>
#include <string_view>

#include "lang/python/ast.h"
#include "lang/python/strings.h"
#include "lang/python/token.h"  // the indentation and bracket limits

namespace vrn::py {

// Nested expressions, patterns and statements (each bracket, operator
// operand or block counts): past it the parse fails.
inline constexpr uint32_t kMaxNestingDepth = 1000;

struct SyntaxError {
  uint32_t offset = 0;            // byte offset into the text
  std::string_view message;       // static text
};

struct ParseResult {
  Tree tree;
  bool ok = false;
  SyntaxError error;  // set when !ok
};

struct ParseOptions {
  // The most 32-bit words the tree may take; past it the parse fails as
  // "file too large". The default is all that node ids can address.
  uint32_t max_tree_words = UINT32_MAX;
};

ParseResult parse_module(std::string_view text, ParseOptions options = {});

// Parses the content of `part` (between its quotes, in the file's offsets)
// as one expression; a triple-quoted part is read as if in parentheses, so
// it may span lines. Escapes are not decoded: the text is read as written.
ParseResult parse_string_part(std::string_view text, const StringPart& part, ParseOptions options = {});

}  // namespace vrn::py
