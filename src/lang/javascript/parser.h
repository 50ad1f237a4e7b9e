// The JavaScript/TypeScript/JSX parser.
//
// API summary
// -----------
//   ParseResult r = js::parse(text, {.typescript = true, .module = true, .jsx = false});
//   if (r.fatal) { /* r.fatal_error: the first error; the tree is incomplete */ }
//   r.ast            the tree (ast.h); r.ast.root() is the kProgram node
//   r.module_record  imports, exports, requested modules, dynamic imports (module_record.h)
//   r.comments       every comment with its byte span, in source order
//   r.errors         recoverable early errors (the tree is complete despite them)
// Scope analysis runs on the tree afterwards (semantic/semantic.h); the walker
// (walker.h) visits it with enter and leave hooks.
//
// Fatal stop versus recoverable error
// -----------------------------------
// Fatal (parsing ends; `fatal` set; the tree is incomplete): text that the
// grammar cannot produce. That includes an unexpected token, an unterminated
// string, comment, template or regular expression, a malformed number or
// escape, TypeScript-only syntax in JavaScript mode (type annotations,
// interfaces, enums, `as`, `!`, generics...), JSX when JSX is off (then '<'
// is only ever an operator), mismatched JSX tags, and nesting deeper than
// kMaxNestingDepth. In a module
// "<!--" and "-->" are operators, not comments, which usually ends in a
// fatal stop.
// Recoverable (listed in `errors`; parsing goes on): early errors that a
// grammatical text can still carry: reserved words of strict mode used as
// names, legacy octal literals and escapes in strict code, `return` outside
// a function (unless allowed), `break`/`continue` without a target, an invalid
// assignment target (`1 = x`, `a + b = c`), `delete` of a plain name in strict
// code, an escaped keyword, duplicate regular-expression flags,
// `import.meta` in a script, import/export declarations in a JavaScript
// script (a TypeScript script may hold them: it compiles them to require),
// and a template escape that has no value outside a tagged template. Redeclarations are found by the
// scope analysis and listed there.
//
// Not supported yet: import phase modifiers (`import defer`, `import source`),
// validation of regular-expression bodies (only the flags are checked), the
// full table of HTML entities in JSX (text is kept raw; attribute strings
// decode numeric entities and &amp; &lt; &gt; &quot; &apos; &nbsp;), and a few
// early errors (duplicate labels, misplaced `super` and `new.target`,
// `arguments` in class fields, duplicate parameters, mixing `??` with `||`).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lang/javascript/ast.h"
#include "lang/javascript/lexer.h"
#include "lang/javascript/module_record.h"

namespace vrn::js {

// Three independent choices.
struct SourceType {
  bool typescript = false;
  bool module = true;  // ES module (strict, top-level await, import/export); else a script
  bool jsx = false;
};

struct ParseOptions {
  bool allow_return_outside_function = false;
  // The 32-bit words the tree may take; a text that needs more fails with
  // "file too large". The default is all that node ids can address.
  uint32_t max_tree_words = UINT32_MAX;
};

// Deeper nesting of statements, expressions, types or patterns ends the
// parse with a fatal stop.
inline constexpr uint32_t kMaxNestingDepth = 1000;

struct ParseResult {
  Ast ast;
  ModuleRecord module_record;
  std::vector<Comment> comments;
  uint32_t hashbang_end = 0;  // a leading "#!" line spans [0, hashbang_end)
  bool fatal = false;
  Diagnostic fatal_error;           // set when fatal
  std::vector<Diagnostic> errors;   // recoverable
};

// `text` must outlive the result: names and spans point into it.
ParseResult parse(std::string_view text, SourceType type, ParseOptions options = {});

}  // namespace vrn::js
