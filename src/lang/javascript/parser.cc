/*
 * Holds the parser's core: token helpers, checkpoints for speculative parsing, the program driver,
 * and the public parse entry. parse puts an Ast into the result, rejects oversized text, and then
 * runs a Parser that writes into that result through out_ and ast_. peek, peek2 and the arrow
 * tries use save and restore. A checkpoint captures the lexer, the tree size, the error count, the
 * dynamic-import count and the name counters, so a failed reading leaves no trace. The module
 * record is built only when parsing ended without a fatal stop.
 */
#include "lang/javascript/parser.h"

#include "lang/javascript/parser_impl.h"

namespace vrn::js {

Parser::Parser(std::string_view text, SourceType type, ParseOptions options, ParseResult* out)
    : src_(text), type_(type), options_(options), out_(out), lx_(text, &diags_, type.module), ast_(out->ast) {
  // Module code is always strict, so strict_ starts from the module flag. Function bodies may
  // raise it later.
  strict_ = type.module;
}

void Parser::expect(Tok k) {
  if (lx_.tok.kind == k) {
    next();
    return;
  }
  unexpected();
}

void Parser::unexpected() {
  // Only the first fatal stop is reported, so later failures while unwinding add nothing.
  if (failed()) return;
  if (at(Tok::kEof)) fail(tok().start, tok().end, "unexpected end of input");
  else fail(tok().start, tok().end, "unexpected token");
}

// Automatic semicolon insertion: a missing `;` is accepted before `}`, at end of input, or when a
// line break precedes the next token.
void Parser::semicolon() {
  if (eat(Tok::kSemicolon)) return;
  if (at(Tok::kRBrace) || at(Tok::kEof) || tok().nl_before) return;
  unexpected();
}

// Lookahead works by lexing ahead and then restoring the whole checkpoint, so any errors or nodes
// made on the way are discarded as well.
Token Parser::peek() {
  Checkpoint c = save();
  next();
  Token t = lx_.tok;
  restore(c);
  return t;
}

Token Parser::peek2(Token* second) {
  Checkpoint c = save();
  next();
  Token t = lx_.tok;
  next();
  *second = lx_.tok;
  restore(c);
  return t;
}

// Inside type arguments, `Array<Array<T>>` lexes `>>` as one token. split_gt cuts off a single `>`
// so that each list can close in turn.
void Parser::expect_gt() {
  switch (t()) {
    case Tok::kGt:
      next();
      return;
    case Tok::kShr:
    case Tok::kUShr:
    case Tok::kGtEq:
    case Tok::kShrEq:
    case Tok::kUShrEq:
      lx_.split_gt();
      next();
      return;
    default:
      unexpected();
  }
}

void Parser::ts_only(uint32_t start, uint32_t end) {
  if (!type_.typescript) fail(start, end, "TypeScript syntax in a JavaScript file");
}

NodeId Parser::name_node(NodeKind kind, const Token& token) {
  Node name{};
  name.kind = kind;
  name.start = token.start;
  name.end = token.end;
  // An identifier written with escapes keeps its span but stores the cooked text in c, so later
  // stages compare the decoded name.
  if (token.escaped) [[unlikely]] {
    std::string_view cooked = lx_.cook_identifier(token.start, token.end, ast_.text_arena());
    name.flags = kFlagEscaped;
    name.c = ast_.add_cooked(cooked);
  }
  // These totals go to the tree through set_counts in parse_program.
  if (kind == NodeKind::kIdentifierReference) ++reference_count_;
  else if (kind == NodeKind::kBindingIdentifier) ++binding_count_;
  return ast_.add_name(name);
}

NodeId Parser::ident(NodeKind kind) {
  if (!is_word(t()) && !at(Tok::kPrivateName)) {
    unexpected();
    // Returns a zero-width node at the current token, so callers still get a node while the fatal
    // stop unwinds the parse.
    return mk(kind, tok().start, tok().start);
  }
  NodeId id = name_node(kind, lx_.tok);
  next();
  return id;
}

NodeId Parser::string_literal() {
  NodeId id;
  if (tok().escaped) {
    if (tok().legacy_octal && strict_) error(tok().start, tok().end, "octal escape in strict mode");
    // start + 1 and end - 1 strip the quotes, so only the body is cooked.
    std::string_view cooked = lx_.cook_string(tok().start + 1, tok().end - 1, ast_.text_arena());
    id = mk_cooked(NodeKind::kStringLiteral, tok().start, tok().end, cooked);
  } else {
    id = mk(NodeKind::kStringLiteral, tok().start, tok().end);
  }
  next();
  return id;
}

Parser::Checkpoint Parser::save() const {
  return {lx_.save(), ast_.mark(), static_cast<uint32_t>(diags_.errors.size()),
          static_cast<uint32_t>(dynamic_imports_.size()), prev_end_, depth_, reference_count_, binding_count_};
}

void Parser::restore(const Checkpoint& c) {
  lx_.restore(c.lex);
  ast_.truncate(c.nodes);
  diags_.errors.resize(c.errors);
  // Trimming dynamic_imports_ drops any import() found inside a reading that was abandoned.
  dynamic_imports_.resize(c.dynamic_imports);
  prev_end_ = c.prev_end;
  depth_ = c.depth;
  reference_count_ = c.references;
  binding_count_ = c.bindings;
  // The fatal flag is cleared so that the parse can continue with another reading.
  diags_.fatal = false;
}

// Returns true only when it rolled back. On false with a fatal stop set, the caller must propagate
// the failure.
bool Parser::rewind_if_failed(const Checkpoint& c) {
  if (!diags_.fatal) return false;
  // A nesting-depth stop is final: retrying another reading would only
  // hit the same limit again, at exponential cost.
  if (diags_.first_fatal.message == std::string_view("nesting too deep") ||
      diags_.first_fatal.message == kTreeFull) {
    return false;
  }
  restore(c);
  return true;
}

void Parser::parse_program() {
  next();
  ListBuilder body;
  parse_statement_list(&body, Tok::kEof, true);
  // Nodes that found no room were never stored: the tree is incomplete.
  if (ast_.full()) fail(0, 0, kTreeFull);
  NodeId program = mk(NodeKind::kProgram, 0, static_cast<uint32_t>(src_.size()), body.head);
  ast_.set_root(program);
  ast_.set_counts(reference_count_, binding_count_);
  out_->comments = std::move(lx_.comments);
  out_->hashbang_end = lx_.hashbang_end;
  out_->fatal = diags_.fatal;
  out_->fatal_error = diags_.first_fatal;
  out_->errors = std::move(diags_.errors);
  // A record is not built from an incomplete tree, so on a fatal stop module_record stays
  // default-constructed.
  if (!diags_.fatal) out_->module_record = build_module_record(ast_, dynamic_imports_);
}

ParseResult parse(std::string_view text, SourceType type, ParseOptions options) {
  ParseResult result;
  result.ast = Ast(text, options.max_tree_words);
  // Node ids count 32-bit words of the tree, a few per source byte.
  if (text.size() >= UINT32_MAX / 8) {
    result.fatal = true;
    result.fatal_error = {0, 0, kTreeFull};
    return result;
  }
  {
    Parser parser(text, type, options, &result);
    parser.parse_program();
  }
  return result;
}

}  // namespace vrn::js
