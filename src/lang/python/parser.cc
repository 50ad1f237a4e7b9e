// Entry points of the Python parser, names and assignment targets.
#include "lang/python/parser.h"

#include <algorithm>

#include "lang/python/parser_impl.h"
#include "support/unicode.h"

namespace vrn::py {

Parser::Parser(std::string_view text, uint32_t begin, uint32_t end, bool expression, uint32_t max_tree_words)
    : tree(text, max_tree_words), text_(text), lx_(text, begin, end, expression) {
  tok_ = lx_.next();
  prev_end_ = begin;
}

NodeId Parser::parse_file() {
  uint32_t start = tok_.start;
  List body;
  while (!at(Tok::kEndMarker)) statement(body);
  Node n{NodeKind::kModule, 0, 0, 0, static_cast<uint32_t>(text_.size()), 0, body.head, 0, 0};
  (void)start;
  return store(n);
}

NodeId Parser::parse_expression_input() {
  NodeId e = star_expressions();
  if (!at(Tok::kEndMarker)) fail("invalid syntax");
  return e;
}

NodeId Parser::name_node(NodeKind kind) {
  Node n{kind, 0, 0, tok_.start, tok_.end, 0, 0, 0, 0};
  if (tok_.cooked) {
    std::string_view raw = text_of(tok_);
    std::string norm = nfkc(raw);
    if (norm != raw) {
      n.flags |= kFlagCooked;
      n.c = tree.add_cooked(norm);
    }
  }
  advance();
  return store(n);
}

NodeId Parser::identifier() {
  if (!at(Tok::kName)) fail("invalid syntax");
  return name_node(NodeKind::kIdentifier);
}

// Marks an expression as an assignment or deletion target, rejecting what
// cannot be one. A bare starred target (`*a = b`) parses: only the compiler
// rejects it.
void Parser::set_target(NodeId id, Ctx ctx, bool) {
  Node& n = tree.at(id);
  switch (n.kind) {
    case NodeKind::kName:
    case NodeKind::kAttribute:
    case NodeKind::kSubscript:
      n.op = static_cast<uint8_t>(ctx);
      return;
    case NodeKind::kStarred:
      if (ctx == Ctx::kDel) fail_node(n, "cannot delete starred");
      n.op = static_cast<uint8_t>(ctx);
      set_target(n.a, ctx, false);
      return;
    case NodeKind::kTuple:
    case NodeKind::kList:
      n.op = static_cast<uint8_t>(ctx);
      for (NodeId c = n.a; c; c = tree[c].next) set_target(c, ctx, false);
      return;
    default:
      fail_node(n, ctx == Ctx::kDel ? "cannot delete expression" : "cannot assign to expression");
  }
}

// The target of an augmented or annotated assignment: a name, attribute or
// subscript.
void Parser::check_single_target(NodeId id) {
  const Node& n = tree[id];
  if (n.kind != NodeKind::kName && n.kind != NodeKind::kAttribute && n.kind != NodeKind::kSubscript)
    fail_node(n, "illegal expression for augmented assignment");
  tree.at(id).op = static_cast<uint8_t>(Ctx::kStore);
}

namespace {

// Runs one parse, turning a syntax failure into the result's error.
template <class Fn>
ParseResult run(std::string_view text, uint32_t begin, uint32_t end, bool expression, ParseOptions options, Fn parse) {
  ParseResult r;
  // Offsets are 32-bit: a text they cannot address is refused up front.
  if (text.size() >= UINT32_MAX) {
    r.error = {0, kTreeFull};
    return r;
  }
  try {
    Parser p(text, begin, end, expression, options.max_tree_words);
    NodeId root = parse(p);
    p.tree.set_root(root);
    r.tree = std::move(p.tree);
    r.ok = true;
  } catch (const SyntaxFailure& e) {
    r.tree = Tree(text);
    r.error = {e.offset, e.message};
  }
  return r;
}

}  // namespace

ParseResult parse_module(std::string_view text, ParseOptions options) {
  return run(text, 0, static_cast<uint32_t>(text.size()), false, options, [](Parser& p) { return p.parse_file(); });
}

ParseResult parse_string_part(std::string_view text, const StringPart& part, ParseOptions options) {
  uint32_t end = std::min<uint32_t>(part.content_end, static_cast<uint32_t>(text.size()));
  uint32_t begin = std::min(part.content_start, end);
  return run(text, begin, end, true, options, [](Parser& p) { return p.parse_expression_input(); });
}

}  // namespace vrn::py
