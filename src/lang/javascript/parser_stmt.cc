// Statements, declarations, functions, classes and modules.
#include "lang/javascript/parser_impl.h"

namespace vrn::js {

namespace {

// Returns true only for the node kinds that parse_export_declaration accepts after a bare
// `export`; any other statement kind there fails with "export of a statement".
bool is_declaration_kind(NodeKind k) {
  switch (k) {
    case NodeKind::kVariableDeclaration:
    case NodeKind::kFunctionDeclaration:
    case NodeKind::kClassDeclaration:
    case NodeKind::kTSTypeAliasDeclaration:
    case NodeKind::kTSInterfaceDeclaration:
    case NodeKind::kTSEnumDeclaration:
    case NodeKind::kTSModuleDeclaration:
    case NodeKind::kTSImportEqualsDeclaration:
      return true;
    default:
      return false;
  }
}

// Tokens after `async`, `get`, `set` or a modifier that make it a plain name.
bool ends_member_name(Tok k) {
  // For example, in `get() {}` the token after `get` is `(`, so `get` is the method's name and not
  // a getter keyword; in `static = 1` the `=` makes `static` a field name.
  switch (k) {
    case Tok::kLParen:
    case Tok::kEq:
    case Tok::kSemicolon:
    case Tok::kRBrace:
    case Tok::kColon:
    case Tok::kQuestion:
    case Tok::kBang:
    case Tok::kLt:
    case Tok::kComma:
    case Tok::kEof:
      return true;
    default:
      return false;
  }
}

// Tokens that can begin a class member key after a modifier. `*` covers generator methods, and `{`
// is listed so that `static {` reaches the static-block check in parse_class_member; after any
// other modifier, `{` ends the modifier loop.
bool starts_member_key(Tok k) {
  return is_word(k) || k == Tok::kString || k == Tok::kNumber || k == Tok::kBigInt || k == Tok::kLBracket ||
         k == Tok::kPrivateName || k == Tok::kStar || k == Tok::kLBrace;
}

}  // namespace

// Parses items until `end`, and stops early on EOF (reported through unexpected()), on failure, or
// when an item comes back as 0. With directives set, each leading statement that is a bare string
// literal is retagged as a directive, and the first statement that is not one ends the prologue
// for good. strict_ set here lasts until a caller such as parse_function_rest restores it.
void Parser::parse_statement_list(ListBuilder* list, Tok end, bool directives) {
  bool prologue = directives;
  while (!at(end) && !failed()) {
    if (at(Tok::kEof)) {
      unexpected();
      break;
    }
    NodeId s = parse_statement_list_item();
    if (!s) break;
    if (prologue) {
      Node& n = nd(s);
      // The string must begin at the statement's own start, so a literal preceded by other tokens
      // does not count as a directive.
      if (n.kind == NodeKind::kExpressionStatement && nd(n.a).kind == NodeKind::kStringLiteral &&
          nd(n.a).start == n.start) {
        n.kind = NodeKind::kDirective;
        const Node& str = nd(n.a);
        // The quotes are stripped by skipping one character at each end: `"use strict"` spans 12
        // characters, so the substring starts at start+1 and has length 10. Raw source text is
        // compared, so a spelling with escapes does not match.
        if (src_.substr(str.start + 1, str.end - str.start - 2) == "use strict") strict_ = true;
      } else {
        prologue = false;
      }
    }
    list->add(ast_, s);
  }
}

// Declarations are recognised inside parse_statement, so a list item needs no separate path.
NodeId Parser::parse_statement_list_item() { return parse_statement(); }

// The block's span runs from the `{` to the end of the consumed `}`, which is what prev_end_ holds
// after expect().
NodeId Parser::parse_block() {
  uint32_t start = tok().start;
  expect(Tok::kLBrace);
  ListBuilder body;
  parse_statement_list(&body, Tok::kRBrace, false);
  expect(Tok::kRBrace);
  return mk(NodeKind::kBlockStatement, start, prev_end_, body.head);
}

// Dispatches on the current token. The cases that `break` instead of returning (let, using, await,
// async, import and the TypeScript contextual words) fall through to parse_labeled_or_expression,
// where the word is treated as an identifier or as the start of an expression. Returns 0 at once
// once parsing has failed.
NodeId Parser::parse_statement() {
  DepthGuard guard(this);
  if (failed()) return 0;
  uint32_t start = tok().start;
  switch (t()) {
    case Tok::kLBrace:
      return parse_block();
    case Tok::kSemicolon:
      next();
      return mk(NodeKind::kEmptyStatement, start, prev_end_);
    case Tok::kVar: {
      next();
      NodeId d = parse_variable_declaration(start, VarKind::kVar, false, 0);
      semicolon();
      // The declaration's end is reset after semicolon() so that its span includes a consumed `;`.
      nd(d).end = prev_end_;
      return d;
    }
    case Tok::kLet: {
      // `let` starts a declaration when followed by `[`, `{`, or a word other than `in` or
      // `instanceof`. A keyword that is not a plain identifier and sits on a new line is excluded,
      // except `let` itself. So `let x` declares, `let in o` is an expression, and `let` followed
      // by `if` on the next line is an expression statement.
      Token nx = peek();
      if (nx.kind == Tok::kLBracket || nx.kind == Tok::kLBrace ||
          (is_word(nx.kind) && nx.kind != Tok::kIn && nx.kind != Tok::kInstanceof &&
           !(nx.nl_before && !is_plain_identifier(nx.kind) && nx.kind != Tok::kLet))) {
        next();
        NodeId d = parse_variable_declaration(start, VarKind::kLet, false, 0);
        semicolon();
        nd(d).end = prev_end_;
        return d;
      }
      break;
    }
    case Tok::kConst: {
      // In TypeScript, `const enum` is routed to parse_enum with kFlagConst. Only `const` is
      // consumed here, so parse_enum still sees the `enum` token.
      if (type_.typescript && peek().kind == Tok::kEnum) {
        next();
        return parse_enum(start, kFlagConst);
      }
      next();
      NodeId d = parse_variable_declaration(start, VarKind::kConst, false, 0);
      semicolon();
      nd(d).end = prev_end_;
      return d;
    }
    case Tok::kUsing: {
      // `using` declares only when a word other than `in`, `instanceof` or `of` follows on the
      // same line. So `using of` and `using` followed by a name on the next line parse as
      // expressions.
      Token nx = peek();
      if (!nx.nl_before && is_word(nx.kind) && nx.kind != Tok::kIn && nx.kind != Tok::kInstanceof &&
          nx.kind != Tok::kOf) {
        next();
        NodeId d = parse_variable_declaration(start, VarKind::kUsing, false, 0);
        semicolon();
        nd(d).end = prev_end_;
        return d;
      }
      break;
    }
    case Tok::kAwait: {
      Token second;
      // peek2 looks two tokens ahead. `await using x` needs both `using` and the name on the same
      // line as `await`, and both keywords are consumed before the declarators.
      Token nx = peek2(&second);
      if (nx.kind == Tok::kUsing && !nx.nl_before && !second.nl_before && is_word(second.kind) &&
          second.kind != Tok::kIn && second.kind != Tok::kInstanceof) {
        next();
        next();
        NodeId d = parse_variable_declaration(start, VarKind::kAwaitUsing, false, 0);
        semicolon();
        nd(d).end = prev_end_;
        return d;
      }
      break;
    }
    case Tok::kFunction:
      // A statement-level function must have a name, since name_optional is false.
      return parse_function(start, NodeKind::kFunctionDeclaration, 0, false);
    case Tok::kAsync: {
      Token nx = peek();
      // `async function` counts only with no line break between the words; otherwise `async` is
      // parsed as an identifier expression.
      if (nx.kind == Tok::kFunction && !nx.nl_before) {
        next();
        return parse_function(start, NodeKind::kFunctionDeclaration, kFlagAsync, false);
      }
      break;
    }
    case Tok::kClass:
      return parse_class(start, NodeKind::kClassDeclaration, 0, 0, false);
    case Tok::kAt: {
      // Decorators may precede `export`, `class`, or in TypeScript `abstract class`; anything else
      // is an error. parse_export_declaration takes the export's start from the first decorator.
      NodeId decorators = parse_decorators();
      if (at(Tok::kExport)) return parse_export_declaration(decorators);
      uint16_t flags = 0;
      if (at(Tok::kAbstract) && type_.typescript) {
        next();
        flags = kFlagAbstract;
      }
      if (!at(Tok::kClass)) {
        unexpected();
        return 0;
      }
      return parse_class(start, NodeKind::kClassDeclaration, decorators, flags, false);
    }
    case Tok::kIf:
      return parse_if();
    case Tok::kFor:
      return parse_for();
    case Tok::kWhile: {
      next();
      expect(Tok::kLParen);
      NodeId test = parse_expression();
      expect(Tok::kRParen);
      NodeId body = parse_statement();
      return mk(NodeKind::kWhileStatement, start, prev_end_, test, body);
    }
    case Tok::kDo: {
      next();
      NodeId body = parse_statement();
      expect(Tok::kWhile);
      expect(Tok::kLParen);
      NodeId test = parse_expression();
      expect(Tok::kRParen);
      eat(Tok::kSemicolon);  // always optional after do-while
      return mk(NodeKind::kDoWhileStatement, start, prev_end_, body, test);
    }
    case Tok::kReturn: {
      next();
      // The check is reported through error() and the argument is still parsed, unless
      // allow_return_outside_function is set.
      if (!in_function_ && !options_.allow_return_outside_function) error(start, prev_end_, "return outside a function");
      // The argument stays 0 whenever can_insert_semicolon() reports that a semicolon may end the
      // statement here.
      NodeId arg = can_insert_semicolon() ? 0 : parse_expression();
      semicolon();
      return mk(NodeKind::kReturnStatement, start, prev_end_, arg);
    }
    case Tok::kBreak:
    case Tok::kContinue: {
      NodeKind kind = at(Tok::kBreak) ? NodeKind::kBreakStatement : NodeKind::kContinueStatement;
      next();
      NodeId label = 0;
      // A label is taken only from a non-reserved word on the same line, so a name after a line
      // break starts the next statement.
      if (!tok().nl_before && is_word(t()) && !is_reserved_word(t())) label = ident(NodeKind::kLabelIdentifier);
      semicolon();
      return mk(kind, start, prev_end_, label);
    }
    case Tok::kThrow: {
      next();
      // Unlike `return`, a line break right after `throw` is fatal: fail() is called and no node
      // is built.
      if (tok().nl_before) {
        fail(tok().start, tok().end, "line break after throw");
        return 0;
      }
      NodeId arg = parse_expression();
      semicolon();
      return mk(NodeKind::kThrowStatement, start, prev_end_, arg);
    }
    case Tok::kTry:
      return parse_try();
    case Tok::kSwitch:
      return parse_switch();
    case Tok::kWith: {
      // Strict mode only records an error here; the statement is still parsed and built.
      if (strict_) error(start, tok().end, "with in strict mode");
      next();
      expect(Tok::kLParen);
      NodeId obj = parse_expression();
      expect(Tok::kRParen);
      NodeId body = parse_statement();
      return mk(NodeKind::kWithStatement, start, prev_end_, obj, body);
    }
    case Tok::kDebugger:
      next();
      semicolon();
      return mk(NodeKind::kDebuggerStatement, start, prev_end_);
    case Tok::kImport: {
      Token nx = peek();
      // `import(` and `import.` begin expressions, so they go to the expression path and not to
      // parse_import_declaration.
      if (nx.kind == Tok::kLParen || nx.kind == Tok::kDot) break;
      return parse_import_declaration();
    }
    case Tok::kExport:
      return parse_export_declaration(0);
    case Tok::kInterface:
    case Tok::kType:
    case Tok::kEnum:
    case Tok::kDeclare:
    case Tok::kNamespace:
    case Tok::kModule:
    case Tok::kAbstract:
    case Tok::kGlobal: {
      // `enum` in a JavaScript file is fatal. The other words can be plain identifiers in
      // JavaScript, so when try_parse_ts_declaration returns 0 they fall through to the expression
      // path.
      if (at(Tok::kEnum) && !type_.typescript) {
        fail(tok().start, tok().end, "TypeScript syntax in a JavaScript file");
        return 0;
      }
      if (NodeId d = try_parse_ts_declaration(start, 0)) return d;
      break;
    }
    default:
      break;
  }
  return parse_labeled_or_expression();
}

// Rejects reserved words that cannot begin an expression; the listed keywords such as `this`,
// `new` and `typeof` can. A statement is a label only when the whole expression is one identifier
// token followed by `:`.
NodeId Parser::parse_labeled_or_expression() {
  uint32_t start = tok().start;
  if (is_reserved_word(t()) && !at(Tok::kThis) && !at(Tok::kNull) && !at(Tok::kTrue) && !at(Tok::kFalse) &&
      !at(Tok::kFunction) && !at(Tok::kClass) && !at(Tok::kNew) && !at(Tok::kSuper) && !at(Tok::kImport) &&
      !at(Tok::kTypeof) && !at(Tok::kVoid) && !at(Tok::kDelete)) {
    unexpected();
    return 0;
  }
  Token first = tok();
  NodeId expr = parse_expression();
  // prev_end_ == first.end proves the expression consumed just that one token, so a parenthesised
  // `(a):` is never taken as a label.
  if (at(Tok::kColon) && nd(expr).kind == NodeKind::kIdentifierReference && prev_end_ == first.end) {
    // `name:` can only be a label here.
    Node& label = nd(expr);
    label.kind = NodeKind::kLabelIdentifier;
    next();  // ':'
    NodeId body;
    if (at(Tok::kFunction)) body = parse_function(tok().start, NodeKind::kFunctionDeclaration, 0, false);
    else body = parse_statement();
    return mk(NodeKind::kLabeledStatement, start, prev_end_, expr, body);
  }
  semicolon();
  return mk(NodeKind::kExpressionStatement, start, prev_end_, expr);
}

// The caller has already consumed the keyword and passes its start. Declarators are separated by
// commas. A type annotation goes into field a of a plain identifier and into field b of a pattern.
// The node's op holds the VarKind, and its end excludes the `;`, which callers extend to
// afterwards.
NodeId Parser::parse_variable_declaration(uint32_t start, VarKind kind, bool in_for, uint16_t flags) {
  ListBuilder list;
  do {
    uint32_t dstart = tok().start;
    NodeId target = parse_binding_target();
    uint16_t dflags = 0;
    // The definite-assignment `!` must sit on the same line as the name; `let x` with `!y` on the
    // next line leaves `!y` as a separate statement.
    if (at(Tok::kBang) && !tok().nl_before) {
      ts_only(tok().start, tok().end);
      next();
      dflags |= kFlagDefinite;
    }
    if (at(Tok::kColon)) {
      ts_only(tok().start, tok().end);
      NodeId type = parse_type_annotation();
      Node& tn = nd(target);
      if (tn.kind == NodeKind::kBindingIdentifier) tn.a = type;
      else tn.b = type;
    }
    NodeId init = 0;
    if (eat(Tok::kEq)) {
      bool saved = allow_in_;
      // Inside a for header `in` is turned off, so the initializer stops before an `in` that
      // parse_for must see.
      allow_in_ = !in_for;
      init = parse_assignment();
      allow_in_ = saved;
    }
    NodeId d = mk(NodeKind::kVariableDeclarator, dstart, prev_end_, target, init);
    nd(d).flags = dflags;
    list.add(ast_, d);
  } while (eat(Tok::kComma) && !failed());
  NodeId decl = mk(NodeKind::kVariableDeclaration, start, prev_end_, list.head);
  nd(decl).op = static_cast<uint8_t>(kind);
  nd(decl).flags = flags;
  return decl;
}

NodeId Parser::parse_if() {
  NodeId first = 0;
  NodeId prev = 0;
  for (;;) {
    uint32_t start = tok().start;
    next();  // 'if'
    expect(Tok::kLParen);
    NodeId test = parse_expression();
    expect(Tok::kRParen);
    NodeId cons = parse_statement();
    NodeId id = mk(NodeKind::kIfStatement, start, prev_end_, test, cons);
    if (prev) nd(prev).c = id;
    else first = id;
    if (eat(Tok::kElse)) {
      // else-if chains are built iteratively: their length is no nesting.
      if (at(Tok::kIf)) {
        prev = id;
        continue;
      }
      nd(id).c = parse_statement();
    }
    break;
  }
  // The earlier links were created before the final alternate was parsed, so each IfStatement
  // reached through field c gets its end moved to the end of the whole chain.
  for (NodeId id = first; id; id = nd(id).c) {
    nd(id).end = prev_end_;
    if (!nd(id).c || nd(nd(id).c).kind != NodeKind::kIfStatement) break;
  }
  return first;
}

// Parses `for`, `for await`, for-in and for-of. The header's first part is empty, a var/const
// declaration, a let/using/await-using declaration chosen by lookahead, or an expression parsed
// with `in` disabled. A following `of` or `in` selects the iteration form; otherwise the
// three-part loop is expected.
NodeId Parser::parse_for() {
  uint32_t start = tok().start;
  next();  // 'for'
  uint16_t flags = 0;
  if (at(Tok::kAwait)) {
    flags = kFlagAwait;
    next();
  }
  expect(Tok::kLParen);
  NodeId init = 0;
  bool decl = false;
  uint32_t istart = tok().start;
  if (at(Tok::kSemicolon)) {
  } else if (at(Tok::kVar) || at(Tok::kConst)) {
    VarKind kind = at(Tok::kVar) ? VarKind::kVar : VarKind::kConst;
    next();
    init = parse_variable_declaration(istart, kind, true, 0);
    decl = true;
  } else if (at(Tok::kLet) || at(Tok::kUsing) || at(Tok::kAwait)) {
    Token second;
    Token nx = peek2(&second);
    bool is_decl = false;
    VarKind kind = VarKind::kLet;
    if (at(Tok::kLet)) {
      // `let` declares here when followed by `[`, `{`, or a word other than `in` or `of`; in `for
      // (let in o)` it is an ordinary identifier.
      is_decl = nx.kind == Tok::kLBracket || nx.kind == Tok::kLBrace || (is_word(nx.kind) && nx.kind != Tok::kIn && nx.kind != Tok::kOf);
    } else if (at(Tok::kUsing)) {
      kind = VarKind::kUsing;
      // `using of` declares a binding named `of` only when `=` or `;` comes next, as in `for
      // (using of = r; ;)`, while `for (using of xs)` iterates with `using` as the target.
      is_decl = is_word(nx.kind) && nx.kind != Tok::kIn && !(nx.kind == Tok::kOf && second.kind != Tok::kEq && second.kind != Tok::kSemicolon);
    } else {
      kind = VarKind::kAwaitUsing;
      is_decl = nx.kind == Tok::kUsing && is_word(second.kind) && second.kind != Tok::kIn && second.kind != Tok::kOf;
    }
    if (is_decl) {
      next();
      if (kind == VarKind::kAwaitUsing) next();
      init = parse_variable_declaration(istart, kind, true, 0);
      decl = true;
    }
  }
  // With allow_in_ false, `for (x in o)` stops the expression before `in`, leaving it for the
  // check below.
  if (!init && !at(Tok::kSemicolon)) {
    bool saved = allow_in_;
    allow_in_ = false;
    init = parse_expression();
    allow_in_ = saved;
  }
  if (at(Tok::kOf) || at(Tok::kIn)) {
    bool of = at(Tok::kOf);
    // A non-declaration head such as the array literal in `for ([a, b] of pairs)` is passed
    // through to_assignment_target before the loop node is built.
    if (!decl) init = to_assignment_target(init, false);
    next();
    // The right side of for-of takes a single assignment expression, while for-in accepts a comma
    // expression.
    NodeId right = of ? parse_assignment() : parse_expression();
    expect(Tok::kRParen);
    NodeId body = parse_statement();
    NodeId id = mk(of ? NodeKind::kForOfStatement : NodeKind::kForInStatement, start, prev_end_, init, right, body);
    nd(id).flags = flags;
    return id;
  }
  expect(Tok::kSemicolon);
  NodeId test = at(Tok::kSemicolon) ? 0 : parse_expression();
  expect(Tok::kSemicolon);
  NodeId update = at(Tok::kRParen) ? 0 : parse_expression();
  expect(Tok::kRParen);
  NodeId body = parse_statement();
  return mk(NodeKind::kForStatement, start, prev_end_, init, test, update, body);
}

// Each case body runs until the next `case`, `default` or `}`. A test of 0 marks the `default`
// clause, and each SwitchCase spans from its keyword to the end of its last statement.
NodeId Parser::parse_switch() {
  uint32_t start = tok().start;
  next();
  expect(Tok::kLParen);
  NodeId disc = parse_expression();
  expect(Tok::kRParen);
  expect(Tok::kLBrace);
  ListBuilder cases;
  while (!at(Tok::kRBrace) && !failed()) {
    uint32_t cstart = tok().start;
    NodeId test = 0;
    if (eat(Tok::kCase)) {
      test = parse_expression();
    } else if (!eat(Tok::kDefault)) {
      unexpected();
      break;
    }
    expect(Tok::kColon);
    ListBuilder body;
    while (!at(Tok::kCase) && !at(Tok::kDefault) && !at(Tok::kRBrace) && !failed()) {
      if (at(Tok::kEof)) {
        unexpected();
        break;
      }
      body.add(ast_, parse_statement_list_item());
    }
    cases.add(ast_, mk(NodeKind::kSwitchCase, cstart, prev_end_, test, body.head));
  }
  expect(Tok::kRBrace);
  return mk(NodeKind::kSwitchStatement, start, prev_end_, disc, cases.head);
}

// The catch binding is optional (`catch {`), and its TypeScript annotation is stored in field a or
// b just as in variable declarations. A try without catch or finally is reported through
// unexpected(), but the node is still returned.
NodeId Parser::parse_try() {
  uint32_t start = tok().start;
  next();
  NodeId block = parse_block();
  NodeId handler = 0;
  NodeId finalizer = 0;
  if (at(Tok::kCatch)) {
    uint32_t cstart = tok().start;
    next();
    NodeId param = 0;
    if (eat(Tok::kLParen)) {
      param = parse_binding_target();
      if (at(Tok::kColon)) {
        ts_only(tok().start, tok().end);
        NodeId type = parse_type_annotation();
        Node& pn = nd(param);
        if (pn.kind == NodeKind::kBindingIdentifier) pn.a = type;
        else pn.b = type;
      }
      expect(Tok::kRParen);
    }
    NodeId body = parse_block();
    handler = mk(NodeKind::kCatchClause, cstart, prev_end_, param, body);
  }
  if (eat(Tok::kFinally)) finalizer = parse_block();
  if (!handler && !finalizer) unexpected();
  return mk(NodeKind::kTryStatement, start, prev_end_, block, handler, finalizer);
}

// ---- functions ----

NodeId Parser::parse_function(uint32_t start, NodeKind kind, uint16_t flags, bool name_optional) {
  // The caller passes `start`, which may precede `function` (for example at `async`). A missing
  // name is an error only for declarations whose name is not optional, as it is under `export
  // default`. The node is created with a zero-length span and completed by parse_function_rest.
  expect(Tok::kFunction);
  if (eat(Tok::kStar)) flags |= kFlagGenerator;
  NodeId id = 0;
  if (is_word(t()) && !at(Tok::kLParen)) {
    if (is_reserved_word(t())) {
      unexpected();
      return 0;
    }
    id = ident(NodeKind::kBindingIdentifier);
  } else if (!name_optional && kind == NodeKind::kFunctionDeclaration) {
    unexpected();
    return 0;
  }
  NodeId fn = mk(kind, start, start, id);
  nd(fn).flags = flags;
  parse_function_rest(fn, kind == NodeKind::kFunctionDeclaration);
  return fn;
}

// Switches the context flags to those of the function from its node flags, parses the optional
// type parameters, the parameters, the return type and the body, then restores every saved flag.
// Restoring strict_ keeps a `use strict` directive inside the body from leaking out. In TypeScript
// the body may be omitted in favour of a semicolon when allow_no_body is set or inside an ambient
// context. Results go in fields b (type parameters), c (parameters), d (return type) and e (body).
void Parser::parse_function_rest(NodeId fn, bool allow_no_body) {
  bool saved_fn = in_function_, saved_async = in_async_, saved_gen = in_generator_, saved_strict = strict_,
       saved_in = allow_in_, saved_type = in_type_;
  uint16_t flags = nd(fn).flags;
  in_function_ = true;
  in_async_ = (flags & kFlagAsync) != 0;
  in_generator_ = (flags & kFlagGenerator) != 0;
  allow_in_ = true;
  in_type_ = false;
  NodeId type_params = 0;
  if (at(Tok::kLt)) {
    ts_only(tok().start, tok().end);
    type_params = parse_type_parameters();
  }
  ListBuilder params;
  parse_formal_parameters(&params);
  NodeId ret = 0;
  if (at(Tok::kColon)) {
    ts_only(tok().start, tok().end);
    ret = parse_return_type();
  }
  NodeId body = 0;
  if (at(Tok::kLBrace)) {
    body = parse_function_body();
  } else if (type_.typescript && (allow_no_body || in_ambient_)) {
    semicolon();
  } else {
    unexpected();
  }
  Node& n = nd(fn);
  n.b = type_params;
  n.c = params.head;
  // The node came with d and e of 0.
  if (ret) ast_.set_d(fn, ret);
  if (body) ast_.set_e(fn, body);
  n.end = prev_end_;
  in_function_ = saved_fn;
  in_async_ = saved_async;
  in_generator_ = saved_gen;
  strict_ = saved_strict;
  allow_in_ = saved_in;
  in_type_ = saved_type;
}

// directives is true here, so the function's prologue is scanned for directives, unlike in plain
// blocks.
NodeId Parser::parse_function_body() {
  uint32_t start = tok().start;
  expect(Tok::kLBrace);
  ListBuilder body;
  parse_statement_list(&body, Tok::kRBrace, true);
  expect(Tok::kRBrace);
  return mk(NodeKind::kFunctionBody, start, prev_end_, body.head);
}

// The loop checks for `)` again after each comma, so a trailing comma as in `(a, b,)` is accepted.
void Parser::parse_formal_parameters(ListBuilder* list) {
  expect(Tok::kLParen);
  while (!at(Tok::kRParen) && !failed()) {
    list->add(ast_, parse_formal_parameter());
    if (!eat(Tok::kComma)) break;
  }
  expect(Tok::kRParen);
}

// In TypeScript, the words public, private, protected, readonly and override count as parameter
// modifiers only when followed on the same line by a word, `{` or `[`. In `(readonly: T)` the `:`
// ends the loop and `readonly` becomes the parameter name. A `this` followed by `:`, `)` or `,`
// becomes a TSThisParameter.
NodeId Parser::parse_formal_parameter() {
  uint32_t start = tok().start;
  NodeId decorators = at(Tok::kAt) ? parse_decorators() : 0;
  uint8_t op = 0;
  uint16_t flags = 0;
  if (type_.typescript) {
    for (;;) {
      Tok k = t();
      if (k != Tok::kPublic && k != Tok::kPrivate && k != Tok::kProtected && k != Tok::kReadonly &&
          k != Tok::kOverride)
        break;
      Token nx = peek();
      if (!(is_word(nx.kind) || nx.kind == Tok::kLBrace || nx.kind == Tok::kLBracket) || nx.nl_before) break;
      // Accessibility is stored in the high four bits of op, the same encoding method definitions
      // use; readonly and override go into flags.
      if (k == Tok::kPublic) op = static_cast<uint8_t>(Accessibility::kPublic) << 4;
      else if (k == Tok::kPrivate) op = static_cast<uint8_t>(Accessibility::kPrivate) << 4;
      else if (k == Tok::kProtected) op = static_cast<uint8_t>(Accessibility::kProtected) << 4;
      else if (k == Tok::kReadonly) flags |= kFlagReadonly;
      else flags |= kFlagOverride;
      next();
    }
    if (at(Tok::kThis)) {
      Token nx = peek();
      if (nx.kind == Tok::kColon || nx.kind == Tok::kRParen || nx.kind == Tok::kComma) {
        next();
        NodeId type = at(Tok::kColon) ? parse_type_annotation() : 0;
        return mk(NodeKind::kTSThisParameter, start, prev_end_, type);
      }
    }
  }
  NodeId pattern;
  // A rest parameter may carry a TypeScript `?` and a type, but a default value after it is fatal.
  if (at(Tok::kEllipsis)) {
    uint32_t rstart = tok().start;
    next();
    NodeId target = parse_binding_target();
    if (at(Tok::kQuestion)) {
      ts_only(tok().start, tok().end);
      next();
    }
    NodeId type = 0;
    if (at(Tok::kColon)) {
      ts_only(tok().start, tok().end);
      type = parse_type_annotation();
    }
    pattern = mk(NodeKind::kRestElement, rstart, prev_end_, target, type);
    if (at(Tok::kEq)) {
      fail(tok().start, tok().end, "rest parameter with a default");
      return 0;
    }
  } else {
    uint32_t pstart = tok().start;
    NodeId target = parse_binding_target();
    // An optional marker `?` is recorded as kFlagOptional on the binding target itself, not on the
    // FormalParameter.
    if (at(Tok::kQuestion)) {
      ts_only(tok().start, tok().end);
      next();
      nd(target).flags |= kFlagOptional;
    }
    if (at(Tok::kColon)) {
      ts_only(tok().start, tok().end);
      NodeId type = parse_type_annotation();
      Node& tn = nd(target);
      if (tn.kind == NodeKind::kBindingIdentifier) tn.a = type;
      else tn.b = type;
    }
    pattern = target;
    if (eat(Tok::kEq)) {
      bool saved = allow_in_;
      allow_in_ = true;
      NodeId init = parse_assignment();
      allow_in_ = saved;
      pattern = mk(NodeKind::kAssignmentPattern, pstart, prev_end_, target, init);
    }
  }
  // The FormalParameter holds the decorators in field a and the pattern, possibly wrapped in an
  // AssignmentPattern, in field b.
  NodeId param = mk(NodeKind::kFormalParameter, start, prev_end_, decorators, pattern);
  nd(param).op = op;
  nd(param).flags = flags;
  return param;
}

// ---- patterns ----

NodeId Parser::parse_binding_target() {
  // On failure or on a bad token this still returns a zero-width BindingIdentifier and not 0,
  // because callers such as parse_variable_declaration and parse_try index nd(target) without
  // checking. Array patterns turn each empty slot into an Elision, so `[, a]` yields Elision then
  // a.
  DepthGuard guard(this);
  if (failed()) return mk(NodeKind::kBindingIdentifier, tok().start, tok().start);
  uint32_t start = tok().start;
  if (at(Tok::kLBracket)) {
    next();
    ListBuilder elems;
    while (!at(Tok::kRBracket) && !failed()) {
      if (at(Tok::kComma)) {
        elems.add(ast_, mk(NodeKind::kElision, tok().start, tok().start));
        next();
        continue;
      }
      if (at(Tok::kEllipsis)) {
        uint32_t rstart = tok().start;
        next();
        NodeId target = parse_binding_target();
        elems.add(ast_, mk(NodeKind::kRestElement, rstart, prev_end_, target));
      } else {
        elems.add(ast_, parse_binding_element());
      }
      // After each element a comma is required unless the closing `]` follows, which also allows a
      // trailing comma.
      if (!at(Tok::kRBracket)) expect(Tok::kComma);
    }
    expect(Tok::kRBracket);
    return mk(NodeKind::kArrayPattern, start, prev_end_, elems.head);
  }
  if (at(Tok::kLBrace)) {
    next();
    ListBuilder props;
    while (!at(Tok::kRBrace) && !failed()) {
      uint32_t pstart = tok().start;
      if (at(Tok::kEllipsis)) {
        next();
        NodeId target = parse_binding_target();
        props.add(ast_, mk(NodeKind::kRestElement, pstart, prev_end_, target));
      } else {
        uint16_t flags = 0;
        bool word = is_word(t());
        Token key_tok = tok();
        NodeId key = parse_property_key(&flags);
        NodeId value;
        if (eat(Tok::kColon)) {
          value = parse_binding_element();
        } else {
          // A shorthand property must be a non-reserved word, so `{ "a" }`, `{ [k] }` and `{ if }`
          // fail here and need `key: target`.
          if (!word || is_reserved_word(key_tok.kind)) {
            unexpected();
            break;
          }
          flags |= kFlagShorthand;
          // The shorthand binding is built from the saved key token, so key and value are two
          // nodes with the same name.
          value = name_node(NodeKind::kBindingIdentifier, key_tok);
          if (eat(Tok::kEq)) {
            bool saved = allow_in_;
            allow_in_ = true;
            NodeId init = parse_assignment();
            allow_in_ = saved;
            value = mk(NodeKind::kAssignmentPattern, pstart, prev_end_, value, init);
          }
        }
        NodeId prop = mk(NodeKind::kBindingProperty, pstart, prev_end_, key, value);
        nd(prop).flags = flags;
        props.add(ast_, prop);
      }
      if (!at(Tok::kRBrace)) expect(Tok::kComma);
    }
    expect(Tok::kRBrace);
    return mk(NodeKind::kObjectPattern, start, prev_end_, props.head);
  }
  if (!is_word(t()) || is_reserved_word(t())) {
    unexpected();
    return mk(NodeKind::kBindingIdentifier, start, start);
  }
  // Both checks record an error and still build the identifier. The second catches an identifier
  // written with escapes whose cooked text spells a reserved word.
  if (strict_ && is_strict_reserved(t())) error(tok().start, tok().end, "reserved word in strict mode");
  if (tok().escaped && keyword_kind(lx_.cook_identifier(tok().start, tok().end, ast_.text_arena())) != Tok::kIdentifier &&
      is_reserved_word(keyword_kind(lx_.cook_identifier(tok().start, tok().end, ast_.text_arena()))))
    error(tok().start, tok().end, "escaped keyword");
  return ident(NodeKind::kBindingIdentifier);
}

// Wraps a target that has a default in an AssignmentPattern. `in` is re-enabled for the default,
// even inside a for header.
NodeId Parser::parse_binding_element() {
  uint32_t start = tok().start;
  NodeId target = parse_binding_target();
  if (at(Tok::kEq)) {
    next();
    bool saved = allow_in_;
    allow_in_ = true;
    NodeId init = parse_assignment();
    allow_in_ = saved;
    return mk(NodeKind::kAssignmentPattern, start, prev_end_, target, init);
  }
  return target;
}

// A computed key returns the inner expression itself and sets kFlagComputed in *flags, so callers
// learn that a key is computed only from that flag. A legacy octal numeric key is an error in
// strict code. On a bad token this reports it and returns a zero-width IdentifierName.
NodeId Parser::parse_property_key(uint16_t* flags) {
  uint32_t start = tok().start;
  switch (t()) {
    case Tok::kString:
      return string_literal();
    case Tok::kNumber:
    case Tok::kBigInt: {
      NodeKind k = at(Tok::kNumber) ? NodeKind::kNumericLiteral : NodeKind::kBigIntLiteral;
      if (tok().legacy_octal && strict_) error(tok().start, tok().end, "octal literal in strict mode");
      next();
      return mk(k, start, prev_end_);
    }
    case Tok::kLBracket: {
      next();
      bool saved = allow_in_;
      allow_in_ = true;
      NodeId expr = parse_assignment();
      allow_in_ = saved;
      expect(Tok::kRBracket);
      *flags |= kFlagComputed;
      return expr;
    }
    case Tok::kPrivateName:
      return ident(NodeKind::kPrivateIdentifier);
    default:
      if (is_word(t())) return ident(NodeKind::kIdentifierName);
      unexpected();
      return mk(NodeKind::kIdentifierName, start, start);
  }
}

// ---- classes ----

NodeId Parser::parse_decorators() {
  // Returns the head of a linked list of Decorator nodes, or 0 when none are present. The accepted
  // forms are `@(expr)` and a dotted path such as `@a.b.#c`, optionally followed by TypeScript
  // type arguments and a call.
  ListBuilder list;
  while (at(Tok::kAt) && !failed()) {
    uint32_t start = tok().start;
    next();
    NodeId expr;
    if (at(Tok::kLParen)) {
      uint32_t pstart = tok().start;
      next();
      NodeId inner = parse_expression();
      expect(Tok::kRParen);
      expr = mk(NodeKind::kParenthesizedExpression, pstart, prev_end_, inner);
    } else {
      expr = parse_identifier_reference();
      while (at(Tok::kDot) && !failed()) {
        next();
        NodeId prop = at(Tok::kPrivateName) ? ident(NodeKind::kPrivateIdentifier) : ident(NodeKind::kIdentifierName);
        // The member and call nodes start at start + 1, just after the `@`, while the Decorator
        // node itself includes the `@`.
        expr = mk(nd(prop).kind == NodeKind::kPrivateIdentifier ? NodeKind::kPrivateMemberExpression
                                                                 : NodeKind::kStaticMemberExpression,
                  start + 1, prev_end_, expr, prop);
      }
      NodeId targs = 0;
      if (at(Tok::kLt) && type_.typescript) targs = parse_type_arguments();
      if (at(Tok::kLParen)) {
        ListBuilder args;
        parse_arguments(&args);
        expr = mk(NodeKind::kCallExpression, start + 1, prev_end_, expr, targs, args.head);
      }
    }
    list.add(ast_, mk(NodeKind::kDecorator, start, prev_end_, expr));
  }
  return list.head;
}

// Class bodies are strict, so strict_ is set for the whole class and restored afterwards. In
// TypeScript, `implements` is not taken as the class name. Results go in fields a (decorators), b
// (name), c (type parameters), d (one list holding both extends and implements clauses) and e
// (members).
NodeId Parser::parse_class(uint32_t start, NodeKind kind, NodeId decorators, uint16_t flags, bool name_optional) {
  DepthGuard guard(this);
  bool saved_strict = strict_, saved_type = in_type_, saved_class = in_class_;
  strict_ = true;
  in_type_ = false;
  expect(Tok::kClass);
  NodeId id = 0;
  if (is_word(t()) && !at(Tok::kExtends) && !(at(Tok::kImplements) && type_.typescript)) {
    if (is_reserved_word(t())) {
      unexpected();
      return 0;
    }
    id = ident(NodeKind::kBindingIdentifier);
  } else if (!name_optional && kind == NodeKind::kClassDeclaration) {
    unexpected();
    return 0;
  }
  NodeId type_params = 0;
  if (at(Tok::kLt)) {
    ts_only(tok().start, tok().end);
    type_params = parse_type_parameters();
  }
  ListBuilder heritage;
  if (at(Tok::kExtends)) {
    uint32_t hstart = tok().start;
    next();
    // hstart is moved to the token after `extends`, so the ClassExtends span covers only the
    // superclass expression.
    hstart = tok().start;
    NodeId expr = parse_lhs(true);
    NodeId targs = 0;
    // When parse_lhs has already absorbed `Base<T>` as an instantiation expression, it is split
    // back into the expression and its type arguments.
    if (nd(expr).kind == NodeKind::kTSInstantiationExpression) {
      targs = nd(expr).b;
      expr = nd(expr).a;
    } else if (at(Tok::kLt) && type_.typescript) {
      targs = parse_type_arguments();
    }
    heritage.add(ast_, mk(NodeKind::kClassExtends, hstart, prev_end_, expr, targs));
  }
  if (at(Tok::kImplements) && type_.typescript) {
    next();
    do {
      uint32_t istart = tok().start;
      bool saved = in_type_;
      in_type_ = true;
      NodeId name = parse_type_name(true);
      NodeId targs = at(Tok::kLt) ? parse_type_arguments() : 0;
      in_type_ = saved;
      heritage.add(ast_, mk(NodeKind::kClassImplements, istart, prev_end_, name, targs));
    } while (eat(Tok::kComma) && !failed());
  }
  expect(Tok::kLBrace);
  in_class_ = true;
  ListBuilder members;
  while (!at(Tok::kRBrace) && !failed()) {
    // Stray semicolons between members are skipped and produce no node.
    if (eat(Tok::kSemicolon)) continue;
    if (at(Tok::kEof)) {
      unexpected();
      break;
    }
    members.add(ast_, parse_class_member());
  }
  expect(Tok::kRBrace);
  strict_ = saved_strict;
  in_type_ = saved_type;
  in_class_ = saved_class;
  NodeId cls = mk(kind, start, prev_end_, decorators, id, type_params, heritage.head, members.head);
  nd(cls).flags = flags;
  return cls;
}

// Consumes modifiers while the next token can start a key and does not end a name; every modifier
// except `static` also needs that token on the same line. So `static = 1` declares a field named
// static, and `readonly` followed by a name on the next line is itself a field named readonly.
// Access goes into op and the other modifiers into flags.
NodeId Parser::parse_class_member() {
  uint32_t start = tok().start;
  NodeId decorators = at(Tok::kAt) ? parse_decorators() : 0;
  uint8_t access = 0;
  uint16_t flags = 0;
  bool accessor = false;
  for (;;) {
    Tok k = t();
    bool modifier = k == Tok::kStatic || k == Tok::kPublic || k == Tok::kPrivate || k == Tok::kProtected ||
                    k == Tok::kReadonly || k == Tok::kAbstract || k == Tok::kOverride || k == Tok::kDeclare ||
                    k == Tok::kAccessor;
    if (!modifier) break;
    Token nx = peek();
    if (!starts_member_key(nx.kind) || ends_member_name(nx.kind)) break;
    if (k != Tok::kStatic && nx.nl_before) break;
    if (k == Tok::kStatic && nx.kind == Tok::kLBrace) {
      // Two next() calls consume `static` and `{`, and the static block body is parsed as a
      // statement list without directives.
      next();
      bool saved_fn = in_function_, saved_async = in_async_, saved_gen = in_generator_;
      in_function_ = true;  // `return` stays an error there, but `await` is a name
      in_async_ = false;
      in_generator_ = false;
      next();
      ListBuilder body;
      parse_statement_list(&body, Tok::kRBrace, false);
      expect(Tok::kRBrace);
      in_function_ = saved_fn;
      in_async_ = saved_async;
      in_generator_ = saved_gen;
      return mk(NodeKind::kStaticBlock, start, prev_end_, body.head);
    }
    // Any modifier other than `static` followed by `{` is left in place to be parsed as the
    // member's key.
    if (nx.kind == Tok::kLBrace) break;
    switch (k) {
      case Tok::kStatic: flags |= kFlagStatic; break;
      case Tok::kPublic: access = static_cast<uint8_t>(Accessibility::kPublic); break;
      case Tok::kPrivate: access = static_cast<uint8_t>(Accessibility::kPrivate); break;
      case Tok::kProtected: access = static_cast<uint8_t>(Accessibility::kProtected); break;
      case Tok::kReadonly: flags |= kFlagReadonly; break;
      case Tok::kAbstract: flags |= kFlagAbstract; break;
      case Tok::kOverride: flags |= kFlagOverride; break;
      case Tok::kDeclare: flags |= kFlagDeclare; break;
      default: accessor = true; break;
    }
    // Every modifier except `static` and `accessor` is TypeScript-only.
    if (k != Tok::kStatic && k != Tok::kAccessor) ts_only(tok().start, tok().end);
    next();
  }
  MethodKind mkind = MethodKind::kMethod;
  uint16_t fflags = 0;
  if (at(Tok::kAsync)) {
    Token nx = peek();
    // `async` is a prefix only when something other than a name-ending token follows on the same
    // line; `async() {}` is a method named async.
    if (!nx.nl_before && !ends_member_name(nx.kind)) {
      fflags |= kFlagAsync;
      next();
    }
  }
  if (at(Tok::kStar)) {
    fflags |= kFlagGenerator;
    next();
  }
  // get and set are accessor keywords only without an async or `*` prefix and when a key follows,
  // so `get x()` is a getter while `get()` and `get = 1` use the word as the member name.
  if ((at(Tok::kGet) || at(Tok::kSet)) && !fflags) {
    Token nx = peek();
    if (!ends_member_name(nx.kind) && starts_member_key(nx.kind) && nx.kind != Tok::kStar && nx.kind != Tok::kLBrace) {
      mkind = at(Tok::kGet) ? MethodKind::kGet : MethodKind::kSet;
      next();
    }
  }
  // A TypeScript index signature such as `[key: string]: T` is detected by lookahead; only the
  // static and readonly flags are passed on to it.
  if (at(Tok::kLBracket) && type_.typescript && index_signature_ahead()) {
    NodeId sig = parse_index_signature(start, flags & (kFlagStatic | kFlagReadonly));
    semicolon();
    return sig;
  }
  Token key_tok = tok();
  NodeId key = parse_property_key(&flags);
  // A plain method, not static and not computed, becomes a constructor when its key is the word
  // `constructor` or the string `'constructor'`; `static constructor()` and `get constructor()`
  // keep their kinds.
  if (mkind == MethodKind::kMethod && !(flags & (kFlagStatic | kFlagComputed)) &&
      (key_tok.kind == Tok::kConstructor || (key_tok.kind == Tok::kString && ast_.name(key) == "constructor")))
    mkind = MethodKind::kConstructor;
  if (at(Tok::kQuestion)) {
    ts_only(tok().start, tok().end);
    flags |= kFlagOptional;
    next();
  }
  if (at(Tok::kBang) && !tok().nl_before) {
    ts_only(tok().start, tok().end);
    flags |= kFlagDefinite;
    next();
  }
  // A `(` or `<` makes the member a method. Its function node gets the async and generator flags,
  // and allow_no_body is true, so TypeScript overloads and abstract methods may end with a
  // semicolon. op packs the method kind into the low four bits and the access into the high four.
  if (at(Tok::kLParen) || at(Tok::kLt)) {
    NodeId fn = mk(NodeKind::kFunctionExpression, tok().start, tok().start);
    nd(fn).flags = fflags;
    parse_function_rest(fn, true);
    NodeId m = mk(NodeKind::kMethodDefinition, start, prev_end_, decorators, key, fn);
    nd(m).op = static_cast<uint8_t>(static_cast<uint8_t>(mkind) | (access << 4));
    nd(m).flags = flags;
    return m;
  }
  // A getter, setter, async or generator marker without a parameter list cannot be a field, so
  // this is an error.
  if (mkind != MethodKind::kMethod || fflags) {
    unexpected();
    return 0;
  }
  NodeId type = 0;
  if (at(Tok::kColon)) {
    ts_only(tok().start, tok().end);
    type = parse_type_annotation();
  }
  NodeId value = 0;
  // The field initializer gets the same context as a static block body: the enclosing async and
  // generator state does not carry over, and `in` is allowed.
  if (eat(Tok::kEq)) {
    bool saved_fn = in_function_, saved_async = in_async_, saved_gen = in_generator_, saved_in = allow_in_;
    in_function_ = true;
    in_async_ = false;
    in_generator_ = false;
    allow_in_ = true;
    value = parse_assignment();
    in_function_ = saved_fn;
    in_async_ = saved_async;
    in_generator_ = saved_gen;
    allow_in_ = saved_in;
  }
  semicolon();
  // The `accessor` modifier yields an AccessorProperty and the absence of it a PropertyDefinition;
  // both hold decorators, key, type and value in fields a through d. op carries only the access,
  // in its high four bits.
  NodeId p = mk(accessor ? NodeKind::kAccessorProperty : NodeKind::kPropertyDefinition, start, prev_end_, decorators,
                key, type, value);
  nd(p).op = static_cast<uint8_t>(access << 4);
  nd(p).flags = flags;
  return p;
}

// ---- modules ----

NodeId Parser::parse_module_export_name() {
  // An export or import name may be a string literal or any word, reserved words included.
  if (at(Tok::kString)) return string_literal();
  return ident(NodeKind::kIdentifierName);
}

// Accepts `with { ... }`, or `assert { ... }` on the same line. It returns 0 when neither is
// present and also for an empty `{}`. Each value must be a string literal, and the comma check
// allows a trailing comma.
NodeId Parser::parse_import_attributes() {
  if (!(at(Tok::kWith) || (at(Tok::kAssert) && !tok().nl_before))) return 0;
  next();
  expect(Tok::kLBrace);
  ListBuilder list;
  while (!at(Tok::kRBrace) && !failed()) {
    uint32_t start = tok().start;
    NodeId key = at(Tok::kString) ? string_literal() : ident(NodeKind::kIdentifierName);
    expect(Tok::kColon);
    if (!at(Tok::kString)) {
      unexpected();
      break;
    }
    NodeId value = string_literal();
    list.add(ast_, mk(NodeKind::kImportAttribute, start, prev_end_, key, value));
    if (!eat(Tok::kComma)) break;
  }
  expect(Tok::kRBrace);
  return list.head;
}

namespace {

// Inside `{ ... }` of an import or export: does `type` at the cursor start a
// type-only specifier? `next` and `second` are the two tokens after it.
bool type_modifier(Tok next, Tok second) {
  if (next == Tok::kComma || next == Tok::kRBrace) return false;  // { type }
  if (next == Tok::kAs) {
    // { type as } / { type as as x }: type-only `as`; { type as x }: `type` renamed.
    if (second == Tok::kComma || second == Tok::kRBrace) return true;
    return second == Tok::kAs;
  }
  // For example, `{ type Foo }` marks Foo as type-only, while `{ type }` names a binding called
  // type.
  return is_word(next) || next == Tok::kString;
}

}  // namespace

// A bare `import "x"` has no specifier list. Outside modules and TypeScript an import is reported
// as an error but still parsed. `import type` is type-only before `{`, `*` or a word, except that
// `from` is ambiguous: `import type from "x"` imports a default named type, while `import type
// from from "x"` is type-only.
NodeId Parser::parse_import_declaration() {
  uint32_t start = tok().start;
  next();  // 'import'
  if (!type_.module && !type_.typescript) error(start, prev_end_, "import declaration in a script");
  if (at(Tok::kString)) {
    NodeId source = string_literal();
    NodeId attrs = parse_import_attributes();
    semicolon();
    return mk(NodeKind::kImportDeclaration, start, prev_end_, 0, source, attrs);
  }
  uint16_t flags = 0;
  if (at(Tok::kType) && type_.typescript) {
    Token second;
    Token nx = peek2(&second);
    bool type_only = false;
    if (nx.kind == Tok::kLBrace || nx.kind == Tok::kStar) type_only = true;
    else if (nx.kind == Tok::kFrom) type_only = second.kind == Tok::kFrom || second.kind == Tok::kEq;
    else if (is_word(nx.kind)) type_only = true;
    if (type_only) {
      flags |= kFlagTypeOnly;
      next();
    }
  }
  ListBuilder specs;
  // A leading word is a default binding, unless `=` follows, which makes it a TypeScript
  // import-equals. After a default binding a comma leads to `*` or `{`; without one the parser
  // jumps straight to `from`.
  if (is_word(t()) && !at(Tok::kLBrace)) {
    uint32_t dstart = tok().start;
    NodeId local = parse_binding_target();
    if (at(Tok::kEq)) {
      ts_only(tok().start, tok().end);
      return parse_import_equals(start, local, flags);
    }
    specs.add(ast_, mk(NodeKind::kImportDefaultSpecifier, dstart, prev_end_, local));
    if (!eat(Tok::kComma)) goto from;
  }
  if (at(Tok::kStar)) {
    uint32_t sstart = tok().start;
    next();
    expect(Tok::kAs);
    NodeId local = parse_binding_target();
    specs.add(ast_, mk(NodeKind::kImportNamespaceSpecifier, sstart, prev_end_, local));
  } else if (at(Tok::kLBrace)) {
    next();
    while (!at(Tok::kRBrace) && !failed()) {
      uint32_t sstart = tok().start;
      uint16_t sflags = 0;
      if (at(Tok::kType) && type_.typescript) {
        Token second;
        Token nx = peek2(&second);
        if (type_modifier(nx.kind, second.kind)) {
          sflags |= kFlagTypeOnly;
          next();
        }
      }
      Token name_tok = tok();
      NodeId imported = parse_module_export_name();
      NodeId local;
      if (eat(Tok::kAs)) {
        local = parse_binding_target();
      } else {
        // Without `as`, the imported name must also serve as a local binding, so `{ default }` and
        // `{ "a-b" }` fail while `{ default as d }` is accepted.
        if (name_tok.kind == Tok::kString || is_reserved_word(name_tok.kind)) {
          fail(name_tok.start, name_tok.end, "import name needs `as`");
          break;
        }
        local = name_node(NodeKind::kBindingIdentifier, name_tok);
      }
      NodeId spec = mk(NodeKind::kImportSpecifier, sstart, prev_end_, imported, local);
      nd(spec).flags = sflags;
      specs.add(ast_, spec);
      if (!eat(Tok::kComma)) break;
    }
    expect(Tok::kRBrace);
  } else if (!specs.head) {
    unexpected();
    return 0;
  }
from:
  expect(Tok::kFrom);
  if (!at(Tok::kString)) {
    unexpected();
    return 0;
  }
  NodeId source = string_literal();
  NodeId attrs = parse_import_attributes();
  semicolon();
  NodeId decl = mk(NodeKind::kImportDeclaration, start, prev_end_, specs.head, source, attrs);
  nd(decl).flags = flags;
  return decl;
}

// Handles every export form. When decorators came first, the node starts at the first decorator.
// The TypeScript-only forms `export = expr`, `export as namespace X` and `export import X = ...`
// are tried first, but only without decorators.
NodeId Parser::parse_export_declaration(NodeId decorators) {
  uint32_t start = decorators ? nd(decorators).start : tok().start;
  next();  // 'export'
  if (!type_.module && !type_.typescript) error(start, prev_end_, "export declaration in a script");
  if (type_.typescript && !decorators) {
    if (at(Tok::kEq)) {
      next();
      NodeId expr = parse_assignment();
      semicolon();
      return mk(NodeKind::kTSExportAssignment, start, prev_end_, expr);
    }
    if (at(Tok::kAs)) {
      next();
      expect(Tok::kNamespace);
      NodeId id = ident(NodeKind::kIdentifierName);
      semicolon();
      return mk(NodeKind::kTSNamespaceExportDeclaration, start, prev_end_, id);
    }
    if (at(Tok::kImport)) {
      Token second;
      Token nx = peek2(&second);
      // This matches `export import A = B`, or `export import type ...`; when `type` is followed
      // by `=`, `type` is the binding's own name and not a modifier.
      if (is_word(nx.kind) && (second.kind == Tok::kEq || nx.kind == Tok::kType)) {
        next();
        uint16_t flags = kFlagExport;
        if (at(Tok::kType) && second.kind != Tok::kEq) {
          flags |= kFlagTypeOnly;
          next();
        }
        NodeId id = parse_binding_target();
        if (!at(Tok::kEq)) {
          unexpected();
          return 0;
        }
        return parse_import_equals(start, id, flags);
      }
    }
  }
  uint16_t flags = 0;
  // `export type {` and `export type *` mark the whole declaration as type-only.
  if (at(Tok::kType) && type_.typescript && !decorators) {
    Tok nx = peek().kind;
    if (nx == Tok::kLBrace || nx == Tok::kStar) {
      flags |= kFlagTypeOnly;
      next();
    }
  }
  // `export * from "m"` leaves the exported name 0; `export * as ns from "m"` stores ns.
  if (at(Tok::kStar) && !decorators) {
    next();
    NodeId exported = 0;
    if (eat(Tok::kAs)) exported = parse_module_export_name();
    expect(Tok::kFrom);
    if (!at(Tok::kString)) {
      unexpected();
      return 0;
    }
    NodeId source = string_literal();
    NodeId attrs = parse_import_attributes();
    semicolon();
    NodeId decl = mk(NodeKind::kExportAllDeclaration, start, prev_end_, exported, source, attrs);
    nd(decl).flags = flags;
    return decl;
  }
  // Local names start out as IdentifierReference. With `from` they name the other module's
  // exports, so they are retagged IdentifierName. Without `from`, a string local fails, and a
  // reserved word as a local is reported unless its node has kFlagEscaped.
  if (at(Tok::kLBrace) && !decorators) {
    next();
    ListBuilder specs;
    bool string_local = false;
    while (!at(Tok::kRBrace) && !failed()) {
      uint32_t sstart = tok().start;
      uint16_t sflags = 0;
      if (at(Tok::kType) && type_.typescript) {
        Token second;
        Token nx = peek2(&second);
        if (type_modifier(nx.kind, second.kind)) {
          sflags |= kFlagTypeOnly;
          next();
        }
      }
      NodeId local;
      if (at(Tok::kString)) {
        local = string_literal();
        string_local = true;
      } else {
        local = ident(NodeKind::kIdentifierReference);
      }
      NodeId exported = eat(Tok::kAs) ? parse_module_export_name() : 0;
      NodeId spec = mk(NodeKind::kExportSpecifier, sstart, prev_end_, local, exported);
      nd(spec).flags = sflags;
      specs.add(ast_, spec);
      if (!eat(Tok::kComma)) break;
    }
    expect(Tok::kRBrace);
    NodeId source = 0;
    NodeId attrs = 0;
    if (eat(Tok::kFrom)) {
      if (!at(Tok::kString)) {
        unexpected();
        return 0;
      }
      source = string_literal();
      attrs = parse_import_attributes();
      for (NodeId s = specs.head; s; s = nd(s).next) {
        Node& local = nd(nd(s).a);
        if (local.kind == NodeKind::kIdentifierReference) local.kind = NodeKind::kIdentifierName;
      }
    } else {
      if (string_local) {
        fail(start, prev_end_, "string export name without `from`");
        return 0;
      }
      for (NodeId s = specs.head; s; s = nd(s).next) {
        Node& local = nd(nd(s).a);
        if (is_reserved_word(keyword_kind(ast_.name(nd(s).a))) && !(local.flags & kFlagEscaped))
          error(local.start, local.end, "reserved word as an exported binding");
      }
    }
    semicolon();
    NodeId decl = mk(NodeKind::kExportNamedDeclaration, start, prev_end_, 0, specs.head, source, attrs);
    nd(decl).flags = flags;
    return decl;
  }
  // `export default` accepts a function, an async function or a class whose name is optional, a
  // decorated class, a TypeScript abstract class or interface, and otherwise an assignment
  // expression followed by a semicolon.
  if (at(Tok::kDefault)) {
    next();
    uint32_t dstart = tok().start;
    NodeId decl = 0;
    if (at(Tok::kFunction)) {
      decl = parse_function(dstart, NodeKind::kFunctionDeclaration, 0, true);
    } else if (at(Tok::kAsync) && peek().kind == Tok::kFunction && !peek().nl_before) {
      next();
      decl = parse_function(dstart, NodeKind::kFunctionDeclaration, kFlagAsync, true);
    } else if (at(Tok::kClass)) {
      decl = parse_class(decorators ? nd(decorators).start : dstart, NodeKind::kClassDeclaration, decorators, 0, true);
    } else if (at(Tok::kAt)) {
      NodeId decs = parse_decorators();
      decl = parse_class(dstart, NodeKind::kClassDeclaration, decs, 0, true);
    } else if (type_.typescript && at(Tok::kAbstract) && peek().kind == Tok::kClass) {
      next();
      decl = parse_class(dstart, NodeKind::kClassDeclaration, decorators, kFlagAbstract, true);
    } else if (type_.typescript && at(Tok::kInterface) && is_word(peek().kind)) {
      decl = parse_interface(dstart, 0);
    } else {
      decl = parse_assignment();
      semicolon();
    }
    return mk(NodeKind::kExportDefaultDeclaration, start, prev_end_, decl);
  }
  NodeId decl;
  // Decorators may come before `export` (passed in) or after it. The class span starts at the
  // passed-in decorators when there are any, and otherwise at the token after the decorators.
  if (decorators || at(Tok::kAt)) {
    NodeId decs = decorators;
    if (at(Tok::kAt)) decs = parse_decorators();
    uint32_t cstart = tok().start;
    uint16_t cflags = 0;
    if (at(Tok::kAbstract) && type_.typescript) {
      next();
      cflags = kFlagAbstract;
    }
    decl = parse_class(decorators ? nd(decorators).start : cstart, NodeKind::kClassDeclaration, decs, cflags, false);
  } else {
    // Anything else is parsed as a full statement and must be a declaration kind, so `export x =
    // 1;` fails with "export of a statement".
    decl = parse_statement();
  }
  if (!decl || failed()) return 0;
  if (!is_declaration_kind(nd(decl).kind)) {
    fail(nd(decl).start, nd(decl).end, "export of a statement");
    return 0;
  }
  return mk(NodeKind::kExportNamedDeclaration, start, prev_end_, decl);
}

}  // namespace vrn::js
