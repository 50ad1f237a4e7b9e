// Expressions of the Python grammar: operators by precedence, atoms,
// displays and comprehensions, calls, subscripts and strings.
#include <string>

#include "lang/python/parser_impl.h"

namespace vrn::py {

namespace {

// Binary operators from `|` (1) to the multiplicative ones (6).
int binary_prec(Tok t, BinOpKind* op) {
  // Returns 0 for any token that is not a binary operator, leaving `*op` unset; a higher number
  // binds tighter, so in `a | b + c * d` the levels are 1, 5 and 6.
  switch (t) {
    case Tok::kVBar: *op = BinOpKind::kBitOr; return 1;
    case Tok::kCircumflex: *op = BinOpKind::kBitXor; return 2;
    case Tok::kAmper: *op = BinOpKind::kBitAnd; return 3;
    case Tok::kLeftShift: *op = BinOpKind::kLShift; return 4;
    case Tok::kRightShift: *op = BinOpKind::kRShift; return 4;
    case Tok::kPlus: *op = BinOpKind::kAdd; return 5;
    case Tok::kMinus: *op = BinOpKind::kSub; return 5;
    case Tok::kStar: *op = BinOpKind::kMult; return 6;
    case Tok::kSlash: *op = BinOpKind::kDiv; return 6;
    case Tok::kDoubleSlash: *op = BinOpKind::kFloorDiv; return 6;
    case Tok::kPercent: *op = BinOpKind::kMod; return 6;
    case Tok::kAt: *op = BinOpKind::kMatMult; return 6;
    default: return 0;
  }
}

// Builds the StringPart of a plain string token: the content runs from start + prefix_len + quotes
// to end - quotes, so `rb"x"` at 0..5 with its two-byte prefix has content 3..4, just the `x`.
StringPart part_of(const Token& t) {
  uint32_t quotes = t.triple ? 3 : 1;
  return {t.start, t.end, t.start + t.prefix_len + quotes, t.end - quotes, t.prefix, t.triple};
}

}  // namespace

// With no comma the single expression is returned unwrapped; any comma makes a tuple, so `a,` is a
// one-element tuple whose end includes the trailing comma, because add ends nodes at prev_end_.
NodeId Parser::star_expressions() {
  uint32_t start = tok_.start;
  NodeId first = star_expression();
  if (!at(Tok::kComma)) return first;
  List elts;
  append(elts, first);
  while (eat(Tok::kComma)) {
    // A comma followed by something that cannot start an expression (`=`, a newline, `)`) is a
    // trailing comma and ends the tuple.
    if (!starts_expression(tok_.kind)) break;
    append(elts, star_expression());
  }
  return add(NodeKind::kTuple, start, elts.head);
}

NodeId Parser::star_expression() {
  // The starred operand is read at the `|` level, so `*a or b` does not take `or b` into the
  // starred node.
  if (at(Tok::kStar)) {
    uint32_t start = tok_.start;
    advance();
    NodeId v = bitwise_or();
    return add(NodeKind::kStarred, start, v);
  }
  return expression();
}

NodeId Parser::star_named_expression() {
  if (at(Tok::kStar)) {
    uint32_t start = tok_.start;
    advance();
    NodeId v = bitwise_or();
    return add(NodeKind::kStarred, start, v);
  }
  return named_expression();
}

NodeId Parser::named_expression() {
  // Two tokens of lookahead: only a bare name followed by `:=` is an assignment expression, and
  // its value is a full expression, so `(x := a, b)` binds x to a alone.
  if (at(Tok::kName) && peek(1).kind == Tok::kColonEqual) {
    uint32_t start = tok_.start;
    NodeId target = name_node(NodeKind::kName);
    tree.at(target).op = static_cast<uint8_t>(Ctx::kStore);
    advance();  // :=
    NodeId value = expression();
    return add(NodeKind::kNamedExpr, start, target, value);
  }
  NodeId e = expression();
  // Any other left side, such as `a.b := 1` or `f() := 1`, fails here rather than later.
  if (at(Tok::kColonEqual)) fail("cannot use assignment expressions with this expression");
  return e;
}

NodeId Parser::expression() {
  // Each expression level counts toward kMaxNestingDepth, and the else branch recurses, so `a if b
  // else c if d else e` nests to the right.
  DepthGuard guard(*this);
  if (at(Tok::kLambda)) return lambda();
  uint32_t start = tok_.start;
  NodeId body = disjunction();
  if (!at(Tok::kIf)) return body;
  advance();
  NodeId test = disjunction();
  if (!eat(Tok::kElse)) fail("expected 'else' after 'if' expression");
  NodeId orelse = expression();
  return add(NodeKind::kIfExp, start, body, test, orelse);
}

NodeId Parser::lambda() {
  uint32_t start = tok_.start;
  advance();
  // Lambda parameters are read up to the colon; the body is a full expression, so it may hold a
  // conditional or another lambda.
  NodeId params = parameters(true, Tok::kColon);
  expect(Tok::kColon);
  NodeId body = expression();
  return add(NodeKind::kLambda, start, params, body);
}

NodeId Parser::disjunction() {
  uint32_t start = tok_.start;
  NodeId first = conjunction();
  // A run of `or` becomes one flat BoolOp: `a or b or c` is one node with three values, not two
  // nested nodes.
  if (!at(Tok::kOr)) return first;
  List values;
  append(values, first);
  while (eat(Tok::kOr)) append(values, conjunction());
  return add(NodeKind::kBoolOp, start, values.head, 0, 0, static_cast<uint8_t>(BoolOpKind::kOr));
}

NodeId Parser::conjunction() {
  uint32_t start = tok_.start;
  NodeId first = inversion();
  if (!at(Tok::kAnd)) return first;
  List values;
  append(values, first);
  while (eat(Tok::kAnd)) append(values, inversion());
  return add(NodeKind::kBoolOp, start, values.head, 0, 0, static_cast<uint8_t>(BoolOpKind::kAnd));
}

// Only a leading `not` is handled here; `not in` is an operator that comparison reads after its
// left operand.
NodeId Parser::inversion() {
  if (!at(Tok::kNot)) return comparison();
  DepthGuard guard(*this);
  uint32_t start = tok_.start;
  advance();
  NodeId operand = inversion();
  return add(NodeKind::kUnaryOp, start, operand, 0, 0, static_cast<uint8_t>(UnaryOpKind::kNot));
}

// A chain such as `a < b == c` becomes one Compare node: operands a, b, c in a list and two
// operators stored through add_compare_ops, whose first index goes into c. The first 16 operators
// are buffered on the stack; longer chains spill into ops_large.
NodeId Parser::comparison() {
  uint32_t start = tok_.start;
  NodeId left = bitwise_or();
  List operands;
  uint8_t ops_small[16];
  std::basic_string<uint8_t> ops_large;
  uint32_t n = 0;
  for (;;) {
    CmpOpKind op;
    switch (tok_.kind) {
      case Tok::kEqEqual: op = CmpOpKind::kEq; break;
      case Tok::kNotEqual: op = CmpOpKind::kNotEq; break;
      case Tok::kLess: op = CmpOpKind::kLt; break;
      case Tok::kLessEqual: op = CmpOpKind::kLtE; break;
      case Tok::kGreater: op = CmpOpKind::kGt; break;
      case Tok::kGreaterEqual: op = CmpOpKind::kGtE; break;
      case Tok::kIn: op = CmpOpKind::kIn; break;
      case Tok::kIs:
        // `is not` and `not in` are two tokens, told apart with one token of lookahead.
        op = peek(1).kind == Tok::kNot ? CmpOpKind::kIsNot : CmpOpKind::kIs;
        break;
      case Tok::kNot:
        // A `not` that is not followed by `in` ends the chain and is left for the caller to
        // reject.
        if (peek(1).kind != Tok::kIn) goto done;
        op = CmpOpKind::kNotIn;
        break;
      default:
        goto done;
    }
    // Two-token operators need one more advance than the others.
    if (op == CmpOpKind::kIsNot || op == CmpOpKind::kNotIn) advance();
    advance();
    // The left operand joins the list only once an operator is seen, so a lone operand is returned
    // as is, with no Compare node.
    if (n == 0) append(operands, left);
    append(operands, bitwise_or());
    if (n < 16) ops_small[n] = static_cast<uint8_t>(op);
    else {
      // On the 17th operator the 16 buffered ones are copied into the heap buffer before it grows.
      if (n == 16) ops_large.assign(ops_small, ops_small + 16);
      ops_large.push_back(static_cast<uint8_t>(op));
    }
    ++n;
  }
done:
  if (n == 0) return left;
  uint32_t first_op = n <= 16 ? tree.add_compare_ops(ops_small, n) : tree.add_compare_ops(ops_large.data(), n);
  return add(NodeKind::kCompare, start, operands.head, 0, first_op);
}

NodeId Parser::bitwise_or() { return binary(1); }

// Precedence climbing. Each BinOp starts at the leftmost operand, and operators of one level are
// left-associative: for `a - b - c`, binary(1) reads a, its right side binary(6) reads b and stops
// at the next `-` (5 < 6), giving (a - b), and the loop then adds c. For `a + b * c` the right
// side binary(6) takes `b * c` first.
NodeId Parser::binary(int min_prec) {
  uint32_t start = tok_.start;
  NodeId left = factor();
  for (;;) {
    BinOpKind op;
    int prec = binary_prec(tok_.kind, &op);
    // A token below the current level, or one that is not a binary operator, ends this level for
    // the caller.
    if (prec < min_prec || prec == 0) return left;
    advance();
    // Nothing binds tighter than the multiplicative operators among binary operators, so their
    // right side is a single factor.
    NodeId right = prec == 6 ? factor() : binary(prec + 1);
    left = add(NodeKind::kBinOp, start, left, right, 0, static_cast<uint8_t>(op));
  }
}

// Unary `+`, `-` and `~` nest through recursion, each level counted by the depth guard; the
// operand is a factor, so `-x ** 2` reads as -(x ** 2).
NodeId Parser::factor() {
  UnaryOpKind op;
  switch (tok_.kind) {
    case Tok::kPlus: op = UnaryOpKind::kUAdd; break;
    case Tok::kMinus: op = UnaryOpKind::kUSub; break;
    case Tok::kTilde: op = UnaryOpKind::kInvert; break;
    default: return power();
  }
  DepthGuard guard(*this);
  uint32_t start = tok_.start;
  advance();
  NodeId operand = factor();
  return add(NodeKind::kUnaryOp, start, operand, 0, 0, static_cast<uint8_t>(op));
}

// `await` applies to a primary, so `await x ** 2` is (await x) ** 2. The exponent is a factor,
// which allows `2 ** -1` and makes `a ** b ** c` group as a ** (b ** c).
NodeId Parser::power() {
  uint32_t start = tok_.start;
  NodeId base;
  if (at(Tok::kAwait)) {
    advance();
    NodeId v = primary();
    base = add(NodeKind::kAwait, start, v);
  } else {
    base = primary();
  }
  if (!at(Tok::kDoubleStar)) return base;
  DepthGuard guard(*this);
  advance();
  NodeId exp = factor();
  return add(NodeKind::kBinOp, start, base, exp, 0, static_cast<uint8_t>(BinOpKind::kPow));
}

// Applies trailers left to right, so `a.b(c)[d]` builds Attribute, then Call, then Subscript, each
// starting at `a`.
NodeId Parser::primary() {
  uint32_t start = tok_.start;
  NodeId e = atom();
  for (;;) {
    if (at(Tok::kDot)) {
      advance();
      if (!at(Tok::kName)) fail("invalid syntax");
      // An attribute keeps its name as the offset of the name token in b, not as a child node, and
      // ends at that token.
      Node n{NodeKind::kAttribute, 0, 0, start, tok_.end, 0, e, tok_.start, 0};
      // For a cooked name, name_node reads the token; only when its node reports a normalised text
      // does the attribute take the flag and the c field.
      if (tok_.cooked) {
        NodeId tmp = name_node(NodeKind::kIdentifier);  // normalised text, if it changes
        const Node& t = tree[tmp];
        if (t.flags & kFlagCooked) {
          n.flags |= kFlagCooked;
          n.c = t.c;
        }
      } else {
        advance();
      }
      e = store(n);
    } else if (at(Tok::kLParen)) {
      uint32_t open = tok_.start;
      advance();
      NodeId args = arguments_list(false);
      expect(Tok::kRParen);
      // A sole, unparenthesized generator argument, as in `f(x for x in y)`, has its span widened
      // to the call's parentheses; `f((x for x in y))` keeps its own.
      if (args && tree[args].kind == NodeKind::kGeneratorExp && !tree[args].next && !(tree[args].flags & kFlagParenthesized)) {
        // A lone generator argument takes the call's parentheses.
        Node& g = tree.at(args);
        g.start = open;
        g.end = prev_end_;
      }
      e = add(NodeKind::kCall, start, e, args);
    } else if (at(Tok::kLBracket)) {
      advance();
      NodeId key = slices();
      expect(Tok::kRBracket);
      e = add(NodeKind::kSubscript, start, e, key);
    } else {
      return e;
    }
  }
}

// Each branch consumes its tokens; an unexpected token fails, and fail does not return.
NodeId Parser::atom() {
  uint32_t start = tok_.start;
  switch (tok_.kind) {
    case Tok::kName:
      return name_node(NodeKind::kName);
    case Tok::kTrue:
    case Tok::kFalse:
    case Tok::kNone:
    case Tok::kEllipsis: {
      ConstantKind k = at(Tok::kTrue) ? ConstantKind::kTrue
                       : at(Tok::kFalse) ? ConstantKind::kFalse
                       : at(Tok::kNone) ? ConstantKind::kNone : ConstantKind::kEllipsis;
      advance();
      return add(NodeKind::kConstant, start, 0, 0, 0, static_cast<uint8_t>(k));
    }
    case Tok::kNumber: {
      // The number token's prefix field is kept as the node's op.
      uint8_t kind = tok_.prefix;
      advance();
      return add(NodeKind::kNumber, start, 0, 0, 0, kind);
    }
    case Tok::kString:
    case Tok::kFStringStart:
      return strings();
    case Tok::kLParen: return paren_atom();
    case Tok::kLBracket: return list_atom();
    case Tok::kLBrace: return brace_atom();
    default:
      fail("invalid syntax");
  }
}

NodeId Parser::yield_expression() {
  uint32_t start = tok_.start;
  advance();
  if (eat(Tok::kFrom)) {
    NodeId v = expression();
    return add(NodeKind::kYieldFrom, start, v);
  }
  // A bare `yield` before `)`, a newline or another token that cannot start an expression has no
  // value (0).
  NodeId v = starts_expression(tok_.kind) ? star_expressions() : 0;
  return add(NodeKind::kYield, start, v);
}

// `()` is an empty tuple, `(yield ...)`, `(x for ...)` and `(a,)` get their own nodes, and a plain
// `(x)` returns x itself with kFlagParenthesized set instead of a wrapper node, so its span stays
// that of x.
NodeId Parser::paren_atom() {
  DepthGuard guard(*this);
  uint32_t start = tok_.start;
  advance();
  if (eat(Tok::kRParen)) return add(NodeKind::kTuple, start, 0, 0, 0, 0, kFlagParenthesized);
  if (at(Tok::kYield)) {
    NodeId y = yield_expression();
    expect(Tok::kRParen);
    tree.at(y).flags |= kFlagParenthesized;
    return y;
  }
  NodeId first = star_named_expression();
  if (at(Tok::kFor) || at(Tok::kAsync)) {
    if (tree[first].kind == NodeKind::kStarred) fail_node(tree[first], "iterable unpacking cannot be used in comprehension");
    NodeId comps = comprehensions();
    expect(Tok::kRParen);
    return add(NodeKind::kGeneratorExp, start, first, comps, 0, 0, kFlagParenthesized);
  }
  if (at(Tok::kComma)) {
    List elts;
    append(elts, first);
    while (eat(Tok::kComma)) {
      if (at(Tok::kRParen)) break;
      append(elts, star_named_expression());
    }
    expect(Tok::kRParen);
    return add(NodeKind::kTuple, start, elts.head, 0, 0, 0, kFlagParenthesized);
  }
  expect(Tok::kRParen);
  // `(*a)` without a comma is rejected; `(*a,)` went through the tuple branch.
  if (tree[first].kind == NodeKind::kStarred) fail_node(tree[first], "cannot use starred expression here");
  tree.at(first).flags |= kFlagParenthesized;
  return first;
}

NodeId Parser::list_atom() {
  DepthGuard guard(*this);
  uint32_t start = tok_.start;
  advance();
  // A trailing comma is accepted, as in `[a, b,]`, and starred items are allowed outside
  // comprehensions.
  if (eat(Tok::kRBracket)) return add(NodeKind::kList, start);
  NodeId first = star_named_expression();
  if (at(Tok::kFor) || at(Tok::kAsync)) {
    if (tree[first].kind == NodeKind::kStarred) fail_node(tree[first], "iterable unpacking cannot be used in comprehension");
    NodeId comps = comprehensions();
    expect(Tok::kRBracket);
    return add(NodeKind::kListComp, start, first, comps);
  }
  List elts;
  append(elts, first);
  while (eat(Tok::kComma)) {
    if (at(Tok::kRBracket)) break;
    append(elts, star_named_expression());
  }
  expect(Tok::kRBracket);
  return add(NodeKind::kList, start, elts.head);
}

// The first item decides between dict and set, and `{}` is an empty dict. Dict items are one list
// in which keys and values alternate and each `**` item is a single DictUnpack: `{a: 1, **b}`
// lists a, 1, DictUnpack(b).
NodeId Parser::brace_atom() {
  DepthGuard guard(*this);
  uint32_t start = tok_.start;
  advance();
  if (eat(Tok::kRBrace)) return add(NodeKind::kDict, start);
  List items;
  bool is_dict;
  if (at(Tok::kDoubleStar)) {
    uint32_t s = tok_.start;
    advance();
    NodeId v = bitwise_or();
    append(items, add(NodeKind::kDictUnpack, s, v));
    if (at(Tok::kFor) || at(Tok::kAsync)) fail("dict unpacking cannot be used in dict comprehension");
    is_dict = true;
  } else {
    NodeId first = star_named_expression();
    NodeKind fk = tree[first].kind;
    if (at(Tok::kColon)) {
      // A starred key is rejected, and so is an unparenthesized `:=` key: `{x := 1: 2}` fails,
      // while `{(x := 1): 2}` parses.
      if (fk == NodeKind::kStarred || (fk == NodeKind::kNamedExpr && !(tree[first].flags & kFlagParenthesized)))
        fail("invalid syntax");
      advance();
      NodeId value = expression();
      if (at(Tok::kFor) || at(Tok::kAsync)) {
        NodeId comps = comprehensions();
        expect(Tok::kRBrace);
        return add(NodeKind::kDictComp, start, first, value, comps);
      }
      append(items, first);
      append(items, value);
      is_dict = true;
    } else {
      if (at(Tok::kFor) || at(Tok::kAsync)) {
        if (fk == NodeKind::kStarred) fail("iterable unpacking cannot be used in comprehension");
        NodeId comps = comprehensions();
        expect(Tok::kRBrace);
        return add(NodeKind::kSetComp, start, first, comps);
      }
      append(items, first);
      is_dict = false;
    }
  }
  while (eat(Tok::kComma)) {
    if (at(Tok::kRBrace)) break;
    if (is_dict) {
      if (at(Tok::kDoubleStar)) {
        uint32_t s = tok_.start;
        advance();
        NodeId v = bitwise_or();
        append(items, add(NodeKind::kDictUnpack, s, v));
        continue;
      }
      NodeId key = expression();
      expect(Tok::kColon);
      append(items, key);
      append(items, expression());
    } else {
      append(items, star_named_expression());
    }
  }
  expect(Tok::kRBrace);
  return add(is_dict ? NodeKind::kDict : NodeKind::kSet, start, items.head);
}

NodeId Parser::comprehensions() {
  List comps;
  // Each `for` clause, with an optional `async` before it, becomes one Comprehension. The iterable
  // and the filters are read at the disjunction level, so an `if` after the iterable starts a
  // filter rather than a conditional.
  while (at(Tok::kFor) || (at(Tok::kAsync) && peek(1).kind == Tok::kFor)) {
    uint32_t start = tok_.start;
    uint16_t flags = 0;
    if (eat(Tok::kAsync)) flags = kFlagAsync;
    expect(Tok::kFor);
    NodeId target = targets_list();
    expect(Tok::kIn);
    NodeId iter = disjunction();
    List ifs;
    while (eat(Tok::kIf)) append(ifs, disjunction());
    append(comps, add(NodeKind::kComprehension, start, target, iter, ifs.head, 0, flags));
  }
  // An `async` not followed by `for` cannot end a comprehension.
  if (at(Tok::kAsync)) fail("invalid syntax");
  return comps.head;
}

// Targets of `for` loops and comprehensions, up to `in`.
NodeId Parser::targets_list() {
  uint32_t start = tok_.start;
  auto element = [&]() -> NodeId {
    if (!at(Tok::kStar)) return bitwise_or();
    uint32_t s = tok_.start;
    advance();
    NodeId v = bitwise_or();
    return add(NodeKind::kStarred, s, v);
  };
  NodeId first = element();
  if (!at(Tok::kComma)) {
    set_target(first, Ctx::kStore, true);
    return first;
  }
  List elts;
  append(elts, first);
  while (eat(Tok::kComma)) {
    if (at(Tok::kIn)) break;
    append(elts, element());
  }
  NodeId t = add(NodeKind::kTuple, start, elts.head);
  set_target(t, Ctx::kStore, true);
  return t;
}

// Call arguments or class bases, up to the closing parenthesis: positional
// arguments, then keywords, with the unpacking rules of the grammar.
NodeId Parser::arguments_list(bool class_bases) {
  List args;
  bool seen_keyword = false, seen_kw_unpack = false;
  uint32_t count = 0;
  while (!at(Tok::kRParen)) {
    uint32_t start = tok_.start;
    NodeId arg;
    if (eat(Tok::kStar)) {
      if (seen_kw_unpack) fail_at(start, "iterable argument unpacking follows keyword argument unpacking");
      NodeId v = expression();
      arg = add(NodeKind::kStarred, start, v);
    } else if (eat(Tok::kDoubleStar)) {
      NodeId v = expression();
      arg = add(NodeKind::kKeyword, start, 0, v);
      seen_kw_unpack = true;
    } else if (at(Tok::kName) && peek(1).kind == Tok::kEqual) {
      NodeId name = identifier();
      advance();  // =
      NodeId v = expression();
      arg = add(NodeKind::kKeyword, start, name, v);
      seen_keyword = true;
    } else {
      arg = named_expression();
      // A non-name before `=`, as in `f(a.b=1)`, gets this message.
      if (at(Tok::kEqual)) fail("expression cannot contain assignment, perhaps you meant \"==\"?");
      if (at(Tok::kFor) || at(Tok::kAsync)) {
        if (class_bases || count > 0) fail_at(start, "Generator expression must be parenthesized");
        NodeId comps = comprehensions();
        arg = add(NodeKind::kGeneratorExp, start, arg, comps);
        if (!at(Tok::kRParen)) fail_at(start, "Generator expression must be parenthesized");
      }
      if (seen_kw_unpack) fail_at(start, "positional argument follows keyword argument unpacking");
      if (seen_keyword) fail_at(start, "positional argument follows keyword argument");
    }
    append(args, arg);
    ++count;
    if (!eat(Tok::kComma)) break;
  }
  return args.head;
}

// Reads one subscript item: `a[1:2:3]` gives a Slice of three parts, and `a[:]` or `a[::]` a Slice
// whose parts are all 0. An upper bound or step is absent when the next token is `:`, `,` or `]`.
NodeId Parser::slice_item() {
  uint32_t start = tok_.start;
  if (at(Tok::kStar)) {
    advance();
    NodeId v = expression();
    return add(NodeKind::kStarred, start, v);
  }
  NodeId lower = 0;
  if (!at(Tok::kColon)) {
    NodeId e = named_expression();
    if (!at(Tok::kColon)) return e;
    // `a[x := 1]` is allowed, but an unparenthesized `:=` as the lower bound of a slice is not.
    if (tree[e].kind == NodeKind::kNamedExpr && !(tree[e].flags & kFlagParenthesized)) fail("invalid syntax");
    lower = e;
  }
  advance();  // :
  NodeId upper = 0, step = 0;
  if (!at(Tok::kColon) && !at(Tok::kComma) && !at(Tok::kRBracket)) upper = expression();
  if (eat(Tok::kColon)) {
    if (!at(Tok::kComma) && !at(Tok::kRBracket)) step = expression();
  }
  return add(NodeKind::kSlice, start, lower, upper, step);
}

NodeId Parser::slices() {
  uint32_t start = tok_.start;
  NodeId first = slice_item();
  if (!at(Tok::kComma)) {
    // A lone starred index, `a[*b]`, is wrapped in a one-element tuple; other single items are
    // returned as they are.
    if (tree[first].kind == NodeKind::kStarred) return add(NodeKind::kTuple, start, first);
    return first;
  }
  List elts;
  append(elts, first);
  while (eat(Tok::kComma)) {
    if (at(Tok::kRBracket)) break;
    append(elts, slice_item());
  }
  return add(NodeKind::kTuple, start, elts.head);
}

// Adjacent string literals: one node for the whole concatenation.
NodeId Parser::strings() {
  uint32_t start = tok_.start;
  bool any_bytes = false, any_text = false, any_format = false;
  uint32_t templates = 0, parts = 0;
  List fields;
  std::string scratch;
  while (at(Tok::kString) || at(Tok::kFStringStart)) {
    ++parts;
    if (at(Tok::kString)) {
      if (tok_.prefix & kPrefixBytes) any_bytes = true;
      else any_text = true;
      if (tok_.cooked && !decode_string_part(text_, part_of(tok_), &scratch))
        fail(tok_.prefix & kPrefixBytes ? "invalid escape or non-ASCII character in bytes literal"
                                        : "invalid escape in string literal");
      advance();
    } else {
      bool is_template = tok_.prefix & kPrefixTemplate;
      any_text = true;
      if (is_template) ++templates;
      else any_format = true;
      fstring(fields, is_template);
    }
  }
  if (any_bytes && any_text) fail_at(start, "cannot mix bytes and nonbytes literals");
  if (templates && templates != parts) fail_at(start, "cannot mix t-string literals with string or bytes literals");
  if (templates) return add(NodeKind::kTemplateStr, start, fields.head);
  if (any_format) return add(NodeKind::kJoinedStr, start, fields.head);
  return add(NodeKind::kString, start, 0, 0, 0, 0, any_bytes ? kFlagBytes : 0);
}

void Parser::fstring(List& fields, bool template_string) {
  uint8_t prefix = tok_.prefix;
  advance();  // FSTRING_START
  std::string scratch;
  for (;;) {
    if (at(Tok::kFStringMiddle)) {
      // Only non-raw literal text holding a backslash is checked, decoded as a plain single-quoted
      // piece.
      if (!(prefix & kPrefixRaw) && text_of(tok_).find('\\') != std::string_view::npos) {
        StringPart piece{tok_.start, tok_.end, tok_.start, tok_.end, static_cast<uint8_t>(prefix & kPrefixRaw), false};
        if (!decode_string_part(text_, piece, &scratch)) fail("invalid escape in f-string");
      }
      advance();
    } else if (at(Tok::kLBrace)) {
      append(fields, replacement_field(template_string));
    } else if (at(Tok::kFStringEnd)) {
      advance();
      return;
    } else {
      fail("invalid syntax");
    }
  }
}

// Reads `{value=!c:spec}`. The value may be a yield or a tuple, `=` sets kFlagDebug, and the
// format spec becomes a JoinedStr from just after the colon to the token that ends it, holding the
// nested fields, as in `{x:{w}}`.
NodeId Parser::replacement_field(bool template_string) {
  uint32_t start = tok_.start;
  advance();  // {
  if (at(Tok::kRBrace)) fail("f-string: valid expression required before '}'");
  NodeId value = at(Tok::kYield) ? yield_expression() : star_expressions();
  uint16_t flags = 0;
  if (eat(Tok::kEqual)) flags |= kFlagDebug;
  uint8_t conversion = 0;
  if (at(Tok::kExclamation)) {
    uint32_t bang_end = tok_.end;
    advance();
    // The conversion letter must touch the `!`: `{x! r}` fails.
    if (!at(Tok::kName) || tok_.start != bang_end) fail("f-string: invalid conversion character");
    std::string_view c = text_of(tok_);
    if (c != "s" && c != "r" && c != "a") fail("f-string: invalid conversion character");
    // The conversion is stored as the character code of s, r or a; 0 means none.
    conversion = static_cast<uint8_t>(c[0]);
    advance();
  }
  NodeId spec = 0;
  if (at(Tok::kColon)) {
    uint32_t spec_start = tok_.end;
    advance();
    List spec_fields;
    std::string scratch;
    for (;;) {
      if (at(Tok::kFStringMiddle)) {
        advance();
      } else if (at(Tok::kLBrace)) {
        append(spec_fields, replacement_field(template_string));
      } else {
        break;
      }
    }
    Node n{NodeKind::kJoinedStr, 0, 0, spec_start, tok_.start, 0, spec_fields.head, 0, 0};
    spec = store(n);
  }
  if (!at(Tok::kRBrace)) fail("f-string: expecting '}'");
  advance();
  return add(template_string ? NodeKind::kInterpolation : NodeKind::kFormattedValue, start, value, spec, 0, conversion,
             flags);
}

}  // namespace vrn::py
