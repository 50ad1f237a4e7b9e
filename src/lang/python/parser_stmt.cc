// Statements of the Python grammar.
#include "lang/python/parser_impl.h"

namespace vrn::py {

namespace {

// Maps an augmented-assignment token to its operator and writes *op only when it returns true. Any
// other token returns false and leaves *op unset.
bool aug_op(Tok t, BinOpKind* op) {
  switch (t) {
    case Tok::kPlusEqual: *op = BinOpKind::kAdd; return true;
    case Tok::kMinEqual: *op = BinOpKind::kSub; return true;
    case Tok::kStarEqual: *op = BinOpKind::kMult; return true;
    case Tok::kAtEqual: *op = BinOpKind::kMatMult; return true;
    case Tok::kSlashEqual: *op = BinOpKind::kDiv; return true;
    case Tok::kPercentEqual: *op = BinOpKind::kMod; return true;
    case Tok::kAmperEqual: *op = BinOpKind::kBitAnd; return true;
    case Tok::kVBarEqual: *op = BinOpKind::kBitOr; return true;
    case Tok::kCircumflexEqual: *op = BinOpKind::kBitXor; return true;
    case Tok::kLeftShiftEqual: *op = BinOpKind::kLShift; return true;
    case Tok::kRightShiftEqual: *op = BinOpKind::kRShift; return true;
    case Tok::kDoubleStarEqual: *op = BinOpKind::kPow; return true;
    case Tok::kDoubleSlashEqual: *op = BinOpKind::kFloorDiv; return true;
    default: return false;
  }
}

}  // namespace

void Parser::statement(List& out) {
  DepthGuard guard(*this);
  // Compound statements append one node each. All other starts fall through to simple_statements,
  // which may append several for a line split by semicolons.
  switch (tok_.kind) {
    case Tok::kIf: append(out, compound_if(false)); return;
    case Tok::kWhile: append(out, compound_while()); return;
    // for, with and def take their start offset and flags from the caller, so the async branch
    // below can pass the `async` token's start and kFlagAsync.
    case Tok::kFor: append(out, compound_for(tok_.start, 0)); return;
    case Tok::kWith: append(out, compound_with(tok_.start, 0)); return;
    case Tok::kTry: append(out, compound_try()); return;
    case Tok::kDef: append(out, function_def(0, tok_.start, 0)); return;
    case Tok::kClass: append(out, class_def(0)); return;
    case Tok::kAt: append(out, decorated()); return;
    case Tok::kAsync: {
      uint32_t start = tok_.start;
      advance();
      // `async` must be followed by def, for or with, and that node then starts at `async`.
      if (at(Tok::kDef)) append(out, function_def(0, start, kFlagAsync));
      else if (at(Tok::kFor)) append(out, compound_for(start, kFlagAsync));
      else if (at(Tok::kWith)) append(out, compound_with(start, kFlagAsync));
      else fail("invalid syntax");
      return;
    }
    // A statement never begins with an Indent here, so a line indented with no block opener before
    // it, as in ` x = 1`, fails.
    case Tok::kIndent: fail("unexpected indent");
    case Tok::kDedent: fail("unindent does not match any outer indentation level");
    case Tok::kName: {
      NodeId m;
      // `match` is a soft keyword. When try_match_statement returns false it has restored the
      // saved state, and the line is read again below as simple statements, as in `match = 1` or
      // `match(x)`.
      if (text_of(tok_) == "match" && try_match_statement(&m)) {
        append(out, m);
        return;
      }
      break;
    }
    default:
      break;
  }
  simple_statements(out);
}

void Parser::simple_statements(List& out) {
  // A `;` may end the line, as in `a; b;`. The run must then end at a newline, which is consumed,
  // or at the end marker, which is left for the caller.
  for (;;) {
    append(out, simple_statement());
    if (!eat(Tok::kSemi)) break;
    if (at(Tok::kNewline) || at(Tok::kEndMarker)) break;
  }
  if (!eat(Tok::kNewline) && !at(Tok::kEndMarker)) fail("invalid syntax");
}

NodeId Parser::simple_statement() {
  uint32_t start = tok_.start;
  switch (tok_.kind) {
    case Tok::kPass: advance(); return add(NodeKind::kPass, start);
    case Tok::kBreak: advance(); return add(NodeKind::kBreak, start);
    case Tok::kContinue: advance(); return add(NodeKind::kContinue, start);
    case Tok::kReturn: {
      advance();
      NodeId value = 0;
      // A bare `return` keeps value 0; otherwise the value is read by star_expressions, as for an
      // expression statement.
      if (!at(Tok::kNewline) && !at(Tok::kSemi) && !at(Tok::kEndMarker)) value = star_expressions();
      return add(NodeKind::kReturn, start, value);
    }
    case Tok::kRaise: {
      advance();
      NodeId exc = 0, cause = 0;
      // `raise` alone stores no exception. `from` is only looked for after an exception, and any
      // missing part stays 0.
      if (!at(Tok::kNewline) && !at(Tok::kSemi) && !at(Tok::kEndMarker)) {
        exc = expression();
        if (eat(Tok::kFrom)) cause = expression();
      }
      return add(NodeKind::kRaise, start, exc, cause);
    }
    case Tok::kGlobal:
    case Tok::kNonlocal: {
      NodeKind kind = at(Tok::kGlobal) ? NodeKind::kGlobal : NodeKind::kNonlocal;
      advance();
      List names;
      // The do-while demands at least one name.
      do append(names, identifier());
      while (eat(Tok::kComma));
      return add(kind, start, names.head);
    }
    case Tok::kDel: {
      advance();
      List targets;
      // Each target is read at bitwise_or level and given the delete context by set_target. A
      // trailing comma ends the loop early, and a `del` with no target fails at the check below.
      do {
        if (at(Tok::kNewline) || at(Tok::kSemi) || at(Tok::kEndMarker)) break;
        NodeId t = bitwise_or();
        set_target(t, Ctx::kDel, true);
        append(targets, t);
      } while (eat(Tok::kComma));
      if (!targets.head) fail("invalid syntax");
      return add(NodeKind::kDelete, start, targets.head);
    }
    case Tok::kAssert: {
      advance();
      NodeId test = expression();
      NodeId msg = eat(Tok::kComma) ? expression() : 0;
      return add(NodeKind::kAssert, start, test, msg);
    }
    case Tok::kImport: return import_statement();
    case Tok::kFrom: return from_statement();
    case Tok::kName:
      // `type` starts an alias only when a name follows, as in `type X = int`; `type = 2` stays an
      // expression statement.
      if (text_of(tok_) == "type" && peek(1).kind == Tok::kName) return type_alias();
      break;
    default:
      break;
  }
  return expression_statement();
}

NodeId Parser::expression_statement() {
  uint32_t start = tok_.start;
  NodeId first = at(Tok::kYield) ? yield_expression() : star_expressions();
  // In a chained assignment such as `a = b = c`, each expression before an `=` becomes a store
  // target in order (a, then b), and the last one read (c) is the value.
  if (at(Tok::kEqual)) {
    List targets;
    NodeId value = first;
    while (eat(Tok::kEqual)) {
      set_target(value, Ctx::kStore, true);
      append(targets, value);
      value = at(Tok::kYield) ? yield_expression() : star_expressions();
    }
    return add(NodeKind::kAssign, start, targets.head, value);
  }
  if (at(Tok::kColon)) {
    // An annotation takes one target. An unparenthesized tuple such as `a, b: int` is refused, and
    // only a name, attribute or subscript passes.
    const Node& t = tree[first];
    if (t.kind == NodeKind::kTuple && !(t.flags & kFlagParenthesized))
      fail_node(t, "only single target (not tuple) can be annotated");
    if (t.kind != NodeKind::kName && t.kind != NodeKind::kAttribute && t.kind != NodeKind::kSubscript)
      fail_node(t, "illegal target for annotation");
    // kFlagSimple marks a bare name only: `x: int` gets it, while `(x): int` and `a.b: int` do
    // not.
    uint16_t flags = (t.kind == NodeKind::kName && !(t.flags & kFlagParenthesized)) ? kFlagSimple : 0;
    tree.at(first).op = static_cast<uint8_t>(Ctx::kStore);
    advance();
    NodeId annotation = expression();
    NodeId value = 0;
    if (eat(Tok::kEqual)) value = at(Tok::kYield) ? yield_expression() : star_expressions();
    return add(NodeKind::kAnnAssign, start, first, annotation, value, 0, flags);
  }
  BinOpKind op;
  if (aug_op(tok_.kind, &op)) {
    // An augmented target must be a single target, so `(a, b) += 1` is refused before the operator
    // is consumed.
    check_single_target(first);
    advance();
    NodeId value = at(Tok::kYield) ? yield_expression() : star_expressions();
    return add(NodeKind::kAugAssign, start, first, value, 0, static_cast<uint8_t>(op));
  }
  return add(NodeKind::kExpr, start, first);
}

NodeId Parser::statement_list_until_dedent() {
  List body;
  while (!at(Tok::kDedent) && !at(Tok::kEndMarker)) statement(body);
  // Reaching the end marker before the block's Dedent is an error. The Dedent itself is consumed,
  // so the caller continues after the block.
  if (!eat(Tok::kDedent)) fail("expected an indented block");
  return body.head;
}

// ':' then an indented block or simple statements on the same line.
NodeId Parser::block() {
  // After the colon, a newline demands an Indent and then statements up to the matching Dedent, so
  // `if x:\npass` fails. Otherwise the body is the rest of the line, as in `if x: pass`.
  expect(Tok::kColon);
  if (eat(Tok::kNewline)) {
    if (!eat(Tok::kIndent)) fail("expected an indented block");
    return statement_list_until_dedent();
  }
  List body;
  simple_statements(body);
  return body.head;
}

NodeId Parser::compound_if(bool) {
  // Serves both `if` and `elif`, each being the current token; the bool argument is not read. An
  // elif chain nests: `if a: A elif b: B else: C` becomes If(a, A, If(b, B, C)).
  uint32_t start = tok_.start;
  advance();  // if / elif
  NodeId test = named_expression();
  NodeId body = block();
  NodeId orelse = 0;
  if (at(Tok::kElif)) orelse = compound_if(true);
  else if (eat(Tok::kElse)) orelse = block();
  return add(NodeKind::kIf, start, test, body, orelse);
}

NodeId Parser::compound_while() {
  uint32_t start = tok_.start;
  advance();
  NodeId test = named_expression();
  NodeId body = block();
  NodeId orelse = eat(Tok::kElse) ? block() : 0;
  return add(NodeKind::kWhile, start, test, body, orelse);
}

NodeId Parser::compound_for(uint32_t start, uint16_t flags) {
  expect(Tok::kFor);
  NodeId target = targets_list();
  expect(Tok::kIn);
  NodeId iter = star_expressions();
  NodeId body = block();
  NodeId orelse = eat(Tok::kElse) ? block() : 0;
  // The end is prev_end_, read after the body and else are parsed, so the span covers the whole
  // statement. orelse is passed as an extra child slot beyond the Node's three.
  return store(Node{NodeKind::kFor, 0, flags, start, prev_end_, 0, target, iter, body}, orelse, 0, 0);
}

NodeId Parser::with_item() {
  uint32_t start = tok_.start;
  NodeId ctx = expression();
  NodeId vars = 0;
  if (eat(Tok::kAs)) {
    // A starred target is read for `with a as *b:`; any other target is read at bitwise_or level.
    vars = at(Tok::kStar) ? star_expression() : bitwise_or();
    set_target(vars, Ctx::kStore, false);
    // The target must end the item: only `,`, `)` or `:` may follow it, so any other token after
    // the target fails here.
    if (!at(Tok::kComma) && !at(Tok::kRParen) && !at(Tok::kColon)) fail("invalid syntax");
  }
  return add(NodeKind::kWithItem, start, ctx, vars);
}

NodeId Parser::compound_with(uint32_t start, uint16_t flags) {
  expect(Tok::kWith);
  List items;
  bool done = false;
  if (at(Tok::kLParen)) {
    // `with (a as b, c):` lists items in parentheses; `with (a, b) as c:`
    // or `with (a).b:` is an expression. Try the first, then the second.
    Checkpoint saved = checkpoint();
    try {
      // For `with (a, b) as c:` the first reading takes items a and b, then finds `as` rather than
      // `:` after the `)`. It fails, and the state is restored, so the second reading parses `(a,
      // b)` as an expression.
      advance();
      do {
        if (at(Tok::kRParen)) break;
        append(items, with_item());
      } while (eat(Tok::kComma));
      expect(Tok::kRParen);
      // Requiring `:` right after `)` is what separates an item list from a parenthesized
      // expression followed by `as` or `.`.
      if (!at(Tok::kColon)) fail("invalid syntax");
      done = true;
    } catch (const SyntaxFailure&) {
      restore(saved);
      // The list is emptied so the second reading does not keep items appended by the failed one.
      items = {};
    }
  }
  if (!done) {
    do append(items, with_item());
    while (eat(Tok::kComma));
  }
  // `with ():` passes the first reading with no items and is refused here.
  if (!items.head) fail("invalid syntax");
  NodeId body = block();
  return add(NodeKind::kWith, start, items.head, body, 0, 0, flags);
}

NodeId Parser::compound_try() {
  uint32_t start = tok_.start;
  advance();
  NodeId body = block();
  List handlers;
  int kinds = 0;  // 1: except, 2: except*
  uint16_t flags = 0;
  while (at(Tok::kExcept)) {
    uint32_t hstart = tok_.start;
    advance();
    bool star = eat(Tok::kStar);
    kinds |= star ? 2 : 1;
    // Bits 1 and 2 are ORed in as handlers come, so reaching 3 means both kinds were mixed on one
    // try.
    if (kinds == 3) fail("cannot have both 'except' and 'except*' on the same 'try'");
    // A single `except*` handler marks the whole Try node with kFlagStar.
    if (star) flags = kFlagStar;
    NodeId type = 0, name = 0;
    if (!at(Tok::kColon)) {
      uint32_t tstart = tok_.start;
      type = expression();
      if (at(Tok::kComma)) {
        // except A, B: (no `as`): a tuple of the types.
        List types;
        append(types, type);
        while (eat(Tok::kComma)) append(types, expression());
        type = add(NodeKind::kTuple, tstart, types.head);
        // With `as`, several types must be parenthesized, so `except A, B as e:` fails.
        if (at(Tok::kAs)) fail("multiple exception types must be parenthesized when using 'as'");
      }
      if (eat(Tok::kAs)) name = identifier();
    } else if (star) {
      fail("expected one or more exception types");
    }
    NodeId hbody = block();
    append(handlers, add(NodeKind::kExceptHandler, hstart, type, name, hbody));
  }
  NodeId orelse = 0, final_body = 0;
  // `else` is taken only when a handler exists, and the check below requires at least one handler
  // or a finally block.
  if (handlers.head && eat(Tok::kElse)) orelse = block();
  if (eat(Tok::kFinally)) final_body = block();
  if (!handlers.head && !final_body) fail("expected 'except' or 'finally' block");
  // final_body is passed as an extra child slot beyond the Node's three.
  return store(Node{NodeKind::kTry, 0, flags, start, prev_end_, 0, body, handlers.head, orelse}, final_body, 0, 0);
}

NodeId Parser::decorated() {
  List decorators;
  while (at(Tok::kAt)) {
    advance();
    append(decorators, named_expression());
    // Each decorator must end its own line.
    expect(Tok::kNewline);
  }
  // The start is taken after the decorators, so a decorated def or class spans from `def`, `async`
  // or `class`, not from `@`.
  uint32_t start = tok_.start;
  if (at(Tok::kDef)) return function_def(decorators.head, start, 0);
  if (at(Tok::kClass)) return class_def(decorators.head);
  if (at(Tok::kAsync)) {
    advance();
    if (at(Tok::kDef)) return function_def(decorators.head, start, kFlagAsync);
  }
  // Anything after the decorators other than def, class or `async def` fails.
  fail("invalid syntax");
}

NodeId Parser::function_def(NodeId decorators, uint32_t start, uint16_t flags) {
  expect(Tok::kDef);
  NodeId name = identifier();
  NodeId tparams = at(Tok::kLBracket) ? type_params() : 0;
  expect(Tok::kLParen);
  NodeId params = parameters(false, Tok::kRParen);
  expect(Tok::kRParen);
  NodeId returns = eat(Tok::kRArrow) ? expression() : 0;
  NodeId body = block();
  // Decorators, name and type parameters fill the Node's three slots. Parameters, return
  // annotation and body follow as the three extra child slots.
  return store(Node{NodeKind::kFunctionDef, 0, flags, start, prev_end_, 0, decorators, name, tparams}, params,
                  returns, body);
}

NodeId Parser::class_def(NodeId decorators) {
  // class_def takes its own start at the `class` keyword, since decorated passes it only the
  // decorators.
  uint32_t start = tok_.start;
  expect(Tok::kClass);
  NodeId name = identifier();
  NodeId tparams = at(Tok::kLBracket) ? type_params() : 0;
  NodeId bases = 0;
  if (eat(Tok::kLParen)) {
    bases = arguments_list(true);
    expect(Tok::kRParen);
  }
  NodeId body = block();
  return store(Node{NodeKind::kClassDef, 0, 0, start, prev_end_, 0, decorators, name, tparams}, bases, body, 0);
}

// Parameters of a def (annotations allowed) or a lambda, up to `close`.
NodeId Parser::parameters(bool lambda, Tok close) {
  List params;
  // The seen flags enforce the order rules: `/` at most once and before `*`; one `*` only; nothing
  // after `**`. Before `*`, no parameter without a default may follow one with a default.
  bool seen_slash = false, seen_star = false, seen_kwargs = false, seen_default = false;
  // bare_star_pending is set by a bare `*` and cleared by the next plain parameter, so `def f(*,
  // **k)` and `lambda *: 1` fail.
  bool bare_star_pending = false;
  // count includes every entry read, `*` among them, so `/` needs at least one entry before it.
  uint32_t count = 0;
  while (!at(close)) {
    if (seen_kwargs) fail("arguments cannot follow var-keyword argument");
    uint32_t start = tok_.start;
    if (eat(Tok::kSlash)) {
      if (seen_slash) fail_at(start, "/ may appear only once");
      if (seen_star) fail_at(start, "/ must be ahead of *");
      if (count == 0) fail_at(start, "at least one argument must precede /");
      seen_slash = true;
      // `/` marks every parameter read so far as positional-only. All of them are plain ones,
      // since an earlier `*` or `**` would have failed the checks above.
      for (NodeId p = params.head; p; p = tree[p].next) tree.at(p).op = static_cast<uint8_t>(ParamKind::kPositionalOnly);
    } else if (at(Tok::kStar)) {
      advance();
      if (seen_star) fail_at(start, "* argument may appear only once");
      seen_star = true;
      if (at(Tok::kComma) || at(close)) {
        bare_star_pending = true;
        if (at(close)) fail_at(start, "named arguments must follow bare *");
      } else {
        NodeId name = identifier();
        NodeId ann = 0;
        // Annotations are read only for a def, since in a lambda the colon ends the parameters. A
        // var-positional annotation may be starred, as in `*args: *Ts`.
        if (!lambda && eat(Tok::kColon)) ann = at(Tok::kStar) ? star_expression() : expression();
        if (at(Tok::kEqual)) fail("var-positional argument cannot have default value");
        append(params, add(NodeKind::kParameter, start, name, ann, 0, static_cast<uint8_t>(ParamKind::kVarArgs)));
      }
    } else if (eat(Tok::kDoubleStar)) {
      if (bare_star_pending) fail_at(start, "named arguments must follow bare *");
      NodeId name = identifier();
      NodeId ann = (!lambda && eat(Tok::kColon)) ? expression() : 0;
      if (at(Tok::kEqual)) fail("var-keyword argument cannot have default value");
      append(params, add(NodeKind::kParameter, start, name, ann, 0, static_cast<uint8_t>(ParamKind::kVarKeywords)));
      seen_kwargs = true;
    } else {
      NodeId name = identifier();
      NodeId ann = (!lambda && eat(Tok::kColon)) ? expression() : 0;
      // The span ends before the default, so it covers only the name and annotation.
      uint32_t end = prev_end_;
      NodeId def = 0;
      if (eat(Tok::kEqual)) def = expression();
      // Default order is checked only before `*`, so keyword-only parameters may mix, as in
      // `*args, c, d=3`.
      if (!seen_star) {
        if (def) seen_default = true;
        else if (seen_default) fail_at(start, "parameter without a default follows parameter with a default");
      }
      bare_star_pending = false;
      // The kind is keyword-only after any `*`, bare or named, and positional otherwise. A later
      // `/` may still turn a positional one into positional-only.
      Node n{NodeKind::kParameter, static_cast<uint8_t>(seen_star ? ParamKind::kKeywordOnly : ParamKind::kPositional),
             0, start, end, 0, name, ann, def};
      append(params, store(n));
    }
    ++count;
    if (!eat(Tok::kComma)) break;
  }
  // A bare `*` still pending at the close, as in `def f(*,)`, fails here.
  if (bare_star_pending) fail("named arguments must follow bare *");
  return params.head;
}

NodeId Parser::type_params() {
  expect(Tok::kLBracket);
  List params;
  // A parameter without a default after one with a default parses: only
  // the compiler rejects it.
  while (!at(Tok::kRBracket)) {
    uint32_t start = tok_.start;
    TypeParamKind kind = TypeParamKind::kTypeVar;
    // `*` makes a TypeVarTuple and `**` a ParamSpec; only a plain TypeVar may take a bound.
    if (eat(Tok::kStar)) kind = TypeParamKind::kTypeVarTuple;
    else if (eat(Tok::kDoubleStar)) kind = TypeParamKind::kParamSpec;
    NodeId name = identifier();
    NodeId bound = 0, def = 0;
    if (at(Tok::kColon)) {
      if (kind != TypeParamKind::kTypeVar) fail("cannot use bound with TypeVarTuple or ParamSpec");
      advance();
      bound = expression();
    }
    if (eat(Tok::kEqual))
      def = (kind == TypeParamKind::kTypeVarTuple && at(Tok::kStar)) ? star_expression() : expression();
    append(params, add(NodeKind::kTypeParam, start, name, bound, def, static_cast<uint8_t>(kind)));
    if (!eat(Tok::kComma)) break;
  }
  // A trailing comma is allowed, but a list with no parameter fails.
  if (!params.head) fail("Type parameter list cannot be empty");
  expect(Tok::kRBracket);
  return params.head;
}

NodeId Parser::type_alias() {
  uint32_t start = tok_.start;
  advance();  // type
  NodeId name = name_node(NodeKind::kName);
  // The alias name is a Name node given the store context.
  tree.at(name).op = static_cast<uint8_t>(Ctx::kStore);
  NodeId tparams = at(Tok::kLBracket) ? type_params() : 0;
  expect(Tok::kEqual);
  NodeId value = expression();
  return add(NodeKind::kTypeAlias, start, name, tparams, value);
}

NodeId Parser::import_statement() {
  uint32_t start = tok_.start;
  advance();
  List aliases;
  do {
    uint32_t astart = tok_.start;
    List parts;
    append(parts, identifier());
    while (eat(Tok::kDot)) append(parts, identifier());
    NodeId as = eat(Tok::kAs) ? identifier() : 0;
    append(aliases, add(NodeKind::kAlias, astart, parts.head, as));
  } while (eat(Tok::kComma));
  return add(NodeKind::kImport, start, aliases.head);
}

NodeId Parser::from_statement() {
  uint32_t start = tok_.start;
  advance();
  uint32_t level = 0;
  for (;;) {
    // Leading dots set the relative level, and an ellipsis token counts as three, so `from ...a
    // import c` has level 3.
    if (eat(Tok::kDot)) ++level;
    else if (eat(Tok::kEllipsis)) level += 3;
    else break;
  }
  List module;
  // The module name may be left out only in a relative import, as in `from . import x`.
  if (!at(Tok::kImport) || level == 0) {
    append(module, identifier());
    while (eat(Tok::kDot)) append(module, identifier());
  }
  expect(Tok::kImport);
  List aliases;
  // `import *` yields one alias whose name is an identifier node spanning the star. The star is
  // only looked for before a parenthesis, so `(*)` fails.
  if (at(Tok::kStar)) {
    uint32_t astart = tok_.start;
    Node star{NodeKind::kIdentifier, 0, 0, tok_.start, tok_.end, 0, 0, 0, 0};
    advance();
    append(aliases, add(NodeKind::kAlias, astart, store(star), 0));
  } else {
    bool paren = eat(Tok::kLParen);
    do {
      if (paren && at(Tok::kRParen)) break;
      // Without parentheses, a comma followed by the end of the statement is refused, as in `from
      // a import b,`. Inside them, a trailing comma before `)` just ends the list.
      if (!paren && (at(Tok::kNewline) || at(Tok::kEndMarker) || at(Tok::kSemi))) {
        fail("trailing comma not allowed without surrounding parentheses");
      }
      uint32_t astart = tok_.start;
      NodeId name = identifier();
      NodeId as = eat(Tok::kAs) ? identifier() : 0;
      append(aliases, add(NodeKind::kAlias, astart, name, as));
    } while (eat(Tok::kComma));
    if (paren) expect(Tok::kRParen);
    // `from a import ()` reads no alias and fails here.
    if (!aliases.head) fail("invalid syntax");
  }
  // The level is stored as a plain number in the third slot, not as a node id.
  Node n{NodeKind::kImportFrom, 0, 0, start, prev_end_, 0, module.head, aliases.head, level};
  return store(n);
}

// `match` at the start of a statement: a match statement when it reads as
// one up to the colon and the line end, else an expression (`match = 1`,
// `match(x)`), re-read from the saved state.
bool Parser::try_match_statement(NodeId* out) {
  // When the next token cannot start an expression, the match reading is not tried at all, so
  // `match = 1` goes straight to the expression path.
  if (!starts_expression(peek(1).kind)) return false;
  uint32_t start = tok_.start;
  Checkpoint saved = checkpoint();
  NodeId subject;
  try {
    // For `match(x)` the subject `(x)` is read, the missing colon fails, and the saved state is
    // restored.
    advance();
    uint32_t sstart = tok_.start;
    subject = star_named_expression();
    // A comma makes the subject a tuple, trailing comma allowed, as in `match x, *y:`.
    if (at(Tok::kComma)) {
      List elts;
      append(elts, subject);
      while (eat(Tok::kComma)) {
        if (at(Tok::kColon)) break;
        append(elts, star_named_expression());
      }
      subject = add(NodeKind::kTuple, sstart, elts.head);
    }
    expect(Tok::kColon);
    // The colon must end the line, so a match never takes a one-line body.
    if (!at(Tok::kNewline)) fail("invalid syntax");
  } catch (const SyntaxFailure&) {
    restore(saved);
    return false;
  }
  *out = match_rest(start, subject);
  return true;
}

NodeId Parser::match_rest(uint32_t start, NodeId subject) {
  expect(Tok::kNewline);
  if (!eat(Tok::kIndent)) fail("expected an indented block");
  List cases;
  while (!at(Tok::kDedent) && !at(Tok::kEndMarker)) {
    // Every statement in the block must start with the soft keyword `case`.
    if (!at_soft("case")) fail("invalid syntax");
    uint32_t cstart = tok_.start;
    advance();
    NodeId pat = patterns();
    NodeId guard = eat(Tok::kIf) ? named_expression() : 0;
    NodeId body = block();
    append(cases, add(NodeKind::kMatchCase, cstart, pat, guard, body));
  }
  // A match with no case fails.
  if (!cases.head) fail("invalid syntax");
  expect(Tok::kDedent);
  return add(NodeKind::kMatch, start, subject, cases.head);
}

}  // namespace vrn::py
