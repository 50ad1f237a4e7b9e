// The Python parser's internals, shared by parser*.cc: a recursive descent
// over the tokenizer's stream. A syntax error throws SyntaxFailure (lexer.h)
// from any depth; the entry points catch it, and a soft-keyword statement
// (`match`) that turns out to be an expression is retried from a saved state.
#pragma once

#include <cstdint>
#include <string_view>

#include "lang/python/ast.h"
#include "lang/python/lexer.h"
#include "lang/python/parser.h"

namespace vrn::py {

// The syntax error of a text whose tree or offsets would not fit in 32 bits.
inline constexpr std::string_view kTreeFull = "file too large";

// Tokens that may start an expression.
inline bool starts_expression(Tok t) {
  switch (t) {
    case Tok::kName: case Tok::kNumber: case Tok::kString: case Tok::kFStringStart:
    case Tok::kLParen: case Tok::kLBracket: case Tok::kLBrace: case Tok::kMinus: case Tok::kPlus:
    case Tok::kTilde: case Tok::kStar: case Tok::kNot: case Tok::kLambda: case Tok::kAwait:
    case Tok::kTrue: case Tok::kFalse: case Tok::kNone: case Tok::kEllipsis:
      return true;
    default:
      return false;
  }
}

class Parser {
 public:
  Parser(std::string_view text, uint32_t begin, uint32_t end, bool expression, uint32_t max_tree_words);

  NodeId parse_file();
  NodeId parse_expression_input();

  Tree tree;

 private:
  friend struct DepthGuard;

  // ---- tokens ----
  void advance() {
    if (tok_.kind > Tok::kDedent) prev_end_ = tok_.end;
    if (ahead_count_) {
      tok_ = ahead_[0];
      ahead_[0] = ahead_[1];
      --ahead_count_;
    } else {
      tok_ = lx_.next();
    }
  }
  // The k-th token after the current one (1 or 2).
  const Token& peek(int k) {
    while (ahead_count_ < k) ahead_[ahead_count_++] = lx_.next();
    return ahead_[k - 1];
  }
  bool at(Tok k) const { return tok_.kind == k; }
  bool eat(Tok k) {
    if (tok_.kind != k) return false;
    advance();
    return true;
  }
  void expect(Tok k) {
    if (tok_.kind != k) fail("invalid syntax");
    advance();
  }
  [[noreturn]] void fail(std::string_view message) const { fail_at(tok_.start, message); }
  [[noreturn]] static void fail_node(const Node& n, std::string_view message) { fail_at(n.start, message); }
  std::string_view text_of(const Token& t) const { return text_.substr(t.start, t.end - t.start); }
  bool at_soft(std::string_view word) const { return tok_.kind == Tok::kName && text_of(tok_) == word; }

  // A point to come back to after a failed attempt (`with (...)`, `match`).
  struct Checkpoint {
    Lexer lexer;
    Token tok;
    Token ahead[2];
    int ahead_count;
    uint32_t prev_end;
    uint32_t depth;
    Tree::Mark mark;
  };
  Checkpoint checkpoint() const {
    return {lx_, tok_, {ahead_[0], ahead_[1]}, ahead_count_, prev_end_, depth_, tree.mark()};
  }
  // A full tree ends the parse: another reading would not find room either.
  void restore(const Checkpoint& c) {
    if (tree.full()) fail(kTreeFull);
    lx_ = c.lexer;
    tok_ = c.tok;
    ahead_[0] = c.ahead[0];
    ahead_[1] = c.ahead[1];
    ahead_count_ = c.ahead_count;
    prev_end_ = c.prev_end;
    depth_ = c.depth;
    tree.truncate(c.mark);
  }

  // ---- building ----
  // Every node is stored through these: a node the tree has no room for
  // fails the parse at once, before its id 0 is linked anywhere.
  NodeId store(const Node& n) {
    NodeId id = tree.add(n);
    if (id == 0) [[unlikely]] fail(kTreeFull);
    return id;
  }
  NodeId store(const Node& n, NodeId d, NodeId e, NodeId f) {
    NodeId id = tree.add(n, d, e, f);
    if (id == 0) [[unlikely]] fail(kTreeFull);
    return id;
  }
  NodeId add(NodeKind kind, uint32_t start, NodeId a = 0, NodeId b = 0, NodeId c = 0, uint8_t op = 0,
             uint16_t flags = 0) {
    return store(Node{kind, op, flags, start, prev_end_, 0, a, b, c});
  }
  struct List {
    NodeId head = 0;
    NodeId tail = 0;
  };
  void append(List& l, NodeId id) {
    if (l.tail) tree.at(l.tail).next = id;
    else l.head = id;
    l.tail = id;
  }
  NodeId name_node(NodeKind kind);  // the current kName token as kName or kIdentifier
  NodeId identifier();              // expects a name

  // ---- statements (parser_stmt.cc) ----
  NodeId statement_list_until_dedent();
  void statement(List& out);
  void simple_statements(List& out);
  NodeId simple_statement();
  NodeId expression_statement();
  NodeId block();
  NodeId compound_if(bool elif);
  NodeId compound_while();
  NodeId compound_for(uint32_t start, uint16_t flags);
  NodeId compound_with(uint32_t start, uint16_t flags);
  NodeId compound_try();
  NodeId function_def(NodeId decorators, uint32_t start, uint16_t flags);
  NodeId class_def(NodeId decorators);
  NodeId decorated();
  NodeId import_statement();
  NodeId from_statement();
  NodeId type_alias();
  bool try_match_statement(NodeId* out);
  NodeId match_rest(uint32_t start, NodeId subject);
  NodeId parameters(bool lambda, Tok close);
  NodeId type_params();
  NodeId with_item();

  // ---- targets ----
  void set_target(NodeId id, Ctx ctx, bool top);
  void check_single_target(NodeId id);

  // ---- expressions (parser_expr.cc) ----
  NodeId star_expressions();           // a, *b, c (a tuple when there is a comma)
  NodeId star_expression();
  NodeId star_named_expression();
  NodeId named_expression();
  NodeId expression();
  NodeId disjunction();
  NodeId conjunction();
  NodeId inversion();
  NodeId comparison();
  NodeId bitwise_or();
  NodeId binary(int min_prec);
  NodeId factor();
  NodeId power();
  NodeId primary();
  NodeId atom();
  NodeId lambda();
  NodeId yield_expression();
  NodeId paren_atom();
  NodeId list_atom();
  NodeId brace_atom();
  NodeId comprehensions();
  NodeId call_arguments(uint32_t call_start, NodeId callee, bool class_bases);
  NodeId arguments_list(bool class_bases);
  NodeId slices();
  NodeId slice_item();
  NodeId strings();
  void fstring(List& fields, bool template_string);
  NodeId replacement_field(bool template_string);
  NodeId targets_list();  // for-loop and comprehension targets

  // ---- patterns (parser_pattern.cc) ----
  NodeId patterns();
  NodeId pattern();
  NodeId or_pattern();
  NodeId closed_pattern();
  NodeId literal_or_value_pattern();
  NodeId sequence_pattern(Tok close, uint32_t start);
  NodeId mapping_pattern();
  NodeId class_pattern_rest(uint32_t start, NodeId cls);
  NodeId signed_number();
  NodeId name_or_attr();
  NodeId capture_target();

  std::string_view text_;
  Lexer lx_;
  Token tok_;
  Token ahead_[2];
  int ahead_count_ = 0;
  uint32_t prev_end_ = 0;  // end of the last real token consumed
  uint32_t depth_ = 0;
};

// Counts one level of nesting; past kMaxNestingDepth the parse fails.
struct DepthGuard {
  explicit DepthGuard(Parser& p) : parser(p) {
    if (++parser.depth_ > kMaxNestingDepth) parser.fail("too many nested parentheses or blocks");
  }
  ~DepthGuard() { --parser.depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  Parser& parser;
};

}  // namespace vrn::py
