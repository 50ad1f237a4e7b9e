// Expressions, arrow functions, literals and assignment targets.
#include "lang/javascript/parser_impl.h"

namespace vrn::js {

int binary_precedence(Tok k) {
  switch (k) {
    case Tok::kQuestionQuestion: return 1;
    case Tok::kPipePipe: return 2;
    case Tok::kAmpAmp: return 3;
    case Tok::kPipe: return 4;
    case Tok::kCaret: return 5;
    case Tok::kAmp: return 6;
    case Tok::kEqEq:
    case Tok::kNotEq:
    case Tok::kEqEqEq:
    case Tok::kNotEqEq: return 7;
    case Tok::kLt:
    case Tok::kGt:
    case Tok::kLtEq:
    case Tok::kGtEq:
    case Tok::kInstanceof:
    case Tok::kIn: return 8;
    case Tok::kShl:
    case Tok::kShr:
    case Tok::kUShr: return 9;
    case Tok::kPlus:
    case Tok::kMinus: return 10;
    case Tok::kStar:
    case Tok::kSlash:
    case Tok::kPercent: return 11;
    case Tok::kStarStar: return 12;
    default: return 0;
  }
}

namespace {
// `as` and `satisfies` bind like `<`. In `a + b as T` the inner call at level 10 stops at `as`, so
// the result is `(a + b) as T`.
constexpr int kRelationalPrecedence = 8;
}

// Used after `yield` to decide whether an argument follows. Tokens that can only close or continue
// an expression return false. Binary operators also return false, except `+` and `-` (unary
// forms), `/` (a regex) and `<` (JSX or a type assertion), which can also begin an expression.
bool Parser::starts_expression(Tok k) const {
  switch (k) {
    case Tok::kRParen:
    case Tok::kRBracket:
    case Tok::kRBrace:
    case Tok::kComma:
    case Tok::kSemicolon:
    case Tok::kColon:
    case Tok::kEof:
    case Tok::kArrow:
    case Tok::kIn:
    case Tok::kInstanceof:
    case Tok::kQuestion:
    case Tok::kEq:
    case Tok::kTemplateMiddle:
    case Tok::kTemplateTail:
      return false;
    default:
      if (is_assign_op(k)) return false;
      if (binary_precedence(k) && k != Tok::kPlus && k != Tok::kMinus && k != Tok::kSlash && k != Tok::kLt) return false;
      return true;
  }
}

NodeId Parser::parse_expression() {
  uint32_t start = tok().start;
  NodeId first = parse_assignment();
  // A single expression is returned as is. A sequence node is made only when a comma follows.
  if (!at(Tok::kComma)) return first;
  ListBuilder list;
  list.add(ast_, first);
  while (eat(Tok::kComma) && !failed()) list.add(ast_, parse_assignment());
  return mk(NodeKind::kSequenceExpression, start, prev_end_, list.head);
}

NodeId Parser::parse_identifier_reference() {
  if (!is_word(t()) || is_reserved_word(t())) {
    unexpected();
    return mk(NodeKind::kIdentifierReference, tok().start, tok().start);
  }
  // In strict code a strict-mode reserved word used as a name is a recoverable error, and the
  // reference is still built.
  if (strict_ && is_strict_reserved(t()) && !(at(Tok::kYield) && !in_generator_ && !strict_))
    error(tok().start, tok().end, "reserved word in strict mode");
  NodeId id = ident(NodeKind::kIdentifierReference);
  // Names read inside a type are flagged so that later stages can tell type references from value
  // references.
  if (in_type_) nd(id).flags |= kFlagTypeRef;
  return id;
}

// Tries the special forms first: yield, parenthesized and async arrows, and TypeScript generic
// arrows. It then parses a conditional expression, which may turn out to be a bare-identifier
// arrow parameter or the left side of an assignment.
NodeId Parser::parse_assignment() {
  DepthGuard guard(this);
  // After a fatal stop, it returns an empty node without consuming tokens, so every caller unwinds
  // quickly.
  if (failed()) return mk(NodeKind::kInvalid, tok().start, tok().start);
  uint32_t start = tok().start;
  switch (t()) {
    case Tok::kYield:
      if (in_generator_) {
        next();
        uint16_t flags = 0;
        NodeId arg = 0;
        // A line break ends the yield, so `yield\nx` yields nothing and x becomes the next
        // statement.
        if (!tok().nl_before) {
          if (eat(Tok::kStar)) {
            flags = kFlagDelegate;
            arg = parse_assignment();
          } else if (starts_expression(t())) {
            arg = parse_assignment();
          }
        }
        NodeId y = mk(NodeKind::kYieldExpression, start, prev_end_, arg);
        nd(y).flags = flags;
        return y;
      }
      break;
    case Tok::kLParen:
      // The cheap scan runs first, so the costly speculative try happens only for heads that look
      // like parameter lists.
      if (arrow_ahead_at_paren()) {
        if (NodeId arrow = try_parse_arrow(start, 0)) return arrow;
      }
      break;
    case Tok::kAsync: {
      Token nx = peek();
      // With a line break after `async`, it is a plain identifier, and no async arrow can start
      // here.
      if (nx.nl_before) break;
      if (nx.kind == Tok::kLParen || (nx.kind == Tok::kLt && type_.typescript)) {
        Checkpoint c = save();
        next();
        if (NodeId arrow = try_parse_arrow(start, kFlagAsync)) return arrow;
        restore(c);
      } else if (is_word(nx.kind) && !is_reserved_word(nx.kind)) {
        // async x => ...
        Checkpoint c = save();
        next();
        Token param_tok = tok();
        next();
        // A line break before `=>` is not allowed, so `async x\n=> y` rolls back and reads `async`
        // as a name.
        if (at(Tok::kArrow) && !tok().nl_before) {
          NodeId arrow = mk(NodeKind::kArrowFunction, start, start);
          nd(arrow).flags = kFlagAsync;
          NodeId id = name_node(NodeKind::kBindingIdentifier, param_tok);
          nd(arrow).c = mk(NodeKind::kFormalParameter, param_tok.start, param_tok.end, 0, id);
          next();
          return parse_arrow_body(arrow);
        }
        restore(c);
      }
      break;
    }
    case Tok::kLt:
      if (type_.typescript) {
        // Without JSX, any `<` here is tried as a generic arrow. With JSX, only the shapes tested
        // below are tried; anything else, such as `<T extends>` or `<T>`, stays a JSX element.
        bool try_arrow = !type_.jsx;
        if (type_.jsx) {
          // <T,>, <T = X>, <const T>, <T extends X> (but not <T extends> or
          // <T extends={...}>, which are JSX) start generic arrows.
          Checkpoint c = save();
          next();
          eat(Tok::kConst);
          if (is_word(t())) {
            next();
            if (at(Tok::kComma) || at(Tok::kEq)) {
              try_arrow = true;
            } else if (at(Tok::kExtends)) {
              next();
              try_arrow = !at(Tok::kEq) && !at(Tok::kGt) && !at(Tok::kSlash);
            }
          }
          restore(c);
        }
        if (try_arrow) {
          if (NodeId arrow = try_parse_arrow(start, 0)) return arrow;
        }
      }
      break;
    default:
      break;
  }
  NodeId left = parse_conditional(start, 0);
  if (failed()) return left;
  // The span check requires that the identifier is everything parsed since start, so a lone name
  // before `=>` becomes the arrow's parameter.
  if (at(Tok::kArrow) && !tok().nl_before && nd(left).kind == NodeKind::kIdentifierReference &&
      nd(left).end - nd(left).start == prev_end_ - start) {
    // x => ...: the identifier becomes the parameter, a node of its own (a
    // binding has room for a type that a reference lacks).
    Node binding = nd(left);
    binding.kind = NodeKind::kBindingIdentifier;
    binding.flags &= ~kFlagTypeRef;
    // The binding gets no children. c is kept only for an escaped name, where it holds the cooked
    // text.
    binding.a = binding.b = 0;
    if (!(binding.flags & kFlagEscaped)) binding.c = 0;
    NodeId param = ast_.add(binding);
    // The name moves from the reference count to the binding count, so the totals passed to
    // set_counts stay exact.
    --reference_count_;
    ++binding_count_;
    NodeId arrow = mk(NodeKind::kArrowFunction, start, start);
    nd(arrow).c = mk(NodeKind::kFormalParameter, binding.start, binding.end, 0, param);
    next();
    return parse_arrow_body(arrow);
  }
  if (is_assign_op(t())) {
    Tok op = t();
    // With `=`, the left side is converted into a pattern, such as `[a, b] = c`. Compound
    // operators require a simple target instead, so `[a] += 1` is an error while `(a) += 1` is
    // accepted.
    if (op == Tok::kEq) {
      left = to_assignment_target(left, false);
    } else {
      NodeKind k = nd(left).kind;
      bool simple = k == NodeKind::kIdentifierReference || k == NodeKind::kStaticMemberExpression ||
                    k == NodeKind::kComputedMemberExpression || k == NodeKind::kPrivateMemberExpression ||
                    k == NodeKind::kParenthesizedExpression || k == NodeKind::kTSAsExpression ||
                    k == NodeKind::kTSNonNullExpression || k == NodeKind::kTSSatisfiesExpression ||
                    k == NodeKind::kTSTypeAssertion;
      if (!simple) error(nd(left).start, nd(left).end, "invalid assignment target");
    }
    next();
    NodeId right = parse_assignment();
    NodeId a = mk(NodeKind::kAssignmentExpression, start, prev_end_, left, right);
    // The operator token is stored in the node's op byte.
    nd(a).op = static_cast<uint8_t>(op);
    return a;
  }
  return left;
}

NodeId Parser::parse_conditional(uint32_t start, NodeId) {
  NodeId first = parse_unary();
  NodeId test = parse_binary(0, first, start);
  if (!at(Tok::kQuestion)) return test;
  next();
  bool saved = allow_in_;
  // The middle of a conditional always allows `in`, even inside a for-loop head. The alternate
  // keeps the caller's setting.
  allow_in_ = true;
  NodeId cons = parse_assignment();
  allow_in_ = saved;
  expect(Tok::kColon);
  NodeId alt = parse_assignment();
  return mk(NodeKind::kConditionalExpression, start, prev_end_, test, cons, alt);
}

// Precedence climbing. The right operand is parsed at the operator's own level, which makes `a - b
// - c` group as `(a - b) - c`. `**` passes one level lower, so `a ** b ** c` groups as `a ** (b **
// c)`.
NodeId Parser::parse_binary(int min_prec, NodeId left, uint32_t start) {
  DepthGuard guard(this);
  for (;;) {
    if (failed()) return left;
    Tok op = t();
    // An `as` on a new line is not an operator, so automatic semicolon insertion ends the
    // expression there.
    if ((op == Tok::kAs || op == Tok::kSatisfies) && !tok().nl_before && type_.typescript) {
      if (kRelationalPrecedence <= min_prec) break;
      next();
      NodeId type;
      // `as const` is stored as a type reference to the name `const`.
      if (op == Tok::kAs && at(Tok::kConst)) {
        NodeId name = mk(NodeKind::kIdentifierName, tok().start, tok().end);
        next();
        type = mk(NodeKind::kTSTypeReference, nd(name).start, prev_end_, name);
      } else {
        type = parse_type();
      }
      left = mk(op == Tok::kAs ? NodeKind::kTSAsExpression : NodeKind::kTSSatisfiesExpression, start, prev_end_, left,
                type);
      continue;
    }
    int prec = binary_precedence(op);
    if (prec == 0 || prec <= min_prec) break;
    // With allow_in_ off, as in a for-loop head, `in` ends the expression instead of being a
    // binary operator.
    if (op == Tok::kIn && !allow_in_) break;
    next();
    uint32_t rstart = tok().start;
    NodeId right = parse_unary();
    right = parse_binary(op == Tok::kStarStar ? prec - 1 : prec, right, rstart);
    bool logical = op == Tok::kAmpAmp || op == Tok::kPipePipe || op == Tok::kQuestionQuestion;
    left = mk(logical ? NodeKind::kLogicalExpression : NodeKind::kBinaryExpression, start, prev_end_, left, right);
    nd(left).op = static_cast<uint8_t>(op);
  }
  return left;
}

NodeId Parser::parse_unary() {
  DepthGuard guard(this);
  if (failed()) return mk(NodeKind::kInvalid, tok().start, tok().start);
  uint32_t start = tok().start;
  switch (t()) {
    case Tok::kDelete:
    case Tok::kVoid:
    case Tok::kTypeof:
    case Tok::kPlus:
    case Tok::kMinus:
    case Tok::kBang:
    case Tok::kTilde: {
      Tok op = t();
      next();
      NodeId arg = parse_unary();
      // `delete x` in strict code is a recoverable error. `delete x.y` is accepted.
      if (op == Tok::kDelete && strict_ && nd(arg).kind == NodeKind::kIdentifierReference)
        error(start, prev_end_, "delete of a name in strict mode");
      NodeId u = mk(NodeKind::kUnaryExpression, start, prev_end_, arg);
      nd(u).op = static_cast<uint8_t>(op);
      return u;
    }
    case Tok::kPlusPlus:
    case Tok::kMinusMinus: {
      Tok op = t();
      next();
      NodeId arg = parse_unary();
      NodeId u = mk(NodeKind::kUpdateExpression, start, prev_end_, arg);
      nd(u).op = static_cast<uint8_t>(op);
      nd(u).flags = kFlagPrefix;
      return u;
    }
    case Tok::kAwait:
      // `await` is an operator in async functions and at the top level of a module. Elsewhere it
      // falls through and is read as a name.
      if (in_async_ || (type_.module && !in_function_)) {
        next();
        NodeId arg = parse_unary();
        return mk(NodeKind::kAwaitExpression, start, prev_end_, arg);
      }
      break;
    case Tok::kLt:
      // `<T>expr` is a type assertion only when JSX is off. With JSX on, the same text is an
      // element.
      if (type_.typescript && !type_.jsx) {
        next();
        bool saved = in_type_;
        in_type_ = true;
        NodeId type;
        if (at(Tok::kConst)) {  // <const>[...]
          NodeId name = mk(NodeKind::kIdentifierName, tok().start, tok().end);
          next();
          type = mk(NodeKind::kTSTypeReference, nd(name).start, prev_end_, name);
        } else {
          type = parse_type();
        }
        in_type_ = saved;
        expect_gt();
        NodeId expr = parse_unary();
        return mk(NodeKind::kTSTypeAssertion, start, prev_end_, type, expr);
      }
      break;
    default:
      break;
  }
  NodeId expr = parse_lhs(true);
  // A postfix `++` must be on the same line, so `a\n++b` increments b.
  if ((at(Tok::kPlusPlus) || at(Tok::kMinusMinus)) && !tok().nl_before) {
    Tok op = t();
    next();
    NodeId u = mk(NodeKind::kUpdateExpression, start, prev_end_, expr);
    nd(u).op = static_cast<uint8_t>(op);
    return u;
  }
  return expr;
}

NodeId Parser::parse_lhs(bool allow_call) {
  uint32_t start = tok().start;
  NodeId expr = at(Tok::kNew) ? parse_new() : parse_primary();
  return parse_member_suffixes(expr, start, allow_call);
}

NodeId Parser::parse_new() {
  uint32_t start = tok().start;
  DepthGuard guard(this);
  // `new.target` is handled first. Otherwise the callee is parsed without calls, so `new A(x)`
  // gives the arguments to new and not to a call on A.
  next();  // 'new'
  if (at(Tok::kDot)) {
    // The meta node covers the three bytes of `new`.
    NodeId meta = mk(NodeKind::kIdentifierName, start, start + 3);
    next();
    if (!at(Tok::kTarget)) {
      unexpected();
      return meta;
    }
    NodeId prop = ident(NodeKind::kIdentifierName);
    return mk(NodeKind::kMetaProperty, start, prev_end_, meta, prop);
  }
  uint32_t cstart = tok().start;
  NodeId callee = at(Tok::kNew) ? parse_new() : parse_primary();
  callee = parse_member_suffixes(callee, cstart, false);
  NodeId targs = 0;
  // `new C<T>()` reaches this point as an instantiation expression. Its type arguments are split
  // off and stored on the new expression.
  if (nd(callee).kind == NodeKind::kTSInstantiationExpression) {
    targs = nd(callee).b;
    callee = nd(callee).a;
  }
  ListBuilder args;
  bool has_args = at(Tok::kLParen);
  if (has_args) parse_arguments(&args);
  return mk(NodeKind::kNewExpression, start, prev_end_, callee, targs, args.head);
}

// A trailing comma is accepted: in `f(a,)` the comma is eaten, and the loop then stops at `)`.
void Parser::parse_arguments(ListBuilder* list) {
  expect(Tok::kLParen);
  bool saved = allow_in_;
  allow_in_ = true;
  while (!at(Tok::kRParen) && !failed()) {
    if (at(Tok::kEllipsis)) {
      uint32_t start = tok().start;
      next();
      NodeId arg = parse_assignment();
      list->add(ast_, mk(NodeKind::kSpreadElement, start, prev_end_, arg));
    } else {
      list->add(ast_, parse_assignment());
    }
    if (!eat(Tok::kComma)) break;
  }
  allow_in_ = saved;
  expect(Tok::kRParen);
}

// Applies member accesses, calls, tagged templates, non-null assertions and type arguments left to
// right. Each one wraps the previous expression and keeps the same start offset.
NodeId Parser::parse_member_suffixes(NodeId expr, uint32_t start, bool allow_call) {
  for (;;) {
    if (failed()) return expr;
    switch (t()) {
      case Tok::kDot: {
        next();
        if (at(Tok::kPrivateName)) {
          NodeId prop = ident(NodeKind::kPrivateIdentifier);
          expr = mk(NodeKind::kPrivateMemberExpression, start, prev_end_, expr, prop);
        } else {
          NodeId prop = ident(NodeKind::kIdentifierName);
          expr = mk(NodeKind::kStaticMemberExpression, start, prev_end_, expr, prop);
        }
        continue;
      }
      case Tok::kQuestionDot: {
        // Optional chaining is not allowed in a `new` callee, so `new a?.b()` ends in a fatal
        // stop.
        if (!allow_call) {
          unexpected();
          return expr;
        }
        next();
        if (at(Tok::kLParen)) {
          ListBuilder args;
          parse_arguments(&args);
          expr = mk(NodeKind::kCallExpression, start, prev_end_, expr, 0, args.head);
        } else if (at(Tok::kLBracket)) {
          next();
          bool saved = allow_in_;
          allow_in_ = true;
          NodeId prop = parse_expression();
          allow_in_ = saved;
          expect(Tok::kRBracket);
          expr = mk(NodeKind::kComputedMemberExpression, start, prev_end_, expr, prop);
        } else if (at(Tok::kLt) && type_.typescript) {
          NodeId targs = parse_type_arguments();
          ListBuilder args;
          parse_arguments(&args);
          expr = mk(NodeKind::kCallExpression, start, prev_end_, expr, targs, args.head);
        } else if (at(Tok::kPrivateName)) {
          NodeId prop = ident(NodeKind::kPrivateIdentifier);
          expr = mk(NodeKind::kPrivateMemberExpression, start, prev_end_, expr, prop);
        } else {
          NodeId prop = ident(NodeKind::kIdentifierName);
          expr = mk(NodeKind::kStaticMemberExpression, start, prev_end_, expr, prop);
        }
        // The flag marks an optional link. to_assignment_target rejects it, so `a?.b = 1` is an
        // error.
        nd(expr).flags |= kFlagOptional;
        continue;
      }
      case Tok::kLBracket: {
        next();
        bool saved = allow_in_;
        allow_in_ = true;
        NodeId prop = parse_expression();
        allow_in_ = saved;
        expect(Tok::kRBracket);
        expr = mk(NodeKind::kComputedMemberExpression, start, prev_end_, expr, prop);
        continue;
      }
      case Tok::kLParen: {
        // Without calls, the `(` is left for parse_new to take as its arguments.
        if (!allow_call) return expr;
        ListBuilder args;
        parse_arguments(&args);
        expr = mk(NodeKind::kCallExpression, start, prev_end_, expr, 0, args.head);
        continue;
      }
      case Tok::kNoSubstTemplate:
      case Tok::kTemplateHead: {
        NodeId quasi = parse_template(NodeKind::kTemplateLiteral, true);
        expr = mk(NodeKind::kTaggedTemplate, start, prev_end_, expr, 0, quasi);
        continue;
      }
      case Tok::kBang:
        // A `!` on a new line is not a non-null assertion.
        if (type_.typescript && !tok().nl_before) {
          next();
          expr = mk(NodeKind::kTSNonNullExpression, start, prev_end_, expr);
          continue;
        }
        return expr;
      case Tok::kLt:
      case Tok::kShl:
        if (type_.typescript) {
          NodeId targs = 0;
          // In `f<<T>() => T>(x)`, the lexer reads `<<`. split_lt turns the first `<` into its own
          // token, and the checkpoint undoes the split if no type arguments follow.
          if (at(Tok::kShl)) {
            Checkpoint c = save();
            lx_.split_lt();
            targs = try_parse_type_arguments_in_expression();
            if (!targs) restore(c);
          } else {
            targs = try_parse_type_arguments_in_expression();
          }
          // If no type arguments were found, `<` is a comparison, which parse_binary handles.
          if (!targs) return expr;
          if (at(Tok::kLParen) && allow_call) {
            ListBuilder args;
            parse_arguments(&args);
            expr = mk(NodeKind::kCallExpression, start, prev_end_, expr, targs, args.head);
          } else if (at(Tok::kNoSubstTemplate) || at(Tok::kTemplateHead)) {
            NodeId quasi = parse_template(NodeKind::kTemplateLiteral, true);
            expr = mk(NodeKind::kTaggedTemplate, start, prev_end_, expr, targs, quasi);
          } else {
            // `f<T>` with no call or template after it is an instantiation expression. parse_new
            // unpacks this form.
            expr = mk(NodeKind::kTSInstantiationExpression, start, prev_end_, expr, targs);
          }
          continue;
        }
        return expr;
      default:
        return expr;
    }
  }
}

// The element spans exclude the delimiters. For `` `a${ `` the span runs from start + 1 to end -
// 2, skipping the backtick and `${`. A continuation `}b${` skips `}` and `${`, and the tail `` }c`
// `` drops only the final backtick.
NodeId Parser::parse_template(NodeKind kind, bool tagged) {
  uint32_t start = tok().start;
  ListBuilder list;
  auto element = [&](uint32_t s, uint32_t e) {
    NodeId el;
    if (tok().escaped) {
      std::string_view cooked = lx_.cook_template(s, e, ast_.text_arena());
      // A tagged template may contain escapes with no value, so the element keeps its raw span and
      // a flag. In an untagged template the same escape is a recoverable error.
      if (tok().invalid_escape) {
        el = mk(NodeKind::kTemplateElement, s, e);
        nd(el).flags |= kFlagInvalidEscape;
        if (!tagged) error(s, e, "invalid escape in template");
      } else {
        el = mk_cooked(NodeKind::kTemplateElement, s, e, cooked);
      }
    } else {
      el = mk(NodeKind::kTemplateElement, s, e);
    }
    list.add(ast_, el);
  };
  if (at(Tok::kNoSubstTemplate)) {
    element(tok().start + 1, tok().end - 1);
    next();
    return mk(kind, start, prev_end_, list.head);
  }
  element(tok().start + 1, tok().end - 2);
  next();
  for (;;) {
    if (failed()) break;
    NodeId part;
    // Template literal types use the same loop, with a type in each hole.
    if (kind == NodeKind::kTSTemplateLiteralType) {
      part = parse_type();
    } else {
      bool saved = allow_in_;
      allow_in_ = true;
      part = parse_expression();
      allow_in_ = saved;
    }
    list.add(ast_, part);
    if (!at(Tok::kRBrace)) {
      unexpected();
      break;
    }
    // The lexer would read `}` as a brace, so it is rescanned as the continuation of the template.
    lx_.rescan_template_continuation();
    if (failed()) break;
    bool tail = at(Tok::kTemplateTail);
    element(tok().start + 1, tok().end - (tail ? 1 : 2));
    next();
    if (tail) break;
  }
  return mk(kind, start, prev_end_, list.head);
}

NodeId Parser::parse_primary() {
  uint32_t start = tok().start;
  switch (t()) {
    case Tok::kThis:
      next();
      return mk(NodeKind::kThisExpression, start, prev_end_);
    case Tok::kSuper: {
      next();
      // `super` must be followed by a call or a member access. A bare `super` ends in a fatal
      // stop.
      if (!at(Tok::kLParen) && !at(Tok::kDot) && !at(Tok::kLBracket)) {
        unexpected();
      }
      return mk(NodeKind::kSuper, start, prev_end_);
    }
    case Tok::kNull:
      next();
      return mk(NodeKind::kNullLiteral, start, prev_end_);
    case Tok::kTrue:
    case Tok::kFalse: {
      bool v = at(Tok::kTrue);
      next();
      NodeId b = mk(NodeKind::kBooleanLiteral, start, prev_end_);
      // op holds the boolean value: 1 for true, 0 for false.
      nd(b).op = v;
      return b;
    }
    case Tok::kNumber:
    case Tok::kBigInt: {
      NodeKind k = at(Tok::kNumber) ? NodeKind::kNumericLiteral : NodeKind::kBigIntLiteral;
      if (tok().legacy_octal && strict_) error(tok().start, tok().end, "octal literal in strict mode");
      next();
      return mk(k, start, prev_end_);
    }
    case Tok::kString:
      return string_literal();
    case Tok::kSlash:
    case Tok::kSlashEq:
      // A slash in primary position starts a regular expression, including `/=`, as in `/=a/`. The
      // token is therefore rescanned as one.
      lx_.rescan_regex();
      if (failed()) return mk(NodeKind::kInvalid, start, start);
      next();
      return mk(NodeKind::kRegExpLiteral, start, prev_end_);
    case Tok::kNoSubstTemplate:
    case Tok::kTemplateHead:
      return parse_template(NodeKind::kTemplateLiteral, false);
    case Tok::kLParen: {
      next();
      bool saved = allow_in_;
      allow_in_ = true;
      NodeId expr = parse_expression();
      allow_in_ = saved;
      expect(Tok::kRParen);
      return mk(NodeKind::kParenthesizedExpression, start, prev_end_, expr);
    }
    case Tok::kLBracket:
      return parse_array_literal();
    case Tok::kLBrace:
      return parse_object_literal();
    case Tok::kFunction:
      return parse_function(start, NodeKind::kFunctionExpression, 0, true);
    case Tok::kAsync: {
      Token nx = peek();
      // `async function` on one line is a function expression. Otherwise `async` is an ordinary
      // name.
      if (nx.kind == Tok::kFunction && !nx.nl_before) {
        next();
        return parse_function(start, NodeKind::kFunctionExpression, kFlagAsync, true);
      }
      return parse_identifier_reference();
    }
    case Tok::kClass:
      return parse_class(start, NodeKind::kClassExpression, 0, 0, true);
    case Tok::kAt: {
      NodeId decorators = parse_decorators();
      if (!at(Tok::kClass)) {
        unexpected();
        return 0;
      }
      return parse_class(start, NodeKind::kClassExpression, decorators, 0, true);
    }
    case Tok::kNew:
      return parse_new();
    // `import.meta` outside a module is a recoverable error. `import(...)` takes an optional
    // second argument and a trailing comma.
    case Tok::kImport: {
      next();
      if (at(Tok::kDot)) {
        NodeId meta = mk(NodeKind::kIdentifierName, start, prev_end_);
        next();
        if (!at(Tok::kMeta)) {
          unexpected();
          return meta;
        }
        if (!type_.module) error(start, tok().end, "import.meta outside a module");
        NodeId prop = ident(NodeKind::kIdentifierName);
        return mk(NodeKind::kMetaProperty, start, prev_end_, meta, prop);
      }
      if (!at(Tok::kLParen)) {
        unexpected();
        return 0;
      }
      next();
      bool saved = allow_in_;
      allow_in_ = true;
      NodeId source = parse_assignment();
      NodeId options = 0;
      if (eat(Tok::kComma) && !at(Tok::kRParen)) {
        options = parse_assignment();
        eat(Tok::kComma);
      }
      allow_in_ = saved;
      expect(Tok::kRParen);
      NodeId imp = mk(NodeKind::kImportExpression, start, prev_end_, source, options);
      // Dynamic imports are collected here for the module record, and a restore trims them again.
      dynamic_imports_.push_back(imp);
      return imp;
    }
    case Tok::kLt:
      if (type_.jsx) return parse_jsx_element_at_lt(JsxAfter::kNormal);
      unexpected();
      return 0;
    case Tok::kPrivateName:
      // A bare private name is allowed only as the left side of `#x in obj`.
      if (peek().kind == Tok::kIn) return ident(NodeKind::kPrivateIdentifier);
      unexpected();
      return 0;
    default:
      break;
  }
  // Contextual keywords are read as names here. `await` and `yield` are reported where they are
  // reserved, and parsing continues.
  if (is_word(t()) && !is_reserved_word(t())) {
    if (at(Tok::kAwait) && (in_async_ || (type_.module && !in_function_)))
      error(tok().start, tok().end, "await is reserved here");
    if (at(Tok::kYield) && (in_generator_ || strict_)) error(tok().start, tok().end, "yield is reserved here");
    return parse_identifier_reference();
  }
  unexpected();
  return mk(NodeKind::kInvalid, start, start);
}

NodeId Parser::parse_array_literal() {
  uint32_t start = tok().start;
  next();
  bool saved = allow_in_;
  allow_in_ = true;
  ListBuilder elems;
  while (!at(Tok::kRBracket) && !failed()) {
    // Each comma with no element before it adds a zero-width elision, so `[, a]` has two elements.
    // A trailing comma, as in `[a,]`, adds none.
    if (at(Tok::kComma)) {
      elems.add(ast_, mk(NodeKind::kElision, tok().start, tok().start));
      next();
      continue;
    }
    if (at(Tok::kEllipsis)) {
      uint32_t s = tok().start;
      next();
      NodeId arg = parse_assignment();
      elems.add(ast_, mk(NodeKind::kSpreadElement, s, prev_end_, arg));
    } else {
      elems.add(ast_, parse_assignment());
    }
    if (!at(Tok::kRBracket)) expect(Tok::kComma);
  }
  allow_in_ = saved;
  expect(Tok::kRBracket);
  return mk(NodeKind::kArrayExpression, start, prev_end_, elems.head);
}

// `async`, `*`, `get` and `set` act as modifiers only when the next token could not follow a plain
// key. This lets `{ get: 1 }`, `{ async() {} }` and `{ get }` use them as names.
NodeId Parser::parse_object_literal() {
  uint32_t start = tok().start;
  next();
  bool saved = allow_in_;
  allow_in_ = true;
  ListBuilder props;
  auto plain_name_follows = [](Tok k) {
    return k == Tok::kComma || k == Tok::kColon || k == Tok::kLParen || k == Tok::kRBrace || k == Tok::kEq ||
           k == Tok::kLt || k == Tok::kEof;
  };
  while (!at(Tok::kRBrace) && !failed()) {
    uint32_t pstart = tok().start;
    if (at(Tok::kEllipsis)) {
      next();
      NodeId arg = parse_assignment();
      props.add(ast_, mk(NodeKind::kSpreadElement, pstart, prev_end_, arg));
      if (!at(Tok::kRBrace)) expect(Tok::kComma);
      continue;
    }
    uint16_t fflags = 0;
    PropKind kind = PropKind::kInit;
    if (at(Tok::kAsync)) {
      Token nx = peek();
      if (!nx.nl_before && !plain_name_follows(nx.kind)) {
        fflags |= kFlagAsync;
        next();
      }
    }
    if (at(Tok::kStar)) {
      fflags |= kFlagGenerator;
      next();
    }
    // After `async` or `*`, a following get or set is the key itself, so `{ async get() {} }`
    // defines a method named get.
    if ((at(Tok::kGet) || at(Tok::kSet)) && !fflags) {
      Token nx = peek();
      if (!plain_name_follows(nx.kind)) {
        kind = at(Tok::kGet) ? PropKind::kGet : PropKind::kSet;
        next();
      }
    }
    Token key_tok = tok();
    uint16_t flags = 0;
    if (at(Tok::kPrivateName)) {
      unexpected();
      break;
    }
    NodeId key = parse_property_key(&flags);
    NodeId value;
    // A `(` or `<` after the key makes the property a method.
    if (at(Tok::kLParen) || at(Tok::kLt)) {
      NodeId fn = mk(NodeKind::kFunctionExpression, tok().start, tok().start);
      nd(fn).flags = fflags;
      parse_function_rest(fn, false);
      value = fn;
      flags |= kFlagMethod;
    } else if (fflags || kind != PropKind::kInit) {
      unexpected();
      break;
    } else if (eat(Tok::kColon)) {
      value = parse_assignment();
    } else if (is_word(key_tok.kind) && !(flags & kFlagComputed)) {
      if (is_reserved_word(key_tok.kind)) {
        unexpected();
        break;
      }
      flags |= kFlagShorthand;
      value = name_node(NodeKind::kIdentifierReference, key_tok);
      if (at(Tok::kEq)) {
        next();
        NodeId init = parse_assignment();
        value = mk(NodeKind::kAssignmentPattern, pstart, prev_end_, value, init);
      }
    } else {
      unexpected();
      break;
    }
    NodeId p = mk(NodeKind::kProperty, pstart, prev_end_, key, value);
    nd(p).op = static_cast<uint8_t>(kind);
    nd(p).flags = flags;
    props.add(ast_, p);
    if (!at(Tok::kRBrace)) expect(Tok::kComma);
  }
  allow_in_ = saved;
  expect(Tok::kRBrace);
  return mk(NodeKind::kObjectExpression, start, prev_end_, props.head);
}

// ---- arrows ----

bool Parser::arrow_ahead_at_paren() {
  // not_arrow_ records heads where an arrow try already failed. Skipping them keeps nested
  // parentheses from being retried over and over.
  if (not_arrow_.count(tok().start)) return false;
  Checkpoint c = save();
  next();
  bool result = false;
  // `()`, `(...`, `([`, `({` and `(@` are likely enough to be parameters that a full try is worth
  // it.
  switch (t()) {
    case Tok::kRParen:
    case Tok::kEllipsis:
    case Tok::kLBracket:
    case Tok::kLBrace:
    case Tok::kAt:
      result = true;
      break;
    default:
      // In TypeScript, `this` may be the first parameter, as in `(this: T) =>`.
      if (is_word(t()) && (!is_reserved_word(t()) || (at(Tok::kThis) && type_.typescript))) {
        next();
        switch (t()) {
          case Tok::kComma:
          case Tok::kEq:
            result = true;
            break;
          case Tok::kColon:
            result = type_.typescript;
            break;
          case Tok::kQuestion:
            if (type_.typescript) {
              next();
              result = at(Tok::kColon) || at(Tok::kComma) || at(Tok::kEq) || at(Tok::kRParen);
            }
            break;
          case Tok::kRParen:
            next();
            // `(x)` counts only when `=>` or a return-type colon follows. In `a ? (x) : y` the try
            // fails, and the head is added to not_arrow_.
            result = (at(Tok::kArrow) && !tok().nl_before) || (at(Tok::kColon) && type_.typescript);
            break;
          default:
            if (type_.typescript && is_word(t())) result = true;  // (public x) in odd places; let the try decide
            break;
        }
      }
      break;
  }
  restore(c);
  return result;
}

// Returns 0 after rewinding when the parameters or `=>` do not parse. Function context is saved
// and cleared for the parameters, then restored before the body is parsed.
NodeId Parser::try_parse_arrow(uint32_t start, uint16_t flags) {
  uint32_t head = tok().start;
  if (not_arrow_.count(head)) return 0;
  Checkpoint c = save();
  bool saved_fn = in_function_, saved_async = in_async_, saved_gen = in_generator_, saved_in = allow_in_,
       saved_type = in_type_;
  in_async_ = (flags & kFlagAsync) != 0;
  in_generator_ = false;
  allow_in_ = true;
  in_type_ = false;
  NodeId arrow = mk(NodeKind::kArrowFunction, start, start);
  nd(arrow).flags = flags;
  NodeId type_params = at(Tok::kLt) ? parse_type_parameters() : 0;
  ListBuilder params;
  if (!failed()) parse_formal_parameters(&params);
  NodeId ret = 0;
  if (at(Tok::kColon) && !failed()) ret = parse_return_type();
  if (!at(Tok::kArrow) || tok().nl_before) unexpected();
  in_async_ = saved_async;
  in_generator_ = saved_gen;
  allow_in_ = saved_in;
  in_type_ = saved_type;
  in_function_ = saved_fn;
  // A nesting-depth or tree-full stop is not rewound, so the partial arrow is returned with the
  // fatal stop still set.
  if (rewind_if_failed(c)) {
    not_arrow_.insert(head);
    return 0;
  }
  if (failed()) return arrow;
  Node& n = nd(arrow);
  n.b = type_params;
  n.c = params.head;
  if (ret) ast_.set_d(arrow, ret);  // the node came with d of 0
  next();  // '=>'
  return parse_arrow_body(arrow);
}

// A braced body may contain a "use strict" directive, so strict_ is saved and restored around it.
// An expression body is marked with kFlagExprBody.
NodeId Parser::parse_arrow_body(NodeId arrow) {
  bool saved_fn = in_function_, saved_async = in_async_, saved_gen = in_generator_, saved_type = in_type_;
  in_function_ = true;
  in_async_ = (nd(arrow).flags & kFlagAsync) != 0;
  in_generator_ = false;
  in_type_ = false;
  NodeId body;
  if (at(Tok::kLBrace)) {
    bool saved_in = allow_in_;
    allow_in_ = true;
    bool saved_strict = strict_;
    body = parse_function_body();
    strict_ = saved_strict;
    allow_in_ = saved_in;
  } else {
    body = parse_assignment();
    nd(arrow).flags |= kFlagExprBody;
  }
  in_function_ = saved_fn;
  in_async_ = saved_async;
  in_generator_ = saved_gen;
  in_type_ = saved_type;
  // The body and the final end offset are set last, because the arrow node was created before its
  // contents.
  ast_.set_e(arrow, body);
  nd(arrow).end = prev_end_;
  return arrow;
}

// ---- assignment targets ----

NodeId Parser::to_assignment_target(NodeId expr, bool nested) {
  if (!expr) return expr;
  Node& n = nd(expr);
  switch (n.kind) {
    case NodeKind::kIdentifierReference:
    case NodeKind::kStaticMemberExpression:
    case NodeKind::kComputedMemberExpression:
    case NodeKind::kPrivateMemberExpression:
      if (n.flags & kFlagOptional) error(n.start, n.end, "invalid assignment target");
      return expr;
    case NodeKind::kTSAsExpression:
    case NodeKind::kTSSatisfiesExpression:
    case NodeKind::kTSNonNullExpression:
    case NodeKind::kTSTypeAssertion:
    case NodeKind::kAssignmentPattern:
      return expr;
    case NodeKind::kParenthesizedExpression: {
      // A parenthesized expression is a target only if it wraps a simple one. `(a) = 1` is
      // accepted, while `(a + b) = 1` and `([a]) = o` are errors.
      NodeKind inner = nd(n.a).kind;
      if (inner != NodeKind::kIdentifierReference && inner != NodeKind::kStaticMemberExpression &&
          inner != NodeKind::kComputedMemberExpression && inner != NodeKind::kPrivateMemberExpression &&
          inner != NodeKind::kParenthesizedExpression && inner != NodeKind::kTSAsExpression &&
          inner != NodeKind::kTSNonNullExpression && inner != NodeKind::kTSSatisfiesExpression &&
          inner != NodeKind::kTSTypeAssertion)
        error(n.start, n.end, "invalid assignment target");
      return expr;
    }
    case NodeKind::kAssignmentExpression:
      if (nested && n.op == static_cast<uint8_t>(Tok::kEq)) {
        n.kind = NodeKind::kAssignmentPattern;
        n.op = 0;
        return expr;
      }
      error(n.start, n.end, "invalid assignment target");
      return expr;
    case NodeKind::kArrayExpression: {
      n.kind = NodeKind::kArrayPattern;
      for (NodeId el = n.a; el; el = nd(el).next) {
        Node& e = nd(el);
        // A spread becomes a rest element, and its argument must itself be a valid target.
        if (e.kind == NodeKind::kSpreadElement) {
          e.kind = NodeKind::kRestElement;
          to_assignment_target(e.a, true);
        } else if (e.kind != NodeKind::kElision) {
          to_assignment_target(el, true);
        }
      }
      return expr;
    }
    case NodeKind::kObjectExpression: {
      n.kind = NodeKind::kObjectPattern;
      for (NodeId p = n.a; p; p = nd(p).next) {
        Node& pn = nd(p);
        if (pn.kind == NodeKind::kSpreadElement) {
          pn.kind = NodeKind::kRestElement;
          to_assignment_target(pn.a, true);
          continue;
        }
        // Methods, getters and setters cannot appear in a pattern, so `({ f() {} } = o)` is an
        // error.
        if ((pn.flags & kFlagMethod) || pn.op != static_cast<uint8_t>(PropKind::kInit))
          error(pn.start, pn.end, "invalid assignment target");
        pn.kind = NodeKind::kBindingProperty;
        pn.flags &= ~kFlagMethod;
        // The value is converted in turn. A shorthand default `{ a = 1 }` is already an assignment
        // pattern and is kept as it is.
        to_assignment_target(pn.b, true);
      }
      return expr;
    }
    default:
      error(n.start, n.end, "invalid assignment target");
      return expr;
  }
}

}  // namespace vrn::js
