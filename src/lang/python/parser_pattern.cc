// Patterns of match statements.
#include "lang/python/parser_impl.h"

namespace vrn::py {

namespace {

// True for a number node whose op byte, filled by signed_number from the token's prefix, marks an
// imaginary literal such as `2j`.
bool is_imaginary(const Node& n) { return n.kind == NodeKind::kNumber && n.op == static_cast<uint8_t>(NumberKind::kImaginary); }

}  // namespace

// The patterns of a `case`: several separated by commas form a sequence.
NodeId Parser::patterns() {
  uint32_t start = tok_.start;
  // A single pattern with no comma after it is returned unwrapped. A trailing comma still makes a
  // sequence, so `case 1,:` gives a sequence of one.
  NodeId first = pattern();
  if (!at(Tok::kComma)) {
    // A lone star pattern such as `case *a:` has no sequence to hold it, so it is refused.
    if (tree[first].kind == NodeKind::kMatchStar) fail_node(tree[first], "invalid syntax");
    return first;
  }
  List items;
  append(items, first);
  while (eat(Tok::kComma)) {
    // A trailing comma may end the list just before the colon or the guard's `if`.
    if (at(Tok::kColon) || at(Tok::kIf)) break;
    append(items, pattern());
  }
  return add(NodeKind::kMatchSequence, start, items.head);
}

// A pattern, or a star pattern (which only a sequence may hold: callers
// check).
NodeId Parser::pattern() {
  // Counts this call toward the parser's nesting limit, since pattern and closed_pattern call each
  // other once per bracket level.
  DepthGuard guard(*this);
  uint32_t start = tok_.start;
  if (eat(Tok::kStar)) {
    if (!at(Tok::kName)) fail("invalid syntax");
    // `*_` stores no name (0); any other name goes through capture_target's checks.
    NodeId name = text_of(tok_) == "_" ? (advance(), 0) : capture_target();
    return add(NodeKind::kMatchStar, start, name);
  }
  NodeId p = or_pattern();
  // `p as name` wraps the whole or-pattern. capture_target refuses `_`, so `case a as _:` fails.
  if (eat(Tok::kAs)) {
    NodeId target = capture_target();
    return add(NodeKind::kMatchAs, start, p, target);
  }
  return p;
}

NodeId Parser::or_pattern() {
  uint32_t start = tok_.start;
  NodeId first = closed_pattern();
  // Without a `|` the closed pattern is returned unwrapped, so a kMatchOr node always holds two or
  // more alternatives.
  if (!at(Tok::kVBar)) return first;
  List alts;
  append(alts, first);
  while (eat(Tok::kVBar)) append(alts, closed_pattern());
  return add(NodeKind::kMatchOr, start, alts.head);
}

NodeId Parser::capture_target() {
  if (!at(Tok::kName)) fail("invalid syntax");
  if (text_of(tok_) == "_") fail("cannot use '_' as a target");
  // Only a plain name other than `_` may bind. A following `.`, `(` or `=` means the name begins a
  // value, class or keyword form, so it is refused rather than bound.
  Tok after = peek(1).kind;
  if (after == Tok::kDot || after == Tok::kLParen || after == Tok::kEqual) fail("invalid syntax");
  return name_node(NodeKind::kIdentifier);
}

// A name or a dotted name (an attribute chain), read as a load.
NodeId Parser::name_or_attr() {
  // Builds a left-nested chain: `a.b.c` becomes Attribute(Attribute(Name a, b), c), and each link
  // spans from the first name's start to its own name's end.
  uint32_t start = tok_.start;
  NodeId e = name_node(NodeKind::kName);
  while (at(Tok::kDot)) {
    advance();
    if (!at(Tok::kName)) fail("invalid syntax");
    // The link is built before advance, so tok_.end is still the attribute name's end. Its second
    // slot holds that name's start offset, not a node id.
    Node n{NodeKind::kAttribute, 0, 0, start, tok_.end, 0, e, tok_.start, 0};
    advance();
    e = store(n);
  }
  return e;
}

// A number, a negative number, or a complex literal (real +/- imaginary).
NodeId Parser::signed_number() {
  // `-1` becomes UnaryOp(USub, 1) and `-1 - 2j` becomes BinOp(Sub, UnaryOp(USub, 1), 2j). `1 + 2`
  // fails because the right part must be imaginary.
  uint32_t start = tok_.start;
  bool negative = eat(Tok::kMinus);
  if (!at(Tok::kNumber)) fail("invalid syntax");
  uint32_t num_start = tok_.start;
  // The number's kind is read from the token before advance moves tok_ on.
  uint8_t kind = tok_.prefix;
  advance();
  NodeId num = add(NodeKind::kNumber, num_start, 0, 0, 0, kind);
  NodeId value = negative ? add(NodeKind::kUnaryOp, start, num, 0, 0, static_cast<uint8_t>(UnaryOpKind::kUSub)) : num;
  if (at(Tok::kPlus) || at(Tok::kMinus)) {
    BinOpKind op = at(Tok::kPlus) ? BinOpKind::kAdd : BinOpKind::kSub;
    // The check looks at num, not value, so the sign is ignored: `-2j + 1` fails just as `2j + 1`
    // does.
    if (is_imaginary(tree[num])) fail("real number required in complex literal");
    advance();
    if (!at(Tok::kNumber)) fail("invalid syntax");
    uint32_t istart = tok_.start;
    uint8_t ikind = tok_.prefix;
    advance();
    NodeId imag = add(NodeKind::kNumber, istart, 0, 0, 0, ikind);
    if (!is_imaginary(tree[imag])) fail_node(tree[imag], "imaginary number required in complex literal");
    value = add(NodeKind::kBinOp, start, value, imag, 0, static_cast<uint8_t>(op));
  }
  return value;
}

// The expression of a literal or value pattern, or of a mapping key.
NodeId Parser::literal_or_value_pattern() {
  switch (tok_.kind) {
    case Tok::kNumber:
    case Tok::kMinus:
      return signed_number();
    case Tok::kString:
    case Tok::kFStringStart: {
      NodeId s = strings();
      // strings() joins adjacent literals. Only a plain string result is a pattern, so an f-string
      // such as `case f'{a}':` is refused.
      if (tree[s].kind != NodeKind::kString) fail_node(tree[s], "patterns may only match literals and attribute lookups");
      return s;
    }
    case Tok::kNone:
    case Tok::kTrue:
    case Tok::kFalse:
      // closed_pattern turns these three into singletons itself, so this path serves mapping keys
      // such as `{None: x}`.
      return atom();
    case Tok::kName: {
      NodeId e = name_or_attr();
      // A bare name is not a value; only a dotted name qualifies, so `{k: v}` fails while `{a.k:
      // v}` parses.
      if (tree[e].kind != NodeKind::kAttribute) fail_node(tree[e], "invalid syntax");
      return e;
    }
    default:
      fail("invalid syntax");
  }
}

NodeId Parser::closed_pattern() {
  uint32_t start = tok_.start;
  switch (tok_.kind) {
    case Tok::kNone:
    case Tok::kTrue:
    case Tok::kFalse: {
      // The constant's kind goes into the op byte, and the node has no children.
      ConstantKind k = at(Tok::kNone) ? ConstantKind::kNone : at(Tok::kTrue) ? ConstantKind::kTrue : ConstantKind::kFalse;
      advance();
      return add(NodeKind::kMatchSingleton, start, 0, 0, 0, static_cast<uint8_t>(k));
    }
    case Tok::kNumber:
    case Tok::kMinus:
    case Tok::kString:
    case Tok::kFStringStart: {
      NodeId v = literal_or_value_pattern();
      return add(NodeKind::kMatchValue, start, v);
    }
    case Tok::kName: {
      Tok after = peek(1).kind;
      // A name not followed by `.` or `(` binds. `_` becomes a kMatchAs with neither pattern nor
      // name (the wildcard); any other name becomes a kMatchAs holding only that name.
      if (after != Tok::kDot && after != Tok::kLParen) {
        if (text_of(tok_) == "_") {
          advance();
          return add(NodeKind::kMatchAs, start);
        }
        NodeId name = capture_target();
        return add(NodeKind::kMatchAs, start, 0, name);
      }
      // Here the name starts a dotted value or a class. `a.b` gives a value pattern, while `P(` or
      // `a.b(` goes on to class_pattern_rest with the same start.
      NodeId cls = name_or_attr();
      if (at(Tok::kLParen)) return class_pattern_rest(start, cls);
      return add(NodeKind::kMatchValue, start, cls);
    }
    case Tok::kLParen: {
      DepthGuard guard(*this);
      advance();
      // `()` is an empty sequence.
      if (eat(Tok::kRParen)) return add(NodeKind::kMatchSequence, start);
      NodeId first = pattern();
      // A comma makes a sequence, trailing comma allowed, so `(a,)` holds one item. Without a
      // comma the parentheses only group, and the inner pattern is returned; it must not be a
      // star, so `(*a)` fails.
      if (at(Tok::kComma)) {
        List items;
        append(items, first);
        while (eat(Tok::kComma)) {
          if (at(Tok::kRParen)) break;
          append(items, pattern());
        }
        expect(Tok::kRParen);
        return add(NodeKind::kMatchSequence, start, items.head);
      }
      expect(Tok::kRParen);
      if (tree[first].kind == NodeKind::kMatchStar) fail_node(tree[first], "invalid syntax");
      return first;
    }
    case Tok::kLBracket: {
      DepthGuard guard(*this);
      advance();
      List items;
      // Brackets always give a sequence, even `[a]` or `[]`, and may hold star patterns.
      while (!at(Tok::kRBracket)) {
        append(items, pattern());
        if (!eat(Tok::kComma)) break;
      }
      expect(Tok::kRBracket);
      return add(NodeKind::kMatchSequence, start, items.head);
    }
    case Tok::kLBrace:
      return mapping_pattern();
    default:
      fail("invalid syntax");
  }
}

NodeId Parser::mapping_pattern() {
  DepthGuard guard(*this);
  uint32_t start = tok_.start;
  advance();
  List items;
  // rest stays 0 unless a `**name` entry is read. That entry must come last, since after it only
  // an optional comma may precede the closing brace.
  NodeId rest = 0;
  while (!at(Tok::kRBrace)) {
    if (eat(Tok::kDoubleStar)) {
      rest = capture_target();
      eat(Tok::kComma);
      break;
    }
    // Keys and value patterns are appended alternately to one list, so a mapping with n entries
    // holds 2n items.
    append(items, literal_or_value_pattern());
    expect(Tok::kColon);
    NodeId p = pattern();
    if (tree[p].kind == NodeKind::kMatchStar) fail_node(tree[p], "invalid syntax");
    append(items, p);
    if (!eat(Tok::kComma)) break;
  }
  expect(Tok::kRBrace);
  return add(NodeKind::kMatchMapping, start, items.head, rest);
}

NodeId Parser::class_pattern_rest(uint32_t start, NodeId cls) {
  DepthGuard guard(*this);
  expect(Tok::kLParen);
  List positional, keywords;
  while (!at(Tok::kRParen)) {
    // A name directly followed by `=` starts a keyword pattern. Once any keyword has been read, a
    // positional pattern is refused.
    if (at(Tok::kName) && peek(1).kind == Tok::kEqual) {
      uint32_t kstart = tok_.start;
      NodeId name = identifier();
      advance();  // =
      NodeId p = pattern();
      if (tree[p].kind == NodeKind::kMatchStar) fail_node(tree[p], "invalid syntax");
      append(keywords, add(NodeKind::kMatchKeyword, kstart, name, p));
    } else {
      if (keywords.head) fail("positional patterns follow keyword patterns");
      NodeId p = pattern();
      if (tree[p].kind == NodeKind::kMatchStar) fail_node(tree[p], "invalid syntax");
      append(positional, p);
    }
    if (!eat(Tok::kComma)) break;
  }
  expect(Tok::kRParen);
  return add(NodeKind::kMatchClass, start, cls, positional.head, keywords.head);
}

}  // namespace vrn::py
