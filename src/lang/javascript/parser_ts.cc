// TypeScript: types, type parameters and arguments, and declarations.
#include "lang/javascript/parser_impl.h"

namespace vrn::js {

namespace {

// Saves and sets the type context for the duration of a scope.
struct TypeContext {
  // Saves both flags, forces in_type to true and sets no_conditional to the given value. The
  // destructor restores both on every exit path, so a nested parse leaves the caller's context
  // unchanged. The pointers refer to parser fields, and the object must not outlive them.
  TypeContext(bool* in_type, bool* no_conditional, bool no_cond_value)
      : in_type_(in_type), no_conditional_(no_conditional), saved_type_(*in_type), saved_cond_(*no_conditional) {
    *in_type = true;
    *no_conditional = no_cond_value;
  }
  ~TypeContext() {
    *in_type_ = saved_type_;
    *no_conditional_ = saved_cond_;
  }
  bool* in_type_;
  bool* no_conditional_;
  bool saved_type_;
  bool saved_cond_;
};

// These twelve tokens become TSKeywordType. parse_primary_type still reads one as a namespace name
// when a dot follows it.
bool is_keyword_type(Tok k) {
  switch (k) {
    case Tok::kAny:
    case Tok::kUnknown:
    case Tok::kNumberKw:
    case Tok::kStringKw:
    case Tok::kBooleanKw:
    case Tok::kBigintKw:
    case Tok::kSymbolKw:
    case Tok::kObjectKw:
    case Tok::kNever:
    case Tok::kUndefined:
    case Tok::kVoid:
    case Tok::kNull:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Consumes the ':' without checking it, so the caller must already be at ':'. The context clears
// no_conditional_type_, which allows a conditional type in an annotation even when the caller sits
// inside an `extends` clause.
NodeId Parser::parse_type_annotation() {
  next();  // ':'
  TypeContext ctx(&in_type_, &no_conditional_type_, false);
  return parse_type();
}

// Same as parse_type_annotation, except that the result may also be a type predicate such as `x is
// T` or `asserts x`.
NodeId Parser::parse_return_type() {
  next();  // ':'
  TypeContext ctx(&in_type_, &no_conditional_type_, false);
  return parse_type_or_predicate();
}

// Tries three readings in order: `asserts x [is T]`, then `x is T`, then a plain type. `asserts`
// counts as a modifier only when a word follows it on the same line; otherwise it is read as a
// type name. kFlagAsserts marks the first form. For `asserts x` with no `is`, the type slot stays
// 0.
NodeId Parser::parse_type_or_predicate() {
  uint32_t start = tok().start;
  if (at(Tok::kAsserts)) {
    Token nx = peek();
    if (!nx.nl_before && (is_word(nx.kind))) {
      next();
      // The `this` keyword is four characters long, so once next() has passed it, its start is
      // prev_end_ - 4.
      NodeId param = at(Tok::kThis) ? (next(), mk(NodeKind::kTSThisType, prev_end_ - 4, prev_end_))
                                    : ident(NodeKind::kIdentifierName);
      NodeId type = 0;
      if (at(Tok::kIs) && !tok().nl_before) {
        next();
        type = parse_type();
      }
      NodeId p = mk(NodeKind::kTSTypePredicate, start, prev_end_, param, type);
      nd(p).flags = kFlagAsserts;
      return p;
    }
  }
  // peek looks one token ahead without moving. `is` must sit on the same line as the word, as in
  // `(): x is string`.
  if (is_word(t())) {
    Token nx = peek();
    if (nx.kind == Tok::kIs && !nx.nl_before) {
      NodeId param = at(Tok::kThis) ? (next(), mk(NodeKind::kTSThisType, start, prev_end_))
                                    : ident(NodeKind::kIdentifierName);
      next();  // 'is'
      NodeId type = parse_type();
      return mk(NodeKind::kTSTypePredicate, start, prev_end_, param, type);
    }
  }
  return parse_type();
}

// DepthGuard bounds recursion for deeply nested types. Once the parse has failed, an empty
// kInvalid node lets callers unwind without reading further. Choices are made in order: a function
// type (seen through `<` or a parameter list), then `new`, then `abstract new`, then a union with
// an optional conditional tail.
NodeId Parser::parse_type() {
  DepthGuard guard(this);
  if (failed()) return mk(NodeKind::kInvalid, tok().start, tok().start);
  bool saved_type = in_type_;
  in_type_ = true;
  uint32_t start = tok().start;
  NodeId result;
  if (function_type_ahead()) {
    result = parse_function_type(start, NodeKind::kTSFunctionType, 0);
  } else if (at(Tok::kNew)) {
    next();
    result = parse_function_type(start, NodeKind::kTSConstructorType, 0);
  } else if (at(Tok::kAbstract) && peek().kind == Tok::kNew) {
    next();
    next();
    result = parse_function_type(start, NodeKind::kTSConstructorType, kFlagAbstract);
  } else {
    NodeId check = parse_union_type();
    // A conditional tail is read only when no_conditional_type_ is false and `extends` is on the
    // same line. Its check operand is parsed with conditionals turned off. In `T extends U ? X :
    // Y` this stops U from taking the `?` for a conditional of its own. The branches are then
    // parsed with conditionals allowed again.
    if (!no_conditional_type_ && at(Tok::kExtends) && !tok().nl_before) {
      next();
      bool saved_cond = no_conditional_type_;
      no_conditional_type_ = true;
      NodeId ext = parse_type();
      no_conditional_type_ = saved_cond;
      expect(Tok::kQuestion);
      NodeId yes = parse_type();
      expect(Tok::kColon);
      NodeId no = parse_type();
      result = mk(NodeKind::kTSConditionalType, start, prev_end_, check, ext, yes, no);
    } else {
      result = check;
    }
  }
  in_type_ = saved_type;
  return result;
}

// Parses a type in which a trailing `extends` is not read as a conditional, then restores the
// caller's setting.
NodeId Parser::parse_type_no_conditional() {
  bool saved = no_conditional_type_;
  no_conditional_type_ = true;
  NodeId t = parse_type();
  no_conditional_type_ = saved;
  return t;
}

// Decides whether '(' opens a function type's parameter list or a parenthesized type. `<` always
// means a generic function type. After '(', a ')' or '...' means parameters, and so does a word or
// a pattern followed by ':', ',', '?' or '='. A lone name followed by ')' counts only when `=>`
// comes after it. So `(string)[]` is a parenthesized type and `(a: T) => U` is a function type.
// The lexer is always restored. A negative answer is remembered by offset, so the same '(' is not
// probed again.
bool Parser::function_type_ahead() {
  if (at(Tok::kLt)) return true;
  if (!at(Tok::kLParen)) return false;
  if (not_fn_type_.count(tok().start)) return false;
  uint32_t head = tok().start;
  Checkpoint c = save();
  next();
  bool result = false;
  if (at(Tok::kRParen) || at(Tok::kEllipsis)) {
    result = true;
  } else {
    bool param_start = false;
    if (is_word(t())) {
      // Modifiers of parameter properties never appear here, but `this` does.
      next();
      param_start = true;
    } else if (at(Tok::kLBracket) || at(Tok::kLBrace)) {
      // A destructuring pattern is parsed as a binding target. If that succeeds, it counts as the
      // start of a parameter.
      parse_binding_target();
      param_start = !failed();
    }
    if (param_start) {
      if (at(Tok::kColon) || at(Tok::kComma) || at(Tok::kQuestion) || at(Tok::kEq)) {
        result = true;
      } else if (at(Tok::kRParen)) {
        next();
        result = at(Tok::kArrow);
      }
    }
  }
  restore(c);
  if (!result) not_fn_type_.insert(head);
  return result;
}

// in_type_ is false while the parameters are read, so defaults and patterns use the
// function-parameter grammar. It is set back to true for the return type after `=>`. The first
// child slot is 0 because function types have no name. flags carries kFlagAbstract for `abstract
// new`.
NodeId Parser::parse_function_type(uint32_t start, NodeKind kind, uint16_t flags) {
  bool saved_type = in_type_, saved_cond = no_conditional_type_;
  in_type_ = false;
  no_conditional_type_ = false;
  NodeId tparams = at(Tok::kLt) ? parse_type_parameters() : 0;
  ListBuilder params;
  parse_formal_parameters(&params);
  in_type_ = true;
  expect(Tok::kArrow);
  NodeId ret = parse_type_or_predicate();
  in_type_ = saved_type;
  no_conditional_type_ = saved_cond;
  NodeId f = mk(kind, start, prev_end_, 0, tparams, params.head, ret);
  nd(f).flags = flags;
  return f;
}

// A leading '|' is allowed. A single member is returned as is, with no union node, so `| A` yields
// just A. The list is built only once a second member appears: `A | B | C` gives a TSUnionType
// with three members.
NodeId Parser::parse_union_type() {
  uint32_t start = tok().start;
  bool leading = eat(Tok::kPipe);
  NodeId first = parse_intersection_type();
  if (!at(Tok::kPipe)) {
    (void)leading;
    return first;
  }
  ListBuilder list;
  list.add(ast_, first);
  while (eat(Tok::kPipe) && !failed()) list.add(ast_, parse_intersection_type());
  return mk(NodeKind::kTSUnionType, start, prev_end_, list.head);
}

// Mirrors parse_union_type one precedence level down. A leading '&' is allowed, and a single
// operand is returned without an intersection node.
NodeId Parser::parse_intersection_type() {
  uint32_t start = tok().start;
  eat(Tok::kAmp);
  NodeId first = parse_type_operator();
  if (!at(Tok::kAmp)) return first;
  ListBuilder list;
  list.add(ast_, first);
  while (eat(Tok::kAmp) && !failed()) list.add(ast_, parse_type_operator());
  return mk(NodeKind::kTSIntersectionType, start, prev_end_, list.head);
}

// keyof, unique and readonly act as operators only when the next token can start an operand.
// Before ')', ',', ']', '>', '=', ';', '|', '&', '.', '}' or the end of input, they are read as
// plain type names. `unique` is an operator only before `symbol`. The operator token is stored in
// op, and the operand recurses so that operators can stack.
NodeId Parser::parse_type_operator() {
  DepthGuard guard(this);
  uint32_t start = tok().start;
  if (failed()) return mk(NodeKind::kInvalid, start, start);
  if (at(Tok::kKeyof) || at(Tok::kUnique) || at(Tok::kReadonly)) {
    Token nx = peek();
    bool is_operator = !(nx.kind == Tok::kRParen || nx.kind == Tok::kComma || nx.kind == Tok::kRBracket ||
                         nx.kind == Tok::kGt || nx.kind == Tok::kEq || nx.kind == Tok::kSemicolon ||
                         nx.kind == Tok::kPipe || nx.kind == Tok::kAmp || nx.kind == Tok::kDot ||
                         nx.kind == Tok::kRBrace || nx.kind == Tok::kEof);
    if (is_operator && at(Tok::kUnique)) is_operator = nx.kind == Tok::kSymbolKw;
    if (is_operator) {
      Tok op = t();
      next();
      NodeId arg = parse_type_operator();
      NodeId n = mk(NodeKind::kTSTypeOperator, start, prev_end_, arg);
      nd(n).op = static_cast<uint8_t>(op);
      return n;
    }
  }
  // `infer U extends B` reads the constraint speculatively. If reading it fails, rewind_if_failed
  // rewinds to before `extends`; when it will not rewind (a depth stop), the failed type is
  // returned. Inside a conditional's extends clause (saved_cond true), the constraint is always
  // kept, so in `T extends infer U extends string ? X : Y` the `?` belongs to the outer
  // conditional.
  if (at(Tok::kInfer)) {
    next();
    uint32_t pstart = tok().start;
    NodeId name = ident(NodeKind::kBindingIdentifier);
    NodeId constraint = 0;
    if (at(Tok::kExtends) && !tok().nl_before) {
      Checkpoint c = save();
      next();
      bool saved_cond = no_conditional_type_;
      no_conditional_type_ = true;
      NodeId type = parse_type();
      no_conditional_type_ = saved_cond;
      // Outside the extends clause of a conditional type, `infer U extends B`
      // followed by '?' is itself the head of a conditional type.
      if (failed()) {
        if (!rewind_if_failed(c)) return type;  // a depth stop is final
      } else if (!saved_cond && at(Tok::kQuestion)) {
        restore(c);
      } else {
        constraint = type;
      }
    }
    NodeId param = mk(NodeKind::kTSTypeParameter, pstart, prev_end_, name, constraint);
    return mk(NodeKind::kTSInferType, start, prev_end_, param);
  }
  return parse_postfix_type();
}

// `[` continues a postfix type only on the same line. `T[K][]` folds left into an indexed access
// wrapped in an array type, both starting at T. The index type is parsed with conditionals
// allowed.
NodeId Parser::parse_postfix_type() {
  uint32_t start = tok().start;
  NodeId type = parse_primary_type();
  while (at(Tok::kLBracket) && !tok().nl_before && !failed()) {
    next();
    if (eat(Tok::kRBracket)) {
      type = mk(NodeKind::kTSArrayType, start, prev_end_, type);
      continue;
    }
    bool saved = no_conditional_type_;
    no_conditional_type_ = false;
    NodeId index = parse_type();
    no_conditional_type_ = saved;
    expect(Tok::kRBracket);
    type = mk(NodeKind::kTSIndexedAccessType, start, prev_end_, type, index);
  }
  return type;
}

// Accepts a word that is not reserved, with `this`, `void` and `null` let through. `this` becomes
// a ThisExpression. type_ref adds kFlagTypeRef to the first identifier; typeof queries pass false.
// Dotted names fold left, so `A.B.C` becomes QualifiedName(QualifiedName(A, B), C). On a bad
// token, the error is reported and an empty identifier at the current offset is returned.
NodeId Parser::parse_type_name(bool type_ref) {
  uint32_t start = tok().start;
  if (!is_word(t()) || (is_reserved_word(t()) && !at(Tok::kThis) && !at(Tok::kVoid) && !at(Tok::kNull))) {
    unexpected();
    return mk(NodeKind::kIdentifierReference, start, start);
  }
  NodeId name;
  if (at(Tok::kThis)) {
    next();
    name = mk(NodeKind::kThisExpression, start, prev_end_);
  } else {
    name = ident(NodeKind::kIdentifierReference);
    if (type_ref) nd(name).flags |= kFlagTypeRef;
  }
  while (at(Tok::kDot) && !failed()) {
    next();
    NodeId right = ident(NodeKind::kIdentifierName);
    name = mk(NodeKind::kTSQualifiedName, start, prev_end_, name, right);
  }
  return name;
}

NodeId Parser::parse_primary_type() {
  uint32_t start = tok().start;
  Tok k = t();
  if (is_keyword_type(k)) {
    Token word = tok();
    next();
    if (!at(Tok::kDot)) {
      NodeId n = mk(NodeKind::kTSKeywordType, start, prev_end_);
      nd(n).op = static_cast<uint8_t>(k);
      return n;
    }
    // A namespace that happens to be named like a keyword type: `undefined.X`.
    NodeId name = name_node(NodeKind::kIdentifierReference, word);
    nd(name).flags |= kFlagTypeRef;
    while (eat(Tok::kDot) && !failed()) {
      NodeId right = ident(NodeKind::kIdentifierName);
      name = mk(NodeKind::kTSQualifiedName, start, prev_end_, name, right);
    }
    // Type arguments are taken only when `<` is on the same line as the name.
    NodeId targs = (at(Tok::kLt) && !tok().nl_before) ? parse_type_arguments() : 0;
    return mk(NodeKind::kTSTypeReference, start, prev_end_, name, targs);
  }
  switch (k) {
    case Tok::kThis:
      next();
      return mk(NodeKind::kTSThisType, start, prev_end_);
    case Tok::kTypeof: {
      next();
      // `typeof import('x')` is handed to parse_import_type, which wraps the import in the query.
      // Otherwise the query holds a name and optional same-line type arguments, as in `typeof
      // a.b<C>`.
      if (at(Tok::kImport)) return parse_import_type(start, true);
      NodeId name = parse_type_name(false);
      NodeId targs = (at(Tok::kLt) && !tok().nl_before) ? parse_type_arguments() : 0;
      return mk(NodeKind::kTSTypeQuery, start, prev_end_, name, targs);
    }
    case Tok::kImport:
      return parse_import_type(start, false);
    case Tok::kLBrace:
      return parse_type_literal_or_mapped();
    case Tok::kLBracket:
      return parse_tuple_type();
    // Parentheses reset no_conditional_type_, so `(infer U extends string)` inside an extends
    // clause may use `extends` again.
    case Tok::kLParen: {
      next();
      bool saved = no_conditional_type_;
      no_conditional_type_ = false;
      NodeId inner = parse_type();
      no_conditional_type_ = saved;
      expect(Tok::kRParen);
      return mk(NodeKind::kTSParenthesizedType, start, prev_end_, inner);
    }
    case Tok::kString: {
      NodeId lit = string_literal();
      return mk(NodeKind::kTSLiteralType, start, prev_end_, lit);
    }
    case Tok::kNumber:
    case Tok::kBigInt: {
      NodeKind lk = k == Tok::kNumber ? NodeKind::kNumericLiteral : NodeKind::kBigIntLiteral;
      next();
      NodeId lit = mk(lk, start, prev_end_);
      return mk(NodeKind::kTSLiteralType, start, prev_end_, lit);
    }
    case Tok::kTrue:
    case Tok::kFalse: {
      next();
      NodeId lit = mk(NodeKind::kBooleanLiteral, start, prev_end_);
      // op holds 1 for `true` and 0 for `false`.
      nd(lit).op = k == Tok::kTrue;
      return mk(NodeKind::kTSLiteralType, start, prev_end_, lit);
    }
    // Only a number or bigint may follow '-'. `-1` is stored as a unary minus inside a
    // TSLiteralType. Anything else is reported and returns node 0.
    case Tok::kMinus: {
      next();
      if (!at(Tok::kNumber) && !at(Tok::kBigInt)) {
        unexpected();
        return 0;
      }
      uint32_t nstart = tok().start;
      NodeKind lk = at(Tok::kNumber) ? NodeKind::kNumericLiteral : NodeKind::kBigIntLiteral;
      next();
      NodeId num = mk(lk, nstart, prev_end_);
      NodeId neg = mk(NodeKind::kUnaryExpression, start, prev_end_, num);
      nd(neg).op = static_cast<uint8_t>(Tok::kMinus);
      return mk(NodeKind::kTSLiteralType, start, prev_end_, neg);
    }
    // Substitutions in template literal types are full types, so conditionals are allowed inside
    // them.
    case Tok::kNoSubstTemplate:
    case Tok::kTemplateHead: {
      bool saved = no_conditional_type_;
      no_conditional_type_ = false;
      NodeId t = parse_template(NodeKind::kTSTemplateLiteralType, false);
      no_conditional_type_ = saved;
      return t;
    }
    default:
      break;
  }
  if (is_word(t()) && (!is_reserved_word(t()) || at(Tok::kVoid) || at(Tok::kNull))) {
    NodeId name = parse_type_name(true);
    // The lexer reads `<<` as one shift token. split_lt separates the first '<' so that it can
    // open the type arguments.
    if (at(Tok::kShl) && !tok().nl_before) lx_.split_lt();  // Foo<<T>() => T>
    NodeId targs = (at(Tok::kLt) && !tok().nl_before) ? parse_type_arguments() : 0;
    return mk(NodeKind::kTSTypeReference, start, prev_end_, name, targs);
  }
  unexpected();
  return mk(NodeKind::kInvalid, start, start);
}

// Reads `import('m', options).A.B<T>`. The options argument is an ordinary expression, so in_type_
// is false while it is read, and a trailing comma is accepted. For typeof, the query starts at
// `typeof`, while the import node starts at `import`.
NodeId Parser::parse_import_type(uint32_t start, bool is_typeof) {
  uint32_t istart = tok().start;
  next();  // 'import'
  expect(Tok::kLParen);
  NodeId arg = parse_type();
  NodeId options = 0;
  if (eat(Tok::kComma) && !at(Tok::kRParen)) {
    bool saved = in_type_;
    in_type_ = false;
    options = parse_assignment();
    in_type_ = saved;
    eat(Tok::kComma);
  }
  expect(Tok::kRParen);
  NodeId qualifier = 0;
  if (eat(Tok::kDot)) {
    uint32_t qstart = tok().start;
    qualifier = ident(NodeKind::kIdentifierName);
    while (eat(Tok::kDot) && !failed()) {
      NodeId right = ident(NodeKind::kIdentifierName);
      qualifier = mk(NodeKind::kTSQualifiedName, qstart, prev_end_, qualifier, right);
    }
  }
  NodeId targs = (at(Tok::kLt) && !tok().nl_before) ? parse_type_arguments() : 0;
  NodeId imp = mk(NodeKind::kTSImportType, istart, prev_end_, arg, options, qualifier, targs);
  if (is_typeof) return mk(NodeKind::kTSTypeQuery, start, prev_end_, imp);
  return imp;
}

// peek2 looks two tokens ahead so that `a:` and `b?:` are taken as labels. Any other element is a
// type, optionally followed by '?'. A leading '...' wraps the element in TSRestType. A trailing
// comma is accepted because the loop stops at ']'.
NodeId Parser::parse_tuple_type() {
  uint32_t start = tok().start;
  next();
  bool saved = no_conditional_type_;
  no_conditional_type_ = false;
  ListBuilder elems;
  while (!at(Tok::kRBracket) && !failed()) {
    uint32_t estart = tok().start;
    bool rest = eat(Tok::kEllipsis);
    NodeId elem;
    Token second;
    Token nx = is_word(t()) ? peek2(&second) : Token{};
    if (is_word(t()) && (nx.kind == Tok::kColon || (nx.kind == Tok::kQuestion && second.kind == Tok::kColon))) {
      NodeId label = ident(NodeKind::kIdentifierName);
      uint16_t flags = 0;
      if (eat(Tok::kQuestion)) flags = kFlagOptional;
      expect(Tok::kColon);
      NodeId type = parse_type();
      elem = mk(NodeKind::kTSNamedTupleMember, rest ? tok().start : estart, prev_end_, label, type);
      if (rest) nd(elem).start = estart + 3;
      nd(elem).flags = flags;
    } else {
      elem = parse_type();
      if (at(Tok::kQuestion)) {
        next();
        elem = mk(NodeKind::kTSOptionalType, estart, prev_end_, elem);
      }
    }
    if (rest) elem = mk(NodeKind::kTSRestType, estart, prev_end_, elem);
    elems.add(ast_, elem);
    if (!eat(Tok::kComma)) break;
  }
  no_conditional_type_ = saved;
  expect(Tok::kRBracket);
  return mk(NodeKind::kTSTupleType, start, prev_end_, elems.head);
}

// A checkpointed lookahead decides between a mapped type and a type literal, then restores the
// lexer. The forms `{ +readonly`, `{ -readonly` and `{ [readonly] [K in` select the mapped
// reading; any other start is a type literal.
NodeId Parser::parse_type_literal_or_mapped() {
  uint32_t start = tok().start;
  bool mapped = false;
  {
    Checkpoint c = save();
    next();
    if (at(Tok::kPlus) || at(Tok::kMinus)) {
      next();
      mapped = at(Tok::kReadonly);
    } else {
      if (at(Tok::kReadonly)) next();
      if (at(Tok::kLBracket)) {
        next();
        if (is_word(t())) {
          next();
          mapped = at(Tok::kIn);
        }
      }
    }
    restore(c);
  }
  bool saved = no_conditional_type_;
  no_conditional_type_ = false;
  NodeId result;
  if (mapped) {
    next();  // '{'
    uint8_t op = 0;
    if (at(Tok::kPlus) || at(Tok::kMinus)) {
      // op combines one readonly bit and one optional bit. `{ readonly [K in keyof T]?: T[K] }`
      // gives kMappedReadonly | kMappedOptional, and a '-' prefix selects the No variants instead.
      op = at(Tok::kPlus) ? kMappedReadonly : kMappedNoReadonly;
      next();
      expect(Tok::kReadonly);
    } else if (eat(Tok::kReadonly)) {
      op = kMappedReadonly;
    }
    expect(Tok::kLBracket);
    uint32_t pstart = tok().start;
    NodeId name = ident(NodeKind::kBindingIdentifier);
    expect(Tok::kIn);
    NodeId constraint = parse_type();
    NodeId param = mk(NodeKind::kTSTypeParameter, pstart, prev_end_, name, constraint);
    NodeId name_type = eat(Tok::kAs) ? parse_type() : 0;
    expect(Tok::kRBracket);
    if (at(Tok::kPlus) || at(Tok::kMinus)) {
      op |= at(Tok::kPlus) ? kMappedOptional : kMappedNoOptional;
      next();
      expect(Tok::kQuestion);
    } else if (eat(Tok::kQuestion)) {
      op |= kMappedOptional;
    }
    NodeId type = 0;
    if (eat(Tok::kColon)) type = parse_type();
    // Accepts one trailing ';' or ',' before the closing brace.
    if (!eat(Tok::kSemicolon)) eat(Tok::kComma);
    expect(Tok::kRBrace);
    result = mk(NodeKind::kTSMappedType, start, prev_end_, param, name_type, type);
    nd(result).op = op;
  } else {
    next();
    ListBuilder members;
    parse_type_members(&members);
    expect(Tok::kRBrace);
    result = mk(NodeKind::kTSTypeLiteral, start, prev_end_, members.head);
  }
  no_conditional_type_ = saved;
  return result;
}

// Members may be separated by ',' or ';', by a newline before the next member, or closed by '}'.
// Anything else is reported. End of input is reported explicitly. in_type_ is set before each
// member and restored once the loop ends.
void Parser::parse_type_members(ListBuilder* list) {
  bool saved_type = in_type_;
  while (!at(Tok::kRBrace) && !failed()) {
    if (at(Tok::kEof)) {
      unexpected();
      break;
    }
    in_type_ = true;
    list->add(ast_, parse_type_member());
    if (eat(Tok::kComma) || eat(Tok::kSemicolon)) continue;
    if (at(Tok::kRBrace) || tok().nl_before) continue;
    unexpected();
  }
  in_type_ = saved_type;
}

// From '[', a word followed by ':' means an index signature such as `[k: string]`. `[K in` is left
// to the mapped-type path, and anything else is a computed key.
bool Parser::index_signature_ahead() {
  Token second;
  Token nx = peek2(&second);
  return is_word(nx.kind) && second.kind == Tok::kColon;
}

// Each parameter's type annotation is stored in the a slot of its name node. The readonly flag
// comes from the caller. `[k: string]: any` gives a TSIndexSignature holding k with its keyword
// type, then the value type.
NodeId Parser::parse_index_signature(uint32_t start, uint16_t flags) {
  next();  // '['
  ListBuilder params;
  while (!at(Tok::kRBracket) && !failed()) {
    NodeId name = ident(NodeKind::kBindingIdentifier);
    if (at(Tok::kColon)) nd(name).a = parse_type_annotation();
    params.add(ast_, name);
    if (!eat(Tok::kComma)) break;
  }
  expect(Tok::kRBracket);
  NodeId type = at(Tok::kColon) ? parse_type_annotation() : 0;
  NodeId sig = mk(NodeKind::kTSIndexSignature, start, prev_end_, params.head, type);
  nd(sig).flags = flags;
  return sig;
}

// '(' or '<' starts a call signature, and `new` followed by one of them starts a construct
// signature. `readonly`, `get` and `set` are modifiers only when a key follows them, so in `get():
// T` the word `get` is the method name. The key is parsed with in_type_ false because computed
// keys are expressions.
NodeId Parser::parse_type_member() {
  DepthGuard guard(this);
  uint32_t start = tok().start;
  // The returned node has slot a set to 0. Method signatures fill that slot with the key
  // afterwards.
  auto signature = [&](NodeKind kind) {
    bool saved_type = in_type_;
    in_type_ = false;
    NodeId tparams = at(Tok::kLt) ? parse_type_parameters() : 0;
    ListBuilder params;
    parse_formal_parameters(&params);
    NodeId ret = at(Tok::kColon) ? parse_return_type() : 0;
    in_type_ = saved_type;
    return mk(kind, start, prev_end_, 0, tparams, params.head, ret);
  };
  if (at(Tok::kLParen) || at(Tok::kLt)) return signature(NodeKind::kTSCallSignature);
  if (at(Tok::kNew)) {
    Tok nx = peek().kind;
    if (nx == Tok::kLParen || nx == Tok::kLt) {
      next();
      return signature(NodeKind::kTSConstructSignature);
    }
  }
  uint16_t flags = 0;
  auto key_follows = [](Tok k) {
    return is_word(k) || k == Tok::kString || k == Tok::kNumber || k == Tok::kBigInt || k == Tok::kLBracket ||
           k == Tok::kPrivateName;
  };
  if (at(Tok::kReadonly)) {
    Token nx = peek();
    if (key_follows(nx.kind)) {
      flags |= kFlagReadonly;
      next();
    }
  }
  if (at(Tok::kLBracket) && index_signature_ahead()) return parse_index_signature(start, flags);
  MethodKind kind = MethodKind::kMethod;
  if (at(Tok::kGet) || at(Tok::kSet)) {
    Token nx = peek();
    if (key_follows(nx.kind)) {
      kind = at(Tok::kGet) ? MethodKind::kGet : MethodKind::kSet;
      next();
    }
  }
  bool saved_type = in_type_;
  in_type_ = false;
  NodeId key = parse_property_key(&flags);
  in_type_ = saved_type;
  if (eat(Tok::kQuestion)) flags |= kFlagOptional;
  // The method signature reuses the call-signature node. It moves start back to the member's start
  // so that modifiers are included, and stores the get/set kind in op.
  if (at(Tok::kLParen) || at(Tok::kLt)) {
    NodeId sig = signature(NodeKind::kTSMethodSignature);
    Node& n = nd(sig);
    n.a = key;
    n.start = start;
    n.op = static_cast<uint8_t>(kind);
    n.flags = flags;
    return sig;
  }
  NodeId type = at(Tok::kColon) ? parse_type_annotation() : 0;
  NodeId prop = mk(NodeKind::kTSPropertySignature, start, prev_end_, key, type);
  nd(prop).flags = flags;
  return prop;
}

NodeId Parser::parse_type_parameters() {
  uint32_t start = tok().start;
  // ts_only is given the span of the '<' token.
  ts_only(start, tok().end);
  next();  // '<'
  bool saved_type = in_type_, saved_cond = no_conditional_type_;
  in_type_ = true;
  no_conditional_type_ = false;
  ListBuilder list;
  while (!at(Tok::kGt) && !failed()) {
    uint32_t pstart = tok().start;
    uint16_t flags = 0;
    // const, in and out may appear in any order. `out` counts as a modifier only when a word
    // follows it, so a parameter simply named `out` still parses.
    for (;;) {
      if (at(Tok::kConst)) {
        flags |= kFlagConst;
        next();
      } else if (at(Tok::kIn)) {
        flags |= kFlagIn;
        next();
      } else if (at(Tok::kOut) && is_word(peek().kind)) {
        flags |= kFlagOut;
        next();
      } else {
        break;
      }
    }
    NodeId name = ident(NodeKind::kBindingIdentifier);
    NodeId constraint = eat(Tok::kExtends) ? parse_type() : 0;
    NodeId def = eat(Tok::kEq) ? parse_type() : 0;
    NodeId p = mk(NodeKind::kTSTypeParameter, pstart, prev_end_, name, constraint, def);
    nd(p).flags = flags;
    list.add(ast_, p);
    if (!eat(Tok::kComma)) break;
  }
  expect_gt();
  in_type_ = saved_type;
  no_conditional_type_ = saved_cond;
  return mk(NodeKind::kTSTypeParameters, start, prev_end_, list.head);
}

NodeId Parser::parse_type_arguments() { return parse_type_arguments_impl(false); }

// Inside expressions the closing must be a single '>' token matched by expect. Type positions use
// expect_gt instead.
NodeId Parser::parse_type_arguments_impl(bool in_expression) {
  uint32_t start = tok().start;
  ts_only(start, tok().end);
  next();  // '<'
  bool saved_type = in_type_, saved_cond = no_conditional_type_;
  in_type_ = true;
  no_conditional_type_ = false;
  ListBuilder list;
  while (!at(Tok::kGt) && !failed()) {
    list.add(ast_, parse_type());
    if (!eat(Tok::kComma)) break;
  }
  if (in_expression) expect(Tok::kGt);
  else expect_gt();
  in_type_ = saved_type;
  no_conditional_type_ = saved_cond;
  return mk(NodeKind::kTSTypeArguments, start, prev_end_, list.head);
}

// Parses type arguments speculatively. The reading is accepted before '(' or a template. It is
// rejected before '<', '>', '+' or '-'. Otherwise it is accepted only before a newline, a binary
// operator, or a token that cannot start an expression. So `f<T>(x)` is a call, `f<string>;` is an
// instantiation, and `a < b > c` is rewound into comparisons. A rejected offset is remembered, and
// 0 is returned both for no '<' and for a rejection.
NodeId Parser::try_parse_type_arguments_in_expression() {
  if (!at(Tok::kLt)) return 0;
  uint32_t head = tok().start;
  if (not_type_args_.count(head)) return 0;
  Checkpoint c = save();
  NodeId targs = parse_type_arguments_impl(true);
  if (!failed()) {
    bool ok;
    switch (t()) {
      case Tok::kLParen:
      case Tok::kNoSubstTemplate:
      case Tok::kTemplateHead:
        ok = true;
        break;
      case Tok::kLt:
      case Tok::kGt:
      case Tok::kPlus:
      case Tok::kMinus:
        ok = false;
        break;
      default:
        ok = tok().nl_before || binary_precedence(t()) != 0 || !starts_expression(t());
        break;
    }
    if (!ok) unexpected();
  }
  if (rewind_if_failed(c)) {
    not_type_args_.insert(head);
    return 0;
  }
  return targs;
}

// ---- declarations ----

NodeId Parser::try_parse_ts_declaration(uint32_t start, uint16_t flags) {
  // Returns 0 in JavaScript, and whenever the keyword should be read as an identifier. `type`,
  // `declare`, `namespace`, `module`, `global` and `abstract` need the next token on the same
  // line. `interface` only needs a word after it, and `enum` is always a declaration.
  if (!type_.typescript) return 0;
  Token nx = peek();
  switch (t()) {
    case Tok::kInterface:
      if (is_word(nx.kind)) return parse_interface(start, flags);
      return 0;
    case Tok::kType:
      if (is_word(nx.kind) && !nx.nl_before) return parse_type_alias(start, flags);
      return 0;
    case Tok::kEnum:
      return parse_enum(start, flags);
    case Tok::kDeclare:
      if (!nx.nl_before && (is_word(nx.kind))) return parse_declare(start);
      return 0;
    case Tok::kNamespace:
      if (!nx.nl_before && is_word(nx.kind)) return parse_module_declaration(start, flags);
      return 0;
    case Tok::kModule:
      if (!nx.nl_before && (is_word(nx.kind) || nx.kind == Tok::kString)) return parse_module_declaration(start, flags);
      return 0;
    case Tok::kGlobal:
      if (!nx.nl_before && nx.kind == Tok::kLBrace) return parse_module_declaration(start, flags);
      return 0;
    case Tok::kAbstract:
      if (!nx.nl_before && nx.kind == Tok::kClass) {
        next();
        return parse_class(start, NodeKind::kClassDeclaration, 0, flags | kFlagAbstract, false);
      }
      return 0;
    default:
      return 0;
  }
}

NodeId Parser::parse_interface(uint32_t start, uint16_t flags) {
  next();  // 'interface'
  NodeId id = ident(NodeKind::kBindingIdentifier);
  NodeId tparams = at(Tok::kLt) ? parse_type_parameters() : 0;
  bool saved_type = in_type_;
  in_type_ = true;
  ListBuilder heritage;
  if (eat(Tok::kExtends)) {
    do {
      uint32_t hstart = tok().start;
      NodeId name = parse_type_name(true);
      // Unlike type references elsewhere, heritage type arguments are taken whenever '<' follows,
      // with no newline check.
      NodeId targs = at(Tok::kLt) ? parse_type_arguments() : 0;
      heritage.add(ast_, mk(NodeKind::kTSInterfaceHeritage, hstart, prev_end_, name, targs));
    } while (eat(Tok::kComma) && !failed());
  }
  expect(Tok::kLBrace);
  ListBuilder members;
  parse_type_members(&members);
  expect(Tok::kRBrace);
  in_type_ = saved_type;
  NodeId d = mk(NodeKind::kTSInterfaceDeclaration, start, prev_end_, id, tparams, heritage.head, members.head);
  nd(d).flags = flags;
  return d;
}

NodeId Parser::parse_type_alias(uint32_t start, uint16_t flags) {
  next();  // 'type'
  NodeId id = ident(NodeKind::kBindingIdentifier);
  NodeId tparams = at(Tok::kLt) ? parse_type_parameters() : 0;
  expect(Tok::kEq);
  bool saved_type = in_type_;
  in_type_ = true;
  NodeId type = parse_type();
  in_type_ = saved_type;
  semicolon();
  NodeId d = mk(NodeKind::kTSTypeAliasDeclaration, start, prev_end_, id, tparams, type);
  nd(d).flags = flags;
  return d;
}

NodeId Parser::parse_enum(uint32_t start, uint16_t flags) {
  ts_only(tok().start, tok().end);
  next();  // 'enum'
  NodeId id = ident(NodeKind::kBindingIdentifier);
  expect(Tok::kLBrace);
  ListBuilder members;
  while (!at(Tok::kRBrace) && !failed()) {
    uint32_t mstart = tok().start;
    NodeId key;
    if (at(Tok::kString)) {
      key = string_literal();
    } else if (at(Tok::kLBracket)) {
      next();
      // A computed member key must be a string literal. Anything else is reported and leaves key
      // 0.
      key = at(Tok::kString) ? string_literal() : (unexpected(), 0);
      expect(Tok::kRBracket);
    } else {
      key = ident(NodeKind::kIdentifierName);
    }
    // Initializers are ordinary expressions, so `B = A` refers to an earlier member. A trailing
    // comma is accepted.
    NodeId init = eat(Tok::kEq) ? parse_assignment() : 0;
    members.add(ast_, mk(NodeKind::kTSEnumMember, mstart, prev_end_, key, init));
    if (!eat(Tok::kComma)) break;
  }
  expect(Tok::kRBrace);
  NodeId d = mk(NodeKind::kTSEnumDeclaration, start, prev_end_, id, members.head);
  nd(d).flags = flags;
  return d;
}

NodeId Parser::parse_module_declaration(uint32_t start, uint16_t flags) {
  DepthGuard guard(this);
  // `global` has no name and takes a block. A string name may omit the body and end with a
  // semicolon. A dotted namespace name is nested.
  ModuleKind kind = at(Tok::kGlobal) ? ModuleKind::kGlobal : at(Tok::kModule) ? ModuleKind::kModule : ModuleKind::kNamespace;
  next();
  auto block = [&]() {
    uint32_t bstart = tok().start;
    expect(Tok::kLBrace);
    ListBuilder body;
    parse_statement_list(&body, Tok::kRBrace, false);
    expect(Tok::kRBrace);
    return mk(NodeKind::kTSModuleBlock, bstart, prev_end_, body.head);
  };
  NodeId id = 0;
  NodeId body = 0;
  if (kind == ModuleKind::kGlobal) {
    body = block();
  } else if (at(Tok::kString)) {
    id = string_literal();
    if (at(Tok::kLBrace)) body = block();
    else semicolon();
  } else {
    id = ident(NodeKind::kBindingIdentifier);
    std::vector<NodeId> inner;  // A.B.C: the names after the first
    while (eat(Tok::kDot) && !failed()) inner.push_back(ident(NodeKind::kBindingIdentifier));
    body = block();
    // Builds from the innermost name outward, so `namespace A.B.C {}` puts C directly around the
    // body, B around C, and A as the outer node. Each nested declaration copies the kind. The loop
    // counts down with `i-- > 0` because i is unsigned.
    for (size_t i = inner.size(); i-- > 0;) {
      body = mk(NodeKind::kTSModuleDeclaration, nd(inner[i]).start, prev_end_, inner[i], body);
      nd(body).op = static_cast<uint8_t>(kind);
    }
  }
  NodeId d = mk(NodeKind::kTSModuleDeclaration, start, prev_end_, id, body);
  nd(d).op = static_cast<uint8_t>(kind);
  nd(d).flags = flags;
  return d;
}

NodeId Parser::parse_declare(uint32_t start) {
  next();  // 'declare'
  bool saved = in_ambient_;
  // in_ambient_ is on only while the declared item itself is parsed.
  in_ambient_ = true;
  NodeId d = 0;
  switch (t()) {
    case Tok::kVar:
    case Tok::kLet:
    case Tok::kConst: {
      // `declare const enum` becomes an enum flagged kFlagConst.
      if (at(Tok::kConst) && peek().kind == Tok::kEnum) {
        next();
        d = parse_enum(start, kFlagConst);
        break;
      }
      VarKind kind = at(Tok::kVar) ? VarKind::kVar : at(Tok::kLet) ? VarKind::kLet : VarKind::kConst;
      next();
      d = parse_variable_declaration(start, kind, false, 0);
      semicolon();
      // The declaration's end is extended to take in the semicolon.
      nd(d).end = prev_end_;
      break;
    }
    case Tok::kFunction:
      d = parse_function(start, NodeKind::kFunctionDeclaration, 0, false);
      break;
    case Tok::kAsync:
      next();
      d = parse_function(start, NodeKind::kFunctionDeclaration, kFlagAsync, false);
      break;
    case Tok::kClass:
      d = parse_class(start, NodeKind::kClassDeclaration, 0, 0, false);
      break;
    case Tok::kEnum:
      d = parse_enum(start, 0);
      break;
    default:
      d = try_parse_ts_declaration(start, 0);
      if (!d) unexpected();
      break;
  }
  in_ambient_ = saved;
  // kFlagDeclare is added, and start is pulled back to the `declare` keyword, only when a node was
  // built and the parse has not failed.
  if (d && !failed()) {
    nd(d).flags |= kFlagDeclare;
    nd(d).start = start;
  }
  return d;
}

NodeId Parser::parse_import_equals(uint32_t start, NodeId id, uint16_t flags) {
  next();  // '='
  NodeId ref;
  // `require` counts only when '(' follows it, and its argument must be a string. Any other
  // right-hand side is an entity name such as `A.B.C`.
  if (at(Tok::kRequire) && peek().kind == Tok::kLParen) {
    uint32_t rstart = tok().start;
    next();
    next();
    if (!at(Tok::kString)) {
      unexpected();
      return 0;
    }
    NodeId str = string_literal();
    expect(Tok::kRParen);
    ref = mk(NodeKind::kTSExternalModuleReference, rstart, prev_end_, str);
  } else {
    ref = parse_type_name(false);
  }
  semicolon();
  NodeId d = mk(NodeKind::kTSImportEqualsDeclaration, start, prev_end_, id, ref);
  nd(d).flags = flags;
  return d;
}

}  // namespace vrn::js
