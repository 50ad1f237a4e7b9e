// The parser's internal class, shared by parser*.cc (not part of the API).
#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

#include "lang/javascript/parser.h"

namespace vrn::js {

// The fatal stop of a text whose tree would not fit in 32-bit node ids.
inline constexpr std::string_view kTreeFull = "file too large";

struct ListBuilder {
  NodeId head = 0;
  NodeId tail = 0;
  void add(Ast& ast, NodeId id) {
    if (!id) return;
    if (tail) ast.at(tail).next = id;
    else head = id;
    tail = id;
  }
};

class Parser {
 public:
  Parser(std::string_view text, SourceType type, ParseOptions options, ParseResult* out);
  void parse_program();

 private:
  friend struct DepthGuard;

  // ---- tokens ----
  Tok t() const { return lx_.tok.kind; }
  const Token& tok() const { return lx_.tok; }
  void next() {
    prev_end_ = lx_.tok.end;
    // A tree out of room stops the parse at once (its nodes were dropped).
    if (ast_.full()) [[unlikely]] {
      fail(lx_.tok.start, lx_.tok.end, kTreeFull);
      return;
    }
    lx_.next();
  }
  bool at(Tok k) const { return lx_.tok.kind == k; }
  bool eat(Tok k) {
    if (lx_.tok.kind != k) return false;
    next();
    return true;
  }
  void expect(Tok k);
  void unexpected();
  void fail(uint32_t start, uint32_t end, std::string_view message) { lx_.fail(start, end, message); }
  void error(uint32_t start, uint32_t end, std::string_view message) { lx_.error(start, end, message); }
  bool failed() const { return diags_.fatal; }
  void semicolon();
  bool can_insert_semicolon() const { return at(Tok::kSemicolon) || at(Tok::kRBrace) || at(Tok::kEof) || tok().nl_before; }
  // The token after the current one (lexed in normal mode).
  Token peek();
  Token peek2(Token* second);
  void expect_gt();  // '>' closing type arguments/parameters; splits '>>' and friends
  void ts_only(uint32_t start, uint32_t end);  // fatal outside TypeScript

  // ---- nodes ----
  NodeId mk(NodeKind kind, uint32_t start, uint32_t end, NodeId a = 0, NodeId b = 0, NodeId c = 0, NodeId d = 0,
            NodeId e = 0) {
    Node n{};
    n.kind = kind;
    n.start = start;
    n.end = end;
    n.a = a;
    n.b = b;
    n.c = c;
    return ast_.add(n, d, e);
  }
  // A name-bearing node whose text differs from its source slice.
  NodeId mk_cooked(NodeKind kind, uint32_t start, uint32_t end, std::string_view cooked) {
    Node n{};
    n.kind = kind;
    n.flags = kFlagEscaped;
    n.start = start;
    n.end = end;
    n.c = ast_.add_cooked(cooked);
    return ast_.add(n);
  }
  Node& nd(NodeId id) { return ast_.at(id); }
  NodeId ident(NodeKind kind);  // the current word token as an identifier node; advances
  NodeId string_literal();      // the current string token; advances
  NodeId name_node(NodeKind kind, const Token& token);

  // ---- backtracking ----
  struct Checkpoint {
    Lexer::State lex;
    Ast::Mark nodes;
    uint32_t errors;
    uint32_t dynamic_imports;
    uint32_t prev_end;
    uint32_t depth;
    uint32_t references;
    uint32_t bindings;
  };
  Checkpoint save() const;
  void restore(const Checkpoint& c);
  // Undoes a speculative parse that failed: true when it did (the state is
  // then back at `c`).
  bool rewind_if_failed(const Checkpoint& c);

  // ---- statements (parser_stmt.cc) ----
  NodeId parse_statement_list_item();
  NodeId parse_statement();
  void parse_statement_list(ListBuilder* list, Tok end, bool directives);
  NodeId parse_block();
  NodeId parse_variable_declaration(uint32_t start, VarKind kind, bool in_for, uint16_t flags);
  NodeId parse_if();
  NodeId parse_for();
  NodeId parse_switch();
  NodeId parse_try();
  NodeId parse_labeled_or_expression();
  NodeId parse_function(uint32_t start, NodeKind kind, uint16_t flags, bool name_optional);
  void parse_function_rest(NodeId fn, bool allow_no_body);  // type params .. body
  NodeId parse_function_body();
  void parse_formal_parameters(ListBuilder* list);
  NodeId parse_formal_parameter();
  NodeId parse_class(uint32_t start, NodeKind kind, NodeId decorators, uint16_t flags, bool name_optional);
  NodeId parse_class_member();
  NodeId parse_decorators();
  NodeId parse_import_declaration();
  NodeId parse_export_declaration(NodeId decorators);
  NodeId parse_module_export_name();  // identifier name or string
  NodeId parse_import_attributes();
  NodeId parse_binding_target();
  NodeId parse_binding_element();  // target with optional default
  NodeId parse_property_key(uint16_t* flags);

  // ---- expressions (parser_expr.cc) ----
  NodeId parse_expression();  // with commas
  NodeId parse_assignment();
  NodeId parse_conditional(uint32_t start, NodeId test);
  NodeId parse_binary(int min_prec, NodeId left, uint32_t start);
  NodeId parse_unary();
  NodeId parse_lhs(bool allow_call);
  NodeId parse_member_suffixes(NodeId expr, uint32_t start, bool allow_call);
  NodeId parse_primary();
  NodeId parse_paren_or_arrow(uint32_t start, uint16_t async_flags);
  NodeId try_parse_arrow(uint32_t start, uint16_t flags);  // at '(' or '<'
  NodeId parse_arrow_body(NodeId arrow);
  NodeId parse_array_literal();
  NodeId parse_object_literal();
  NodeId parse_template(NodeKind kind, bool tagged);
  NodeId parse_new();
  void parse_arguments(ListBuilder* list);
  NodeId parse_identifier_reference();
  NodeId to_assignment_target(NodeId expr, bool pattern_only);
  bool arrow_ahead_at_paren();  // quick test: is '(' the head of an arrow function?
  bool starts_expression(Tok k) const;

  // ---- TypeScript (parser_ts.cc) ----
  NodeId parse_type();
  NodeId parse_type_no_conditional();
  NodeId parse_union_type();
  NodeId parse_intersection_type();
  NodeId parse_type_operator();
  NodeId parse_postfix_type();
  NodeId parse_primary_type();
  NodeId parse_type_annotation();  // at ':'
  NodeId parse_return_type();      // at ':', allows predicates
  NodeId parse_type_parameters();  // at '<'
  NodeId parse_type_arguments();   // at '<'
  NodeId try_parse_type_arguments_in_expression();
  NodeId parse_type_name(bool type_ref);  // entity name A.B.C
  NodeId parse_type_or_predicate();
  NodeId parse_type_arguments_impl(bool in_expression);
  NodeId parse_type_literal_or_mapped();
  NodeId parse_type_member();
  void parse_type_members(ListBuilder* list);
  NodeId parse_function_type(uint32_t start, NodeKind kind, uint16_t flags);
  bool function_type_ahead();
  NodeId parse_tuple_type();
  NodeId parse_template_type();
  NodeId parse_import_type(uint32_t start, bool is_typeof);
  NodeId parse_interface(uint32_t start, uint16_t flags);
  NodeId parse_type_alias(uint32_t start, uint16_t flags);
  NodeId parse_enum(uint32_t start, uint16_t flags);
  NodeId parse_module_declaration(uint32_t start, uint16_t flags);
  NodeId parse_declare(uint32_t start);
  NodeId parse_import_equals(uint32_t start, NodeId id, uint16_t flags);
  NodeId parse_index_signature(uint32_t start, uint16_t flags);
  bool index_signature_ahead();
  // A TypeScript declaration starting at the current contextual keyword, or
  // 0 when the keyword is only an identifier here.
  NodeId try_parse_ts_declaration(uint32_t start, uint16_t flags);

  // ---- JSX (parser_jsx.cc) ----
  enum class JsxAfter : uint8_t { kNormal, kChild, kTag };  // how to lex past an element
  NodeId parse_jsx_element_at_lt(JsxAfter after);  // tok '<' (normal mode)
  NodeId parse_jsx_element_after_lt(uint32_t start, JsxAfter after);
  NodeId parse_jsx_element_name();
  void jsx_advance(JsxAfter after);  // past a tag's final '>'
  void jsx_tag_next() {
    prev_end_ = lx_.tok.end;
    lx_.next_jsx_tag();
  }
  void jsx_child_next() {
    prev_end_ = lx_.tok.end;
    lx_.next_jsx_child();
  }
  bool jsx_names_match(NodeId a, NodeId b) const;

  std::string_view src_;
  SourceType type_;
  ParseOptions options_;
  ParseResult* out_;
  Diagnostics diags_;
  Lexer lx_;
  Ast& ast_;
  std::vector<NodeId> dynamic_imports_;
  // Positions where a speculative parse failed once: it would fail again, and
  // retrying nested speculations at every level would take exponential time.
  std::unordered_set<uint32_t> not_arrow_;      // '(' or '<' that starts no arrow function
  std::unordered_set<uint32_t> not_type_args_;  // '<' that starts no type arguments
  std::unordered_set<uint32_t> not_fn_type_;    // '(' that starts no function type
  uint32_t prev_end_ = 0;
  uint32_t depth_ = 0;
  uint32_t reference_count_ = 0;  // identifier nodes made, for sizing the scope tables
  uint32_t binding_count_ = 0;

  // Context.
  bool strict_ = false;
  bool in_function_ = false;
  bool in_async_ = false;
  bool in_generator_ = false;
  bool allow_in_ = true;
  bool in_type_ = false;       // identifiers become type references
  bool no_conditional_type_ = false;
  bool in_ambient_ = false;    // inside `declare` (bodies may be absent)
  bool in_class_ = false;
};

struct DepthGuard {
  explicit DepthGuard(Parser* p) : p_(p) {
    if (++p_->depth_ > kMaxNestingDepth) p_->fail(p_->lx_.tok.start, p_->lx_.tok.end, "nesting too deep");
  }
  ~DepthGuard() { --p_->depth_; }
  Parser* p_;
};

// Binary operator precedence (0 = not a binary operator).
int binary_precedence(Tok k);

}  // namespace vrn::js
