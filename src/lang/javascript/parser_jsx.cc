// JSX elements, fragments, attributes and children.
#include "lang/javascript/parser_impl.h"

namespace vrn::js {

// Records the start at the current '<' (lexed in normal mode), then switches to tag lexing so that
// the element name and attributes follow JSX tag rules.
NodeId Parser::parse_jsx_element_at_lt(JsxAfter after) {
  uint32_t start = tok().start;
  jsx_tag_next();
  return parse_jsx_element_after_lt(start, after);
}

// After an element's final '>', picks the lexing mode of the surrounding context: normal for an
// element in an expression, child mode when it is nested among children, and tag mode when it is
// an attribute value that further attributes may follow.
void Parser::jsx_advance(JsxAfter after) {
  switch (after) {
    case JsxAfter::kNormal: next(); break;
    case JsxAfter::kChild: jsx_child_next(); break;
    case JsxAfter::kTag: jsx_tag_next(); break;
  }
}

// Yields a namespaced name (a:b), a member chain (a.b.c), `this`, or a single name. On a non-word
// token it reports the problem and still returns a zero-width identifier, so callers always get a
// node.
NodeId Parser::parse_jsx_element_name() {
  uint32_t start = tok().start;
  if (!is_word(t())) {
    unexpected();
    return mk(NodeKind::kJsxIdentifier, start, start);
  }
  Token first = tok();
  jsx_tag_next();
  if (at(Tok::kColon)) {
    NodeId ns = name_node(NodeKind::kJsxIdentifier, first);
    jsx_tag_next();
    if (!is_word(t())) {
      unexpected();
      return ns;
    }
    NodeId name = name_node(NodeKind::kJsxIdentifier, tok());
    jsx_tag_next();
    return mk(NodeKind::kJsxNamespacedName, start, prev_end_, ns, name);
  }
  std::string_view text = src_.substr(first.start, first.end - first.start);
  // The dash test looks at the first token's source text, so `my-el` is seen as a dashed name
  // here.
  bool dashed = text.find('-') != std::string_view::npos;
  if (at(Tok::kDot)) {
    NodeId object = first.kind == Tok::kThis ? mk(NodeKind::kThisExpression, first.start, first.end)
                                             : name_node(NodeKind::kIdentifierReference, first);
    // A dashed first name cannot begin a member chain, so this case stops the parse.
    if (dashed) {
      fail(first.start, first.end, "dashed name in a JSX member expression");
      return object;
    }
    // Each step wraps the previous object, so `a.b.c` becomes Member(Member(a,b),c), and every
    // level spans from `start`.
    while (at(Tok::kDot) && !failed()) {
      jsx_tag_next();
      if (!is_word(t())) {
        unexpected();
        break;
      }
      NodeId prop = name_node(NodeKind::kJsxIdentifier, tok());
      jsx_tag_next();
      object = mk(NodeKind::kJsxMemberExpression, start, prev_end_, object, prop);
    }
    return object;
  }
  if (first.kind == Tok::kThis) return mk(NodeKind::kThisExpression, first.start, first.end);
  // A name without a dash whose first character is not a lowercase ASCII letter (such as `Foo` or
  // `_x`) becomes an identifier reference. Names like `div` or `my-el` stay plain JSX identifiers.
  bool reference = !dashed && !(text[0] >= 'a' && text[0] <= 'z');
  return name_node(reference ? NodeKind::kIdentifierReference : NodeKind::kJsxIdentifier, first);
}

// Compares the raw text of the two names with spaces, tabs and line breaks removed, so `<a . b>`
// is closed by `</a.b>`. The names are matched as text, not as trees.
bool Parser::jsx_names_match(NodeId a, NodeId b) const {
  auto strip = [&](NodeId id) {
    std::string out;
    for (char c : ast_.raw(id))
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    return out;
  };
  return strip(a) == strip(b);
}

NodeId Parser::parse_jsx_element_after_lt(uint32_t start, JsxAfter after) {
  // The guard counts nesting through children and element-valued attributes. When it fails the
  // depth limit, the check just below returns at once.
  DepthGuard guard(this);
  if (failed()) return mk(NodeKind::kInvalid, start, start);
  // Embedded expressions must not turn identifiers into type references, so this flag is cleared
  // and then restored on every return path.
  bool saved_type = in_type_;
  in_type_ = false;
  auto parse_children = [&](ListBuilder* children) -> bool {
    // Returns true at "</" (the tag token after '/' is current).
    jsx_child_next();
    for (;;) {
      if (failed()) return false;
      uint32_t cstart = tok().start;
      switch (t()) {
        case Tok::kJsxText:
          children->add(ast_, mk(NodeKind::kJsxText, tok().start, tok().end));
          jsx_child_next();
          continue;
        case Tok::kLBrace: {
          // next() lexes the embedded code in normal mode. Only after the '}' is confirmed does
          // jsx_child_next resume child lexing.
          next();
          NodeId inner;
          NodeKind kind = NodeKind::kJsxExpressionContainer;
          if (at(Tok::kRBrace)) {
            // The empty expression spans from just after '{' to the start of '}'. For `{ }` at
            // offset 10, that is 11..12.
            inner = mk(NodeKind::kJsxEmptyExpression, cstart + 1, tok().start);
          } else if (at(Tok::kEllipsis)) {
            next();
            inner = parse_expression();
            kind = NodeKind::kJsxSpreadChild;
          } else {
            inner = parse_expression();
          }
          if (!at(Tok::kRBrace)) {
            unexpected();
            return false;
          }
          children->add(ast_, mk(kind, cstart, tok().end, inner));
          jsx_child_next();
          continue;
        }
        case Tok::kLt:
          jsx_tag_next();
          if (at(Tok::kSlash)) {
            jsx_tag_next();
            return true;
          }
          // kChild makes lexing after the nested element's '>' continue as child text.
          children->add(ast_, parse_jsx_element_after_lt(cstart, JsxAfter::kChild));
          continue;
        default:
          unexpected();
          return false;
      }
    }
  };

  // A fragment `<>` has '>' as its current token; its closing `</>` must have '>' right after the
  // '/'.
  if (at(Tok::kGt)) {
    // Fragment.
    ListBuilder children;
    if (parse_children(&children)) {
      if (!at(Tok::kGt)) unexpected();
      else jsx_advance(after);
    }
    in_type_ = saved_type;
    return mk(NodeKind::kJsxFragment, start, prev_end_, children.head);
  }
  NodeId name = parse_jsx_element_name();
  NodeId targs = 0;
  // Type arguments are only accepted in TypeScript. They are lexed in normal mode with in_type_
  // set.
  if (at(Tok::kLt) && type_.typescript) {
    uint32_t tstart = tok().start;
    next();
    bool saved = in_type_;
    in_type_ = true;
    ListBuilder list;
    while (!at(Tok::kGt) && !failed()) {
      list.add(ast_, parse_type());
      if (!eat(Tok::kComma)) break;
    }
    in_type_ = saved;
    // A '>>' or '>=' style token is split so that its first '>' closes the argument list.
    if (at(Tok::kShr) || at(Tok::kUShr) || at(Tok::kGtEq) || at(Tok::kShrEq) || at(Tok::kUShrEq)) lx_.split_gt();
    if (!at(Tok::kGt)) unexpected();
    else jsx_tag_next();
    targs = mk(NodeKind::kTSTypeArguments, tstart, prev_end_, list.head);
  }
  ListBuilder attrs;
  while (!at(Tok::kSlash) && !at(Tok::kGt) && !failed()) {
    uint32_t astart = tok().start;
    if (at(Tok::kLBrace)) {
      next();
      // Reports a problem if the '{' is not followed by '...'.
      expect(Tok::kEllipsis);
      NodeId expr = parse_assignment();
      if (!at(Tok::kRBrace)) {
        unexpected();
        break;
      }
      jsx_tag_next();
      attrs.add(ast_, mk(NodeKind::kJsxSpreadAttribute, astart, prev_end_, expr));
      continue;
    }
    if (!is_word(t())) {
      unexpected();
      break;
    }
    NodeId aname = name_node(NodeKind::kJsxIdentifier, tok());
    jsx_tag_next();
    if (at(Tok::kColon)) {
      jsx_tag_next();
      if (!is_word(t())) {
        unexpected();
        break;
      }
      NodeId local = name_node(NodeKind::kJsxIdentifier, tok());
      jsx_tag_next();
      aname = mk(NodeKind::kJsxNamespacedName, astart, prev_end_, aname, local);
    }
    NodeId value = 0;
    if (at(Tok::kEq)) {
      jsx_tag_next();
      uint32_t vstart = tok().start;
      if (at(Tok::kString)) {
        // cook_jsx decodes the text between the quotes. If the result still points at that same
        // spot in the source, nothing changed and a plain literal is made; otherwise the cooked
        // text is stored with the node.
        std::string_view cooked = lx_.cook_jsx(tok().start + 1, tok().end - 1, ast_.text_arena());
        if (cooked.data() != src_.data() + tok().start + 1)
          value = mk_cooked(NodeKind::kStringLiteral, tok().start, tok().end, cooked);
        else
          value = mk(NodeKind::kStringLiteral, tok().start, tok().end);
        jsx_tag_next();
      } else if (at(Tok::kLBrace)) {
        next();
        if (at(Tok::kRBrace)) {
          // `attr={}` is a fatal error.
          fail(vstart, tok().end, "empty JSX attribute expression");
          break;
        }
        NodeId expr = parse_assignment();
        if (!at(Tok::kRBrace)) {
          unexpected();
          break;
        }
        jsx_tag_next();
        value = mk(NodeKind::kJsxExpressionContainer, vstart, prev_end_, expr);
      } else if (at(Tok::kLt)) {
        jsx_tag_next();
        // kTag makes lexing after this element continue with the remaining attributes.
        value = parse_jsx_element_after_lt(vstart, JsxAfter::kTag);
      } else {
        unexpected();
        break;
      }
    }
    attrs.add(ast_, mk(NodeKind::kJsxAttribute, astart, prev_end_, aname, value));
  }
  // On failure the element collapses to a zero-width invalid node.
  if (failed()) {
    in_type_ = saved_type;
    return mk(NodeKind::kInvalid, start, start);
  }
  if (at(Tok::kSlash)) {
    jsx_tag_next();
    if (!at(Tok::kGt)) {
      unexpected();
      in_type_ = saved_type;
      return mk(NodeKind::kInvalid, start, start);
    }
    NodeId opening = mk(NodeKind::kJsxOpeningElement, start, tok().end, name, targs, attrs.head);
    // A self-closing element has only its opening part, with no children and no closing element.
    nd(opening).flags = kFlagSelfClosing;
    jsx_advance(after);
    in_type_ = saved_type;
    return mk(NodeKind::kJsxElement, start, prev_end_, opening);
  }
  NodeId opening = mk(NodeKind::kJsxOpeningElement, start, tok().end, name, targs, attrs.head);
  ListBuilder children;
  NodeId closing = 0;
  uint32_t close_start = 0;
  if (parse_children(&children)) {
    close_start = prev_end_;
    // prev_end_ is past '/'; the closing element starts at its '<'.
    for (uint32_t p = close_start; p > 0; --p) {
      if (src_[p - 1] == '<') {
        close_start = p - 1;
        break;
      }
    }
    // `</>` closing a named element yields no name and counts as a mismatch.
    NodeId cname = at(Tok::kGt) ? 0 : parse_jsx_element_name();
    if (!cname || !jsx_names_match(name, cname)) {
      fail(close_start, tok().end, "mismatched JSX closing tag");
    } else if (!at(Tok::kGt)) {
      unexpected();
    } else {
      closing = mk(NodeKind::kJsxClosingElement, close_start, tok().end, cname);
      jsx_advance(after);
    }
  }
  in_type_ = saved_type;
  // If the closing tag failed, `closing` stays 0, but the element is still built from the children
  // collected so far.
  return mk(NodeKind::kJsxElement, start, prev_end_, opening, children.head, closing);
}

}  // namespace vrn::js
